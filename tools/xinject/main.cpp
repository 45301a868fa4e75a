// xinject: moves the X pointer at a steady rate through XTest, for tests,
// demos and benchmarks of the window. With --times FILE it writes each
// motion's send time there, as native 64-bit CLOCK_MONOTONIC nanoseconds, one
// after another: the benchmark compares them with the times a client handled
// the same motions.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

#include "xinject.h"

namespace {

bool WriteTimes(const std::string& path, const std::vector<std::int64_t>& times)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(times.data(), sizeof times[0], times.size(), file) == times.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv)
{
    xinject::MoveRun run;
    if (const auto error = xinject::ParseCommandLine(argc, argv, run)) {
        std::fprintf(stderr,
                     "xinject: %s\nusage: xinject --rate HZ --count N --x X --y Y --width W "
                     "--height H [--button left|right|middle] [--times FILE]\n",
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
        // Allocated before the first motion, so that recording costs a store per motion.
        std::vector<std::int64_t> sentAt(run.sentTimesPath.empty() ? 0 : static_cast<std::size_t>(run.count));
        const xinject::RunResult result = xinject::InjectMoves(display, run, sentAt);
        if (!run.sentTimesPath.empty() && !WriteTimes(run.sentTimesPath, sentAt)) {
            std::fprintf(stderr, "xinject: cannot write %s\n", run.sentTimesPath.c_str());
            XCloseDisplay(display);
            return 1;
        }
        std::printf("injected %ld in %.3f s\n", result.motions, result.seconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xinject: %s\n", e.what());
        XCloseDisplay(display);
        return 2;
    }
    XCloseDisplay(display);
    return 0;
}
