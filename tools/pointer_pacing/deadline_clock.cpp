/*
 * Turns a rate into absolute CLOCK_MONOTONIC deadlines and sleeps until them. A Pacer keeps its
 * start and period, and works each tick out from these alone, so lateness does not add up.
 */
#include "deadline_clock.h"

#include <cerrno>
#include <cmath>

namespace pointer_pacing {

timespec Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

timespec AddNanos(timespec t, long long nanos)
{
    const long long total = static_cast<long long>(t.tv_nsec) + nanos;
    t.tv_sec += static_cast<time_t>(total / NanosPerSecond);
    t.tv_nsec = static_cast<long>(total % NanosPerSecond);
    return t;
}

std::int64_t Nanos(const timespec& t)
{
    return std::int64_t{t.tv_sec} * NanosPerSecond + t.tv_nsec;
}

double SecondsBetween(const timespec& from, const timespec& to)
{
    return static_cast<double>(to.tv_sec - from.tv_sec) +
           static_cast<double>(to.tv_nsec - from.tv_nsec) / NanosPerSecond;
}

void SleepUntil(const timespec& deadline)
{
    // The deadline is absolute, so an interrupted sleep resumes with the same argument.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

Pacer::Pacer(double rateHz) : periodNanos_(NanosPerSecond / rateHz), start_(Now()) {}

void Pacer::SleepUntilTick(long i) const
{
    // Rounding follows the multiplication: at 3000 Hz tick 3 falls at 1,000,000 ns, not 999,999.
    SleepUntil(AddNanos(start_, std::llround(periodNanos_ * static_cast<double>(i))));
}

double Pacer::SecondsSinceStart() const
{
    return SecondsBetween(start_, Now());
}

}  // namespace pointer_pacing
