// Real X pointer input for the window tests, through the xinject library:
// screen positions are the window's logical pixels, equal to X pixels at the
// 96 dpi the tests run at.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <atomic>
#include <optional>
#include <thread>

#include "x_pointer.h"
#include "xinject.h"

// The rectangle of a widget on the screen.
inline QRect ScreenRect(const QWidget* widget)
{
    return {widget->mapToGlobal(QPoint(0, 0)), widget->size()};
}

// The shared X pointer (tools/xinject) in the window's logical pixels, each
// step handled by the server before the next.
class TestPointer : public xinject::Pointer
{
public:
    void MoveTo(QPoint at) { Pointer::MoveTo(at.x(), at.y()); Sync(); }
    void Press(xinject::Button button) { SetButton(button, true); Sync(); }
    void Release(xinject::Button button) { SetButton(button, false); Sync(); }
    void Wheel(bool up) { Pointer::Wheel(up); Sync(); }
    // count moves inside `area`, as fast as the server takes them.
    void MoveWithin(const QRect& area, long count) { Move(Run(area, count, 1e6)); }

    static xinject::MoveRun Run(const QRect& area, long count, double rateHz)
    {
        xinject::MoveRun run;
        run.rateHz = rateHz;
        run.count = count;
        run.area = {area.x(), area.y(), area.width(), area.height()};
        return run;
    }
};

// Moves at a steady rate from a thread of its own, with a connection of its
// own, while the test's event loop goes on handling them.
class BackgroundMoves
{
public:
    explicit BackgroundMoves(const xinject::MoveRun& run)
        : thread_([this, run] {
              if (Display* display = XOpenDisplay(nullptr)) {
                  result_ = xinject::InjectMoves(display, run);
                  XCloseDisplay(display);
              }
              done_ = true;
          })
    {
    }
    ~BackgroundMoves() { thread_.join(); }

    bool Done() const { return done_; }
    long Injected() const { return result_.motions; }
    double Seconds() const { return result_.seconds; }

private:
    std::atomic<bool> done_{false};
    xinject::RunResult result_;
    std::thread thread_;
};
