// xinject: moves the X pointer at a steady rate through XTest, for tests,
// demos and benchmarks of the window.
#include <cstdio>
#include <exception>

#include "xinject.h"

int main(int argc, char** argv)
{
    xinject::MoveRun run;
    if (const auto error = xinject::ParseCommandLine(argc, argv, run)) {
        std::fprintf(stderr,
                     "xinject: %s\nusage: xinject --rate HZ --count N --x X --y Y --width W "
                     "--height H [--button left|right|middle]\n",
                     error->c_str());
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "xinject: cannot open the X display\n");
        return 1;
    }
    if (!xinject::HasXTest(display)) {
        std::fprintf(stderr, "xinject: the X server has no XTest extension\n");
        XCloseDisplay(display);
        return 1;
    }
    try {
        const xinject::RunResult result = xinject::InjectMoves(display, run);
        std::printf("injected %ld in %.3f s\n", result.injected, result.seconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xinject: %s\n", e.what());
        XCloseDisplay(display);
        return 2;
    }
    XCloseDisplay(display);
    return 0;
}
