// kwininject: moves kwin's pointer at a steady rate through its fake-input
// protocol, for tests and benchmarks of the window on KDE Plasma.
#include <cstdio>
#include <exception>

#include "kwininject.h"

int main(int argc, char** argv)
{
    kwininject::MoveRun run;
    if (const auto error = kwininject::ParseCommandLine(argc, argv, run)) {
        std::fprintf(stderr,
                     "kwininject: %s\nusage: kwininject --rate HZ --count MOTIONS --x X --y Y "
                     "--width W --height H\n",
                     error->c_str());
        return 2;
    }
    try {
        kwininject::FakePointer pointer;
        const kwininject::RunResult result = pointer.InjectMoves(run);
        std::printf("injected %ld motions in %.3f s\n", result.motions, result.seconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kwininject: %s\n", e.what());
        return 1;
    }
    return 0;
}
