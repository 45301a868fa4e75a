// How faithfully a client keeps the intervals of the moves it was sent. The
// injector records when it sent each move and the client when it handled it,
// both on CLOCK_MONOTONIC; move i's error is the difference between the two
// intervals that end at it, |(handled[i] - handled[i-1]) - (sent[i] - sent[i-1])|,
// so a late wake-up of the injector is not charged to the client.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct IntervalFidelity {
    std::size_t intervals = 0;  // moves compared: one fewer than the moves
    std::int64_t p50Ns = 0;
    std::int64_t p90Ns = 0;
    std::int64_t p99Ns = 0;
    std::int64_t maxNs = 0;
};

// The nearest-rank percentile (the smallest value with at least `percent` of
// the values at or below it) of values sorted ascending; needs at least one
// value and 0 < percent <= 100.
std::int64_t NearestRank(std::span<const std::int64_t> sortedAscending, int percent);

// Pairs the i-th sent move with the i-th handled one. Throws
// std::invalid_argument when the two differ in length, hold fewer than two
// moves, or a handled time is 0 (a move whose time was not recorded).
IntervalFidelity MeasureIntervalFidelity(std::span<const std::int64_t> sent,
                                         std::span<const std::int64_t> handled);
