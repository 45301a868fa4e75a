// The clock the injectors pace their motions by. Every deadline is absolute,
// counted from one start on CLOCK_MONOTONIC (in win32-bench.exe on Windows, the
// performance counter), so that a late wake-up delays one motion and not every
// one after it.
#pragma once

#include <cstdint>
#include <ctime>

#include "screen_walk.h"

namespace pointer_pacing {

constexpr long NanosPerSecond = 1'000'000'000L;

// Now on CLOCK_MONOTONIC.
timespec Now();

// `t` moved on by `nanos` (not negative), carried into whole seconds.
timespec AddNanos(timespec t, long long nanos);

// `t` as nanoseconds since the clock's epoch.
std::int64_t Nanos(const timespec& t);

double SecondsBetween(const timespec& from, const timespec& to);

// Returns at `deadline` on CLOCK_MONOTONIC; a signal does not cut the wait short.
void SleepUntil(const timespec& deadline);

// The deadlines of a run at a steady rate, counted from when the pacer is made.
class Pacer
{
public:
    // `rateHz` must be positive and finite.
    explicit Pacer(double rateHz);

    // Returns at the i-th deadline; the 0th is the start.
    void SleepUntilTick(long i) const;

    double SecondsSinceStart() const;

private:
    double periodNanos_;
    timespec start_;
};

// Calls `motion(x, y)` `count` times at `rateHz`, each on its deadline, at the
// walk's positions through `area` from step `first` on; returns the seconds
// from the first motion to the last.
template <class Motion>
double WalkAtRate(double rateHz, long count, const ScreenRect& area, long first, Motion&& motion)
{
    const Pacer pacer(rateHz);
    int x = 0, y = 0;
    for (long i = 0; i < count; ++i) {
        pacer.SleepUntilTick(i);
        WalkPosition(area, first + i, x, y);
        motion(x, y);
    }
    return pacer.SecondsSinceStart();
}

}  // namespace pointer_pacing
