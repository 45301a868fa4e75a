// wlinject: moves the pointer of a wlroots compositor at a steady rate
// through a virtual pointer, for tests and demos of the window on Wayland.
#include <cstdio>
#include <exception>

#include "wlinject.h"

int main(int argc, char** argv)
{
    wlinject::MoveRun run;
    if (const auto error = wlinject::ParseCommandLine(argc, argv, run)) {
        std::fprintf(stderr,
                     "wlinject: %s\nusage: wlinject --rate HZ --count FRAMES --x X --y Y --width W "
                     "--height H [--per-frame MOTIONS]\n",
                     error->c_str());
        return 2;
    }
    try {
        wlinject::VirtualPointer pointer;
        const wlinject::RunResult result = pointer.InjectMoves(run);
        std::printf("injected %ld motions in %ld frames in %.3f s\n", result.motions, result.frames,
                    result.seconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wlinject: %s\n", e.what());
        return 1;
    }
    return 0;
}
