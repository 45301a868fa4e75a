// The X pointer of a connection of its own, moved and pressed through XTest as
// a mouse would: what the tests of the Qt window and of the Win32 window under
// Wine drive their windows with.
#pragma once

#include <X11/Xlib.h>

#include <utility>

#include "xinject.h"

namespace xinject {

class Pointer
{
public:
    // Opens the display that DISPLAY names; Ready() tells whether it did and
    // the server offers XTest.
    Pointer();
    ~Pointer();
    Pointer(const Pointer&) = delete;
    Pointer& operator=(const Pointer&) = delete;

    bool Ready() const;
    Display* X() const { return display_; }

    // Each sent and flushed at once; Sync() returns once the server has handled them.
    void MoveTo(int x, int y);
    void SetButton(Button button, bool pressed);
    // One notch: X reports the wheel as buttons 4 (up) and 5 (down).
    void Wheel(bool up);
    void Sync();

    // Where the pointer is, in root-window pixels.
    std::pair<int, int> Where() const;

    // A paced run on this connection (see InjectMoves).
    RunResult Move(const MoveRun& run);

private:
    Display* display_;
};

}  // namespace xinject
