#include "bench_report.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <fcntl.h>
#include <unistd.h>

BenchCounters Bench;

namespace {

int reportFd = -1;
int timesFd = -1;
std::atomic<std::uint64_t> snapshotSeq{0};

// The ring of handled-move times: slot k % capacity holds move k's time.
std::int64_t moveTimes[MoveTimesCapacity];
std::uint64_t timesWritten = 0;  // moves whose time is in the file; snapshots only
static_assert((MoveTimesCapacity & (MoveTimesCapacity - 1)) == 0, "the slot is a mask away");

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

// write() in full or give up; async-signal-safe.
void WriteAll(int fd, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Appends the times of moves [timesWritten, moves) to the times file.
void WriteMoveTimes(std::uint64_t moves)
{
    if (timesFd < 0)
        return;
    static constexpr std::int64_t Unknown[512] = {};
    std::uint64_t next = timesWritten;
    while (moves - next > MoveTimesCapacity) {  // lapped by the ring
        const std::uint64_t n = std::min<std::uint64_t>(moves - next - MoveTimesCapacity, std::size(Unknown));
        WriteAll(timesFd, Unknown, n * sizeof Unknown[0]);
        next += n;
    }
    while (next < moves) {  // at most two runs: up to the ring's end, then from its start
        const std::uint64_t slot = next % MoveTimesCapacity;
        const std::uint64_t n = std::min(moves - next, MoveTimesCapacity - slot);
        WriteAll(timesFd, &moveTimes[slot], n * sizeof moveTimes[0]);
        next += n;
    }
    timesWritten = moves;
}

void OnSnapshotSignal(int)
{
    const int savedErrno = errno;  // the interrupted code may be about to read it
    WriteBenchSnapshot();
    errno = savedErrno;
}

void OnTermSignal(int)
{
    WriteBenchSnapshot();
    _exit(0);
}

}  // namespace

std::int64_t MonotonicNs() { return ClockNs(CLOCK_MONOTONIC); }

void RecordHandledMove(std::int64_t monotonicNs)
{
    const std::uint64_t move = Bench.moves.load(std::memory_order_relaxed);
    moveTimes[move % MoveTimesCapacity] = monotonicNs;
    // Release: a snapshot that sees the count sees the time.
    Bench.moves.store(move + 1, std::memory_order_release);
}

void OpenBenchReport(TermHandling term)
{
    const char* path = std::getenv("MOUSE_RATE_BENCH_REPORT");
    if (path == nullptr || *path == '\0')
        return;
    reportFd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (const char* times = std::getenv("MOUSE_RATE_BENCH_TIMES"); times != nullptr && *times != '\0') {
        timesFd = open(times, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // Touched now, the ring is resident from the start: memory growth
        // measured later is the client's own.
        std::memset(moveTimes, 0, sizeof moveTimes);
    }
    WriteBenchFact("move_times_capacity %llu", static_cast<unsigned long long>(MoveTimesCapacity));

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
    const std::uint64_t moves = Bench.moves.load(std::memory_order_acquire);
    WriteMoveTimes(moves);
    // "snap" + 7 numbers of at most 21 characters each + newline.
    char line[4 + 7 * 21 + 1];
    char* out = line;
    for (const char c : {'s', 'n', 'a', 'p'})
        *out++ = c;
    out = AppendNumber(out, static_cast<std::int64_t>(snapshotSeq.fetch_add(1) + 1));
    out = AppendNumber(out, static_cast<std::int64_t>(moves));
    out = AppendNumber(out, static_cast<std::int64_t>(Bench.label1Paints.load(std::memory_order_relaxed)));
    out = AppendNumber(out, static_cast<std::int64_t>(Bench.label2Paints.load(std::memory_order_relaxed)));
    out = AppendNumber(out, Bench.lastMoveNs.load(std::memory_order_relaxed));
    out = AppendNumber(out, Bench.lastPaintNs.load(std::memory_order_relaxed));
    out = AppendNumber(out, MonotonicNs());
    *out++ = '\n';
    WriteAll(reportFd, line, static_cast<std::size_t>(out - line));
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
