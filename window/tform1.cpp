#include "tform1.h"

#include "move_meter.h"
#include "ui_tform1.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent)
    : TForm(parent), ui(std::make_unique<Ui::TForm1>())
{
    ui->setupUi(this);
}

TForm1::~TForm1() = default;

void TForm1::Label1MouseMove(QObject* /*Sender*/, TShiftState /*Shift*/, int /*X*/, int /*Y*/)
{
    const std::optional<MoveTexts> texts = RecordMove();
    if (!texts)
        return;
    ui->Label1->setCaption(texts->interval);
    ui->Label2->setCaption(texts->rate);
}

void TForm1::FormCreate(QObject* /*Sender*/)
{
    StartMeter();
}

void TForm1::FormMouseWheel(QObject* /*Sender*/, TShiftState /*Shift*/, int /*WheelDelta*/,
                            QPoint /*MousePos*/, bool& /*Handled*/)
{
}
