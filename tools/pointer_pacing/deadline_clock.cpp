/*
 * Reads a monotonic clock and waits for absolute deadlines on it, with one implementation for
 * Windows and one for POSIX systems. Pacer fixes its start when constructed and derives each tick
 * from that start, so SleepUntilTick returns at once for a tick already past.
 */
#include "deadline_clock.h"

#include <cerrno>
#include <cmath>

#ifdef _WIN32
#include <windows.h>
#endif

namespace pointer_pacing {

#ifdef _WIN32
// Windows (win32-bench.exe): the performance counter is the monotonic clock.
timespec Now()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    timespec t{};
    t.tv_sec = static_cast<time_t>(now.QuadPart / frequency.QuadPart);
    // Only the remainder is scaled, which keeps the product within 64 bits. At 10,000,000 counts a
    // second, 25,000,001 counts give 2 s and 500,000,100 ns.
    t.tv_nsec = static_cast<long>(now.QuadPart % frequency.QuadPart * NanosPerSecond / frequency.QuadPart);
    return t;
}
#else
timespec Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}
#endif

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
    // The nanosecond part may be negative: from 1.9 s to 2.1 s is 1 - 0.8 = 0.2.
    return static_cast<double>(to.tv_sec - from.tv_sec) +
           static_cast<double>(to.tv_nsec - from.tv_nsec) / NanosPerSecond;
}

#ifdef _WIN32
// Sleep() counts whole milliseconds of the system timer (the caller sets it to
// 1 ms): it sleeps while more than two remain, then yields until the deadline.
void SleepUntil(const timespec& deadline)
{
    for (;;) {
        const std::int64_t remaining = Nanos(deadline) - Nanos(Now());
        if (remaining <= 0)
            return;
        const std::int64_t milliseconds = remaining / 1'000'000;
        // With 5.4 ms left it sleeps 3 ms; with 2.4 ms left it yields.
        if (milliseconds > 2)
            Sleep(static_cast<DWORD>(milliseconds - 2));
        else
            SwitchToThread();
    }
}
#else
void SleepUntil(const timespec& deadline)
{
    // The error comes as the return value, not in errno. The deadline is absolute, so repeating
    // the call adds no time.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}
#endif

Pacer::Pacer(double rateHz) : periodNanos_(NanosPerSecond / rateHz), start_(Now()) {}

void Pacer::SleepUntilTick(long i) const
{
    // Rounds once per tick, so errors do not add up: at 3 Hz, tick 3 falls at 1,000,000,000 ns,
    // not 999,999,999.
    SleepUntil(AddNanos(start_, std::llround(periodNanos_ * static_cast<double>(i))));
}

double Pacer::SecondsSinceStart() const
{
    return SecondsBetween(start_, Now());
}

}  // namespace pointer_pacing
