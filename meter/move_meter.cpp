/*
 * Holds the state between moves and turns each counter reading into the two texts. StartMeter
 * fetches the frequency and resets the average; RecordMove then subtracts the previous reading,
 * has ComputeMoveNumbers do the arithmetic and formats the result. The state is plain globals
 * without locking, so calls must not overlap.
 */
#include "move_meter.h"

#include <bit>
#include <chrono>
#include <stdexcept>

#include "readout_format.h"
#include "wide_arithmetic.h"

std::int64_t CounterFrequency = 0;
std::int64_t CurrentCount = 0;
std::int64_t LastCount = 0;
float AverageMs = 0.0f;
bool FirstMove = false;

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t SteadyFrequency()
{
    // With a numerator of 1 the denominator is the ticks per second, such as 1000000000 for a
    // nanosecond clock.
    static_assert(Clock::period::num == 1, "the clock must tick in whole fractions of a second");
    return static_cast<std::int64_t>(Clock::period::den);
}

std::int64_t SteadyReading()
{
    return static_cast<std::int64_t>(Clock::now().time_since_epoch().count());
}

MeterCounter Counter = SteadyClockCounter();

}  // namespace

MeterCounter SteadyClockCounter()
{
    return {&SteadyFrequency, &SteadyReading};
}

void SetMeterCounter(MeterCounter counter)
{
    // CounterFrequency still belongs to the old counter until StartMeter runs again.
    Counter = counter;
}

void StartMeter()
{
    const std::int64_t frequency = Counter.frequency();
    if (frequency <= 0)
        throw std::domain_error("The high-resolution counter reports no positive frequency.");
    CounterFrequency = frequency;
    AverageMs = InitialAverageMs;
    // LastCount keeps its old value here; this flag stops RecordMove from measuring against it.
    FirstMove = true;
}

std::optional<MoveTexts> RecordMove()
{
    // The reading comes first, so that the meter's own work does not shift it.
    CurrentCount = Counter.read();

    std::optional<MoveTexts> texts;
    if (!FirstMove) {
        // FirstMove is initially false, so a move before StartMeter arrives here with frequency 0
        // and throws.
        if (CounterFrequency <= 0)
            throw std::domain_error("Division by zero: the counter frequency is not positive.");
        std::int64_t ticks;
        if (wide::SubtractOverflows(CurrentCount, LastCount, ticks))
            throw std::overflow_error("Overflow: the counter reading jumped beyond 64 bits.");

        const MoveNumbers numbers = ComputeMoveNumbers(ticks, CounterFrequency, AverageMs);
        // Positive and finite, checked on the bits: no platform floating point.
        const std::uint32_t averageBits = std::bit_cast<std::uint32_t>(numbers.averageMs);
        // Bits from 0x7F800000 up cover infinity, NaN and everything with the sign bit set,
        // including negative zero.
        if (averageBits == 0 || averageBits >= 0x7F800000u)
            throw std::domain_error("Invalid operation: the averaged interval is no longer positive and finite.");

        texts.emplace(MoveTexts{IntervalText(numbers.intervalMs), RateText(numbers.rate)});
        AverageMs = numbers.averageMs;  // committed only once nothing can fail any more
    }

    LastCount = CurrentCount;
    FirstMove = false;
    return texts;
}
