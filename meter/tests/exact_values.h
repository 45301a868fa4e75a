// Test values that mean the same extended number on every CPU: integers, and
// quotients of integers that the type itself rounds (Ratio(9994, 100) is the
// extended number nearest to 99.94, as the literal 99.94L is on x87).
#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

#include "extended.h"

inline Extended Int(std::int64_t n)
{
    return Extended::FromInt64(n);
}

inline Extended Ratio(std::int64_t numerator, std::int64_t denominator)
{
    return Extended::FromInt64(numerator) / Extended::FromInt64(denominator);
}

// "+3fff:8000000000000000": sign, biased exponent, significand.
inline std::string Bits(Extended x)
{
    char text[32];
    std::snprintf(text, sizeof text, "%c%04x:%016llx", x.Negative() ? '-' : '+', x.BiasedExponent(),
                  static_cast<unsigned long long>(x.Significand()));
    return text;
}

inline void PrintTo(Extended x, std::ostream* os)
{
    *os << Bits(x);
}
