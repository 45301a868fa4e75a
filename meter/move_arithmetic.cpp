/*
 * Turns the ticks between two moves into an interval, an updated average and a rate, by two
 * routes. The portable one calculates in Extended throughout; the native one takes the same steps
 * in long double and converts its results to Extended at the end. Neither keeps state, so the
 * caller passes the old average in and stores the new one.
 */
#include "move_arithmetic.h"

#include <cstring>

namespace {

const Extended Thousand = Extended::FromInt64(MillisecondsPerSecond);
const Extended Ten = Extended::FromInt64(AverageWeightDivisor);
const Extended Nine = Extended::FromInt64(AverageWeightDivisor - 1);
const Extended Cutoff = Extended::FromInt64(AverageCutoffMs);

}  // namespace

MoveNumbers PortableMoveNumbers(std::int64_t ticks, std::int64_t frequency, float averageMs)
{
    MoveNumbers n;
    // Every operation rounds, so both routes must divide before multiplying: 80000 ticks at
    // 10000000 per second give 0.008, then 8 ms.
    n.intervalMs = Extended::FromInt64(ticks) / Extended::FromInt64(frequency) * Thousand;
    n.averageMs = averageMs;
    // An interval of 8 with an average of 30 gives 0.8 + 27 = 27.8.
    if (n.intervalMs < Cutoff)
        n.averageMs = (n.intervalMs / Ten + Extended::FromFloat(averageMs) * Nine / Ten).ToFloat();
    // Uses the average already narrowed to float, the same value the caller stores.
    n.rate = Thousand / Extended::FromFloat(n.averageMs);
    return n;
}

#ifdef MOUSE_RATE_NATIVE_EXTENDED

namespace {

// The x87 layout: 64-bit significand, then sign and 15-bit exponent.
Extended FromNative(long double value)
{
    unsigned char raw[sizeof(long double)];
    std::memcpy(raw, &value, sizeof raw);
    std::uint64_t significand;
    std::uint16_t signAndExponent;
    std::memcpy(&significand, raw, 8);
    std::memcpy(&signAndExponent, raw + 8, 2);
    return Extended::FromBits((signAndExponent & 0x8000) != 0, signAndExponent & 0x7FFF, significand);
}

}  // namespace

MoveNumbers NativeMoveNumbers(std::int64_t ticks, std::int64_t frequency, float averageMs)
{
    const long double intervalMs =
        static_cast<long double>(ticks) / static_cast<long double>(frequency) * MillisecondsPerSecond;
    float average = averageMs;
    if (intervalMs < AverageCutoffMs)
        average = static_cast<float>(intervalMs / AverageWeightDivisor +
                                     static_cast<long double>(average) * (AverageWeightDivisor - 1) /
                                         AverageWeightDivisor);
    const long double rate = MillisecondsPerSecond / static_cast<long double>(average);
    return {FromNative(intervalMs), average, FromNative(rate)};
}

#endif
