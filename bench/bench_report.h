// The figures a bench program hands to the benchmark driver that measures it
// (drive.py, on every desktop). The driver names a
// report file in MOUSE_RATE_BENCH_REPORT and asks for a snapshot with SIGUSR1;
// each snapshot is one line:
//   snap SEQ MOVES LABEL1_PAINTS LABEL2_PAINTS LAST_MOVE_NS LAST_PAINT_NS NOW_NS
// (times on CLOCK_MONOTONIC). Other lines are "key values..." facts written
// once from the main thread (geometry, first paint, refresh rate, exit).
//
// Each handled move's time goes into a preallocated ring, so recording costs
// no allocation or I/O per move. Before its line, a snapshot appends the times
// not yet written to the file named in MOUSE_RATE_BENCH_TIMES: native 64-bit
// CLOCK_MONOTONIC nanoseconds, entry k for the k-th handled move, so the
// driver finds a stream's moves between two snapshots' MOVES. Times a ring
// lap behind when a snapshot comes (over MoveTimesCapacity moves between two
// snapshots) are written as 0.
#pragma once

#include <atomic>
#include <cstdint>

constexpr std::uint64_t MoveTimesCapacity = std::uint64_t{1} << 17;  // 1 MiB of times

struct BenchCounters {
    // Single writer each (the GUI thread); a snapshot may read them from a
    // signal handler on another thread, hence lock-free atomics.
    std::atomic<std::uint64_t> moves{0};  // bumped by RecordHandledMove only
    std::atomic<std::uint64_t> label1Paints{0};
    std::atomic<std::uint64_t> label2Paints{0};
    std::atomic<std::int64_t> lastMoveNs{0};
    std::atomic<std::int64_t> lastPaintNs{0};
};
extern BenchCounters Bench;

// Adds one without a locked read-modify-write: each counter has one writer.
inline void BumpCounter(std::atomic<std::uint64_t>& counter)
{
    counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

std::int64_t MonotonicNs();

// Counts one handled move and keeps its time (CLOCK_MONOTONIC nanoseconds,
// read where the client handles the move); GUI thread only.
void RecordHandledMove(std::int64_t monotonicNs);

// Opens the report file (appending) and installs the SIGUSR1 snapshot
// handler; with SnapshotOnTerm, SIGTERM writes a last snapshot and exits 0.
// Without MOUSE_RATE_BENCH_REPORT nothing is reported.
enum class TermHandling { Default, SnapshotOnTerm };
void OpenBenchReport(TermHandling term);

// Writes the move times not yet written, then one snapshot line;
// async-signal-safe. Snapshots must not overlap (the driver waits for each).
void WriteBenchSnapshot();

// Writes a fact line such as "geometry 10 20 363 320"; main thread only.
void WriteBenchFact(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Milliseconds from the launch time the driver put in MOUSE_RATE_BENCH_T0_NS
// (CLOCK_REALTIME, taken just before exec) until now; negative when unknown.
double MsSinceLaunch();
