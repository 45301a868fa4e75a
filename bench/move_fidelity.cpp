// move-fidelity: the timing-fidelity figures of one stream for the
// benchmark driver (drive.py x11). Reads the injector's send times (xinject --times) and the
// stream's moves from a client's handled-move times (bench_report.h: entry k
// is the client's k-th handled move), and prints the p50, p90, p99 and max
// interval error in microseconds.
//
//   move-fidelity SENT_FILE HANDLED_FILE FIRST_MOVE
#include "interval_fidelity.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

namespace {

// Reads up to `count` native 64-bit times from `first` on; all of them when count is 0.
bool ReadTimes(const char* path, std::uint64_t first, std::size_t count, std::vector<std::int64_t>& times)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    bool ok = std::fseek(file, static_cast<long>(first * sizeof(std::int64_t)), SEEK_SET) == 0;
    std::int64_t time = 0;
    while (ok && (count == 0 || times.size() < count) && std::fread(&time, sizeof time, 1, file) == 1)
        times.push_back(time);
    ok = ok && !std::ferror(file);
    std::fclose(file);
    return ok;
}

double Micros(std::int64_t ns) { return static_cast<double>(ns) / 1e3; }

}  // namespace

int main(int argc, char** argv)
{
    std::uint64_t first = 0;
    const std::string_view firstText = argc == 4 ? argv[3] : "";
    const auto [end, ec] = std::from_chars(firstText.data(), firstText.data() + firstText.size(), first);
    if (argc != 4 || ec != std::errc() || end != firstText.data() + firstText.size()) {
        std::fprintf(stderr, "usage: move-fidelity SENT_FILE HANDLED_FILE FIRST_MOVE\n");
        return 2;
    }
    std::vector<std::int64_t> sent;
    std::vector<std::int64_t> handled;
    if (!ReadTimes(argv[1], 0, 0, sent) || sent.empty() ||
        !ReadTimes(argv[2], first, sent.size(), handled)) {
        std::fprintf(stderr, "move-fidelity: cannot read the times\n");
        return 1;
    }
    try {
        const IntervalFidelity f = MeasureIntervalFidelity(sent, handled);
        std::printf("%.1f %.1f %.1f %.1f\n", Micros(f.p50Ns), Micros(f.p90Ns), Micros(f.p99Ns),
                    Micros(f.maxNs));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "move-fidelity: %s\n", e.what());
        return 1;
    }
    return 0;
}
