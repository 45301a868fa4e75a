#include "move_meter.h"

#include <bit>
#include <chrono>
#include <stdexcept>

#include "extended.h"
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
    Counter = counter;
}

void StartMeter()
{
    const std::int64_t frequency = Counter.frequency();
    if (frequency <= 0)
        throw std::domain_error("The high-resolution counter reports no positive frequency.");
    CounterFrequency = frequency;
    AverageMs = InitialAverageMs;
    FirstMove = true;
}

std::optional<MoveTexts> RecordMove()
{
    // The reading comes first, so that the meter's own work does not shift it.
    CurrentCount = Counter.read();

    std::optional<MoveTexts> texts;
    if (!FirstMove) {
        if (CounterFrequency <= 0)
            throw std::domain_error("Division by zero: the counter frequency is not positive.");
        std::int64_t ticks;
        if (wide::SubtractOverflows(CurrentCount, LastCount, ticks))
            throw std::overflow_error("Overflow: the counter reading jumped beyond 64 bits.");

        // Extended precision throughout, in exactly this order of operations.
        const Extended thousand = Extended::FromInt64(MillisecondsPerSecond);
        const Extended ten = Extended::FromInt64(AverageWeightDivisor);
        const Extended intervalMs =
            Extended::FromInt64(ticks) / Extended::FromInt64(CounterFrequency) * thousand;

        float average = AverageMs;
        if (intervalMs < Extended::FromInt64(AverageCutoffMs))
            average = (intervalMs / ten +
                       Extended::FromFloat(average) * Extended::FromInt64(AverageWeightDivisor - 1) / ten)
                          .ToFloat();
        // Positive and finite, checked on the bits: no platform floating point.
        const std::uint32_t averageBits = std::bit_cast<std::uint32_t>(average);
        if (averageBits == 0 || averageBits >= 0x7F800000u)
            throw std::domain_error("Invalid operation: the averaged interval is no longer positive and finite.");

        const Extended rate = thousand / Extended::FromFloat(average);
        texts.emplace(MoveTexts{IntervalText(intervalMs), RateText(rate)});
        AverageMs = average;  // committed only once nothing can fail any more
    }

    LastCount = CurrentCount;
    FirstMove = false;
    return texts;
}
