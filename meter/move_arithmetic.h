// The numbers of one move, computed in extended precision in the order the
// readouts are defined by: the interval, the new average, the rate.
#pragma once

#include <cfloat>
#include <cstdint>

#include "extended.h"

// Where long double is the x87 80-bit format, the unit computes the same bits
// as the portable type several times faster; the tests hold the two against
// each other on every run there.
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64 && !defined(MOUSE_RATE_PORTABLE_ONLY)
#define MOUSE_RATE_NATIVE_EXTENDED 1
#endif

constexpr int AverageCutoffMs = 100;       // intervals from here on stay out of the average
constexpr int MillisecondsPerSecond = 1000;
constexpr int AverageWeightDivisor = 10;   // 1/10 new, 9/10 old

struct MoveNumbers {
    Extended intervalMs;  // ticks / frequency x 1000
    float averageMs;      // intervalMs / 10 + averageMs x 9 / 10 when intervalMs < 100, else unchanged
    Extended rate;        // 1000 / the new averageMs
};

MoveNumbers PortableMoveNumbers(std::int64_t ticks, std::int64_t frequency, float averageMs);
#ifdef MOUSE_RATE_NATIVE_EXTENDED
MoveNumbers NativeMoveNumbers(std::int64_t ticks, std::int64_t frequency, float averageMs);
#endif

inline MoveNumbers ComputeMoveNumbers(std::int64_t ticks, std::int64_t frequency, float averageMs)
{
#ifdef MOUSE_RATE_NATIVE_EXTENDED
    return NativeMoveNumbers(ticks, frequency, averageMs);
#else
    return PortableMoveNumbers(ticks, frequency, averageMs);
#endif
}
