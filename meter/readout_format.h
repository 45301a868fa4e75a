// The readout texts: whole milliseconds for the interval, and a fixed-point
// form with a switch to an exponent form for the rate. Locale-free: the only
// locale-dependent input is DecimalMark, cached by LoadDecimalMark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "extended.h"

// The decimal separator of the readouts; "." until LoadDecimalMark finds one.
extern char DecimalMark;

// Every text of FormatFixed and IntervalText fits in this many characters. The
// widest: the fixed form "-" + 18 integer digits + mark + 18 decimals = 38; the
// exponent form "-" + 18 digits + mark + "E" + 4 exponent digits = 25;
// "-9223372036854775808" = 20.
constexpr std::size_t ReadoutBufferSize = 64;

// The interval rounded to whole milliseconds (ties to even), e.g. "8", "1234".
std::string IntervalText(Extended intervalMs);
// FormatFixed(rate, 3, 1): "33.3", "125.0", "1.25E3".
std::string RateText(Extended rate);
// Fixed-point with at most `precision` significant digits and `decimals`
// decimals, rounded half away from zero on the value's 18-digit form.
std::string FormatFixed(Extended value, int precision, int decimals);

// The same conversions into a caller's buffer of ReadoutBufferSize chars;
// they return the length written and never allocate.
std::size_t WriteIntervalText(char* out, Extended intervalMs);
std::size_t WriteFixed(char* out, Extended value, int precision, int decimals);

// The 18-significant-digit decimal form of |value| for finite non-zero values,
// correctly rounded to nearest, ties to even: |value| ~ 0.d1...d18 x 10^exponent.
struct Decimal18 {
    std::uint64_t digits;  // d1...d18 as an integer: 10^17 <= digits < 10^18
    int exponent;          // E, counted after the rounding
};
Decimal18 ToDecimal18(Extended value);
// The two ways ToDecimal18 works, exposed so tests can hold them against
// each other: an exact 128-bit fast path for 1 <= |value| < 2^64 (returns
// false outside it) and an exact general path for every finite value.
bool ToDecimal18Fast(Extended value, Decimal18& out);
Decimal18 ToDecimal18General(Extended value);
