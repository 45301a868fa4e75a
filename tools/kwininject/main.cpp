// kwininject: moves kwin's pointer at a steady rate through its fake-input
// protocol, for tests and benchmarks of the window on KDE Plasma.
//
// With --stdin it reads one run a line (the same options) and answers each
// with its "injected" line, all through one fake-input device: kwin gives its
// seat a pointer only while some pointer device exists, so a device per run
// would make every client drop and rebuild its pointer between runs, and lose
// the first motions of the next run meanwhile.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "kwininject.h"

namespace {

constexpr const char* Usage =
    "usage: kwininject --rate HZ --count MOTIONS --x X --y Y --width W --height H\n"
    "       kwininject --stdin   (those options one run a line)\n";

void Inject(kwininject::FakePointer& pointer, const kwininject::MoveRun& run)
{
    const kwininject::RunResult result = pointer.InjectMoves(run);
    std::printf("injected %ld motions in %.3f s\n", result.motions, result.seconds);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    const bool fromStdin = argc == 2 && std::string(argv[1]) == "--stdin";
    kwininject::MoveRun run;
    if (!fromStdin) {
        if (const auto error = kwininject::ParseCommandLine(argc, argv, run)) {
            std::fprintf(stderr, "kwininject: %s\n%s", error->c_str(), Usage);
            return 2;
        }
    }
    try {
        kwininject::FakePointer pointer;
        if (!fromStdin) {
            Inject(pointer, run);
            return 0;
        }
        for (std::string line; std::getline(std::cin, line);) {
            run = {};
            if (const auto error = kwininject::ParseRunLine(line, run)) {
                std::fprintf(stderr, "kwininject: %s\n%s", error->c_str(), Usage);
                return 2;
            }
            Inject(pointer, run);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kwininject: %s\n", e.what());
        return 1;
    }
    return 0;
}
