// What the Wine tests share: the X pointer moved through XTest, a pause, and
// the steps that bring a probe's window up and the pointer onto a known point
// of it.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "wine_probe.h"
#include "x_pointer.h"
#include "xinject.h"

// In a namespace of its own: Xlib names a type XPointer too. The tests take
// the names in with `using namespace wine_session; using wine_session::XPointer;`.
namespace wine_session {

void Pause(std::chrono::milliseconds time);

struct Point {
    int x = 0, y = 0;
    bool operator<(const Point& o) const { return std::pair(x, y) < std::pair(o.x, o.y); }
    bool operator==(const Point&) const = default;
};

// The shared X pointer (tools/xinject) in screen points.
class XPointer : public xinject::Pointer
{
public:
    // Away from where the window will be, so that the pointer comes into it
    // by real moves and not by the window appearing under it.
    XPointer();

    void MoveTo(Point p) { Pointer::MoveTo(p.x, p.y); }
    void Button(xinject::Button button, bool pressed) { SetButton(button, pressed); }
    void Click(xinject::Button button);
    Point Where() const;
    // Moves through `path`, one motion every `period`.
    void Walk(const std::vector<Point>& path, std::chrono::microseconds period);
};

bool HasMoveAt(const ProbeReport& report, Point p, std::size_t after = 0);

// Moves the pointer to `p` and waits until the program has handled that move,
// so that what comes next starts from a known point. Returns the report.
ProbeReport SyncAt(WineProbe& probe, XPointer& pointer, Point p);

// A probe whose window has been shown, with its controls.
ProbeReport StartShown(WineProbe& probe);

// Screen points of the form's client area.
Point OnClient(const ProbeReport& report, int x, int y);
// A point just inside a control's left edge, which stays where it is when
// a readout's text, and with it the readout's width, changes.
Point InsideOf(const ProbeReport& report, const std::string& control, int dx = 0);

}  // namespace wine_session
