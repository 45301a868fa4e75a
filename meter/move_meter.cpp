#include "move_meter.h"

#include <chrono>
#include <cmath>
#include <stdexcept>

#include "readout_format.h"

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
        if (__builtin_sub_overflow(CurrentCount, LastCount, &ticks))
            throw std::overflow_error("Overflow: the counter reading jumped beyond 64 bits.");

        // Extended precision throughout, in exactly this order of operations.
        const long double intervalMs =
            static_cast<long double>(ticks) / static_cast<long double>(CounterFrequency) * 1000.0L;

        float average = AverageMs;
        if (intervalMs < AverageCutoffMs)
            average = static_cast<float>(intervalMs / 10.0L +
                                         static_cast<long double>(average) * 9.0L / 10.0L);
        if (!(average > 0.0f) || !std::isfinite(average))
            throw std::domain_error("Invalid operation: the averaged interval is no longer positive and finite.");

        const long double rate = 1000.0L / static_cast<long double>(average);
        texts.emplace(MoveTexts{IntervalText(intervalMs), RateText(rate)});
        AverageMs = average;  // committed only once nothing can fail any more
    }

    LastCount = CurrentCount;
    FirstMove = false;
    return texts;
}
