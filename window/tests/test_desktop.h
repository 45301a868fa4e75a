// The desktop a test's window is shown on, as the test sees it from outside
// the window: a private Xvfb (run-with-xvfb.sh) with XTest input, a private
// headless sway (run-with-sway.sh) with its virtual pointer, or a private
// headless kwin (run-with-kwin.sh) with its fake input. The tests that hold
// for each ask for the desktop they run on and stay the same.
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
    // sway or kwin when the harness started one (SWAYSOCK, KWIN_LOG), else
    // the X server that DISPLAY names; nothing, with the reason in `whyNot`,
    // when none is there.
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
    // Why Screenshot gives nothing on this desktop; empty where it gives images.
    virtual QString WhyNoScreenshots() = 0;
    // The scale of the screen's (first) output, in 120ths; 120 on an X server.
    virtual int OutputScale() = 0;
    // Gives that output the scale `units`; false where the desktop cannot
    // (kwin's harness gives its output a scale at the start, an X server has none).
    virtual bool SetOutputScale(int units) = 0;
    // Moves the window titled `title` until its client area's corner is on a
    // multiple of 4 logical pixels, a whole device pixel at 2, 1.5 and 1.25;
    // false when it cannot.
    virtual bool AlignOnDevicePixels(const QString& title) = 0;
    // Whether the compositor offers the window the Wayland global `interface`
    // (as the window sees it: through a proxy that hides some, where one runs).
    // An X server offers none.
    virtual bool Offers(const char* interface) = 0;
};
