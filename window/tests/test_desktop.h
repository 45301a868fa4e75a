// The desktop a test's window is shown on, as the test sees it from outside
// the window: a private Xvfb (run-with-xvfb.sh) with XTest input, or a
// private headless sway (run-with-sway.sh) with its virtual pointer. The
// tests that hold for both ask for the desktop they run on and stay the same.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

class TestDesktop
{
public:
    // sway when the harness started one (SWAYSOCK), else the X server that
    // DISPLAY names; nothing, with the reason in `whyNot`, when neither is there.
    static std::unique_ptr<TestDesktop> Open(QString& whyNot);
    virtual ~TestDesktop() = default;

    virtual const char* Name() const = 0;
    // The client area of the shown top-level window titled `title`, on the
    // desktop's screen (logical pixels); nothing when none is shown.
    virtual std::optional<QRect> ClientArea(const QString& title) = 0;
    // Asks that window to close, as its close button does; false when none is shown.
    virtual bool Close(const QString& title) = 0;
    // Real pointer input: `count` motions at `rateHz` across `area` (on the screen).
    virtual void MoveAcross(QRect area, double rateHz, long count) = 0;
    // One motion to `point` (on the screen); returns once the desktop has handled it.
    virtual void MoveTo(QPoint point) = 0;
    // What the screen shows of `area`, at the screen's own resolution: on a
    // scaled output, more device pixels than logical ones, as many as the
    // output shows there: the edges at their scaled places, rounded. At a
    // fractional scale that is the output's pixels as they are only where the
    // area's corner falls on a device pixel and the output's mode is its
    // logical size times its scale.
    virtual QImage Screenshot(QRect area) = 0;
    // Whether the compositor offers the window the Wayland global `interface`
    // (as the window sees it: through a proxy that hides some, where one runs).
    // An X server offers none.
    virtual bool Offers(const char* interface) = 0;
};
