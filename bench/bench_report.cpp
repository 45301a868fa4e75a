#include "bench_report.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

BenchCounters Bench;

namespace {

int reportFd = -1;
std::atomic<std::uint64_t> snapshotSeq{0};

static_assert(std::atomic<std::uint64_t>::is_always_lock_free,
              "snapshots read the counters from a signal handler");

std::int64_t ClockNs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

// Appends " value" in decimal; snprintf is not async-signal-safe.
char* AppendNumber(char* out, std::int64_t value)
{
    *out++ = ' ';
    if (value < 0) {
        *out++ = '-';
        value = -value;
    }
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

void OnSnapshotSignal(int) { WriteBenchSnapshot(); }

void OnTermSignal(int)
{
    WriteBenchSnapshot();
    _exit(0);
}

}  // namespace

std::int64_t MonotonicNs() { return ClockNs(CLOCK_MONOTONIC); }

void OpenBenchReport(TermHandling term)
{
    const char* path = std::getenv("MOUSE_RATE_BENCH_REPORT");
    if (path == nullptr || *path == '\0')
        return;
    reportFd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);

    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = OnSnapshotSignal;
    sigaction(SIGUSR1, &action, nullptr);
    if (term == TermHandling::SnapshotOnTerm) {
        action.sa_handler = OnTermSignal;
        sigaction(SIGTERM, &action, nullptr);
    }
}

void WriteBenchSnapshot()
{
    if (reportFd < 0)
        return;
    // "snap" + 7 numbers of at most 21 characters each + newline.
    char line[4 + 7 * 21 + 1];
    char* out = line;
    for (const char c : {'s', 'n', 'a', 'p'})
        *out++ = c;
    out = AppendNumber(out, static_cast<std::int64_t>(snapshotSeq.fetch_add(1) + 1));
    out = AppendNumber(out, static_cast<std::int64_t>(Bench.moves.load(std::memory_order_relaxed)));
    out = AppendNumber(out, static_cast<std::int64_t>(Bench.label1Paints.load(std::memory_order_relaxed)));
    out = AppendNumber(out, static_cast<std::int64_t>(Bench.label2Paints.load(std::memory_order_relaxed)));
    out = AppendNumber(out, Bench.lastMoveNs.load(std::memory_order_relaxed));
    out = AppendNumber(out, Bench.lastPaintNs.load(std::memory_order_relaxed));
    out = AppendNumber(out, MonotonicNs());
    *out++ = '\n';
    [[maybe_unused]] const ssize_t written = write(reportFd, line, static_cast<std::size_t>(out - line));
}

void WriteBenchFact(const char* format, ...)
{
    if (reportFd < 0)
        return;
    char line[256];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line - 1, format, args);
    va_end(args);
    if (n < 0)
        return;
    if (n > static_cast<int>(sizeof line) - 2)
        n = static_cast<int>(sizeof line) - 2;
    line[n++] = '\n';
    [[maybe_unused]] const ssize_t written = write(reportFd, line, static_cast<std::size_t>(n));
}

double MsSinceLaunch()
{
    const char* t0 = std::getenv("MOUSE_RATE_BENCH_T0_NS");
    if (t0 == nullptr || *t0 == '\0')
        return -1.0;
    const long long launchNs = std::strtoll(t0, nullptr, 10);
    return static_cast<double>(ClockNs(CLOCK_REALTIME) - launchNs) / 1e6;
}
