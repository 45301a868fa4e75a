// xinject: moves the X pointer at a steady rate through XTest, for tests,
// demos and benchmarks of the window. With --times FILE it writes each
// motion's send time there, as native 64-bit CLOCK_MONOTONIC nanoseconds, one
// after another: the benchmark compares them with the times a client handled
// the same motions.
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "injector_main.h"
#include "x_pointer.h"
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

xinject::RunResult Inject(xinject::Pointer& pointer, const xinject::MoveRun& run)
{
    if (pointer.X() == nullptr)
        throw std::runtime_error("cannot open the X display");
    if (!pointer.Ready())
        throw std::runtime_error("the X server has no XTest extension");
    // Allocated before the first motion, so that recording costs a store per motion.
    std::vector<std::int64_t> sentAt(run.sentTimesPath.empty() ? 0 : static_cast<std::size_t>(run.count));
    const xinject::RunResult result = xinject::InjectMoves(pointer.X(), run, sentAt);
    if (!run.sentTimesPath.empty() && !WriteTimes(run.sentTimesPath, sentAt))
        throw std::runtime_error("cannot write " + run.sentTimesPath);
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    return pointer_pacing::InjectorMain<xinject::MoveRun>(
        argc, argv, "xinject",
        "usage: xinject --rate HZ --count N --x X --y Y --width W --height H "
        "[--button left|right|middle] [--times FILE]\n",
        xinject::ParseCommandLine,
        [](const xinject::MoveRun&) { return xinject::Pointer(); }, Inject);
}
