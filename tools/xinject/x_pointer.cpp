/*
 * Owns one X connection and passes pointer requests over it to the xinject functions. The methods
 * after Ready() use the connection unchecked, so callers test Ready() first.
 */
#include "x_pointer.h"

namespace xinject {

Pointer::Pointer() : display_(XOpenDisplay(nullptr)) {}

Pointer::~Pointer()
{
    if (display_ != nullptr)
        XCloseDisplay(display_);
}

bool Pointer::Ready() const { return display_ != nullptr && HasXTest(display_); }

void Pointer::MoveTo(int x, int y) { xinject::MoveTo(display_, x, y); }

void Pointer::SetButton(Button button, bool pressed) { xinject::SetButton(display_, button, pressed); }

void Pointer::Wheel(bool up)
{
    // Button names only 1 to 3, so the wheel's numbers are cast in; a press and its release make
    // one notch.
    const auto notch = static_cast<Button>(up ? 4 : 5);
    SetButton(notch, true);
    SetButton(notch, false);
}

void Pointer::Sync() { XSync(display_, False); }

std::pair<int, int> Pointer::Where() const
{
    Window root = 0, child = 0;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &windowX, &windowY, &mask);
    return {x, y};
}

RunResult Pointer::Move(const MoveRun& run) { return InjectMoves(display_, run); }

}  // namespace xinject
