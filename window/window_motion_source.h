// Hover moves (no button held) taken from the form's windows as Qt's platform
// plugin delivers them, before Qt routes them through its widgets: a filter
// on each native window of the form (the form's own and the static text's)
// hands every such move to TForm::HoverMove, which runs the OnMouseMove of
// the control under it or the form's, as Qt's routing would, and the move goes
// no further. Used where no source reads the display server directly
// (Wayland): Qt's widget routing of a move (the widget under the pointer,
// enter and leave between widgets, a copy of the event for the receiver) costs
// several times the handler itself. Moves with a button held still take Qt's
// path, so the capture rules stay Qt's.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <memory>
#include <utility>
#include <vector>

#include "motion_source.h"

class QWidget;
class QWindow;
class TForm;

class WindowMotionSource final : public QObject, public MotionSource
{
    Q_OBJECT

public:
    static std::unique_ptr<WindowMotionSource> Start(TForm& form);
    ~WindowMotionSource() override;

    // Hands a hover move over one of the form's native windows (`position`
    // in that window) to the form; false when the window is not the form's
    // or the form holds a capture.
    bool Deliver(const QObject* window, QPoint position, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowMotionSource(TForm& form);

    // Filters the form's native windows, and the form's widgets to hear when
    // Qt makes a window anew (a change of flags, a native child shown).
    void Watch();

    QPointer<TForm> form_;
    // Each watched window and the widget it belongs to; only a few.
    std::vector<std::pair<QPointer<QWindow>, QPointer<QWidget>>> windows_;
};
