// The move-interval meter: turns each mouse-move notification into the time
// since the previous one and a smoothed rate, and renders both as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "move_arithmetic.h"

constexpr float InitialAverageMs = 30.0f;

// The meter state: one per process, zero until StartMeter runs.
extern std::int64_t CounterFrequency;  // ticks per second, read once by StartMeter
extern std::int64_t CurrentCount;      // reading taken for the move being handled
extern std::int64_t LastCount;         // reading of the previous move
extern float AverageMs;                // smoothed interval; 0 < AverageMs < 100 once started
extern bool FirstMove;                 // true until the first move has been handled

// The texts one move yields: the interval for Label1, the rate for Label2.
// Both fit std::string's small buffer, so yielding them allocates nothing.
struct MoveTexts {
    std::string interval;
    std::string rate;
};

// Reads the counter frequency and starts waiting for the first move.
// Throws std::domain_error, changing nothing, when the frequency is not positive.
void StartMeter();

// Handles one move: reads the counter first, then yields the two texts, or
// nothing for the first move after StartMeter. Throws std::domain_error or
// std::overflow_error, leaving the state as it was, when the interval or the
// rate cannot be computed as a finite number.
std::optional<MoveTexts> RecordMove();

// The high-resolution counter: std::chrono::steady_clock unless a test
// substitutes its own to replay exact tick sequences.
struct MeterCounter {
    std::int64_t (*frequency)();  // ticks per second
    std::int64_t (*read)();       // current reading; never goes backwards
};
MeterCounter SteadyClockCounter();
void SetMeterCounter(MeterCounter counter);
