// wlinject: moves the pointer of a wlroots compositor at a steady rate
// through a virtual pointer, for tests and demos of the window on Wayland.
#include "injector_main.h"
#include "wlinject.h"

int main(int argc, char** argv)
{
    return pointer_pacing::InjectorMain<wlinject::MoveRun>(
        argc, argv, "wlinject",
        "usage: wlinject --rate HZ --count FRAMES --x X --y Y --width W --height H "
        "[--per-frame MOTIONS]\n",
        wlinject::ParseCommandLine, [](const wlinject::MoveRun&) { return wlinject::VirtualPointer(); },
        [](wlinject::VirtualPointer& pointer, const wlinject::MoveRun& run) { return pointer.InjectMoves(run); });
}
