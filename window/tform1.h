// The main window: two live readouts of the meter, their captions and a line
// of instruction; every mouse move over it runs the meter once.
#pragma once

#include <QObject>
#include <QPoint>

#include <memory>

#include "tform.h"
#include "tshiftstate.h"

namespace Ui {
class TForm1;
}

class TForm1 : public TForm
{
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

public slots:
    // Bound in the stored layout to the OnMouseMove of the form and of all
    // eight controls; the arguments play no part.
    void Label1MouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
    void FormCreate(QObject* Sender);
    // The wheel measures nothing: the turn is left unhandled.
    void FormMouseWheel(QObject* Sender, TShiftState Shift, int WheelDelta, QPoint MousePos,
                        bool& Handled);

private:
    std::unique_ptr<Ui::TForm1> ui;
};

// The one main window, created by the application.
extern TForm1* Form1;
