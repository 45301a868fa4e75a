// mutterinject: moves mutter's pointer at a steady rate through its
// remote-desktop service, for tests and demos of the window on GNOME.
#include <cstdio>
#include <exception>

#include "mutterinject.h"

int main(int argc, char** argv)
{
    mutterinject::MoveRun run;
    if (const auto error = mutterinject::ParseCommandLine(argc, argv, run)) {
        std::fprintf(stderr,
                     "mutterinject: %s\nusage: mutterinject --rate HZ --count MOTIONS --x X --y Y "
                     "--width W --height H [--connector MONITOR]\n",
                     error->c_str());
        return 2;
    }
    try {
        mutterinject::RemotePointer pointer(run.connector);
        const mutterinject::RunResult result = pointer.InjectMoves(run);
        std::printf("injected %ld motions in %.3f s\n", result.motions, result.seconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mutterinject: %s\n", e.what());
        return 1;
    }
    return 0;
}
