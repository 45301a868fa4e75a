// Where long double is the x87 80-bit format itself, the hardware and glibc's
// printf serve the tests as independent references for the portable code.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

#include "extended.h"

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
#define MOUSE_RATE_X87 1
#if defined(__GLIBC__)
#define MOUSE_RATE_GLIBC_PRINTF 1  // "%.17Le" correctly rounded, ties to even
#endif

inline long double ToLongDouble(Extended x)
{
    unsigned char raw[sizeof(long double)] = {};
    const std::uint64_t significand = x.Significand();
    const std::uint16_t signAndExponent =
        static_cast<std::uint16_t>((x.Negative() ? 0x8000 : 0) | x.BiasedExponent());
    std::memcpy(raw, &significand, 8);
    std::memcpy(raw + 8, &signAndExponent, 2);
    long double value;
    std::memcpy(&value, raw, sizeof value);
    return value;
}

inline Extended FromLongDouble(long double value)
{
    unsigned char raw[sizeof(long double)];
    std::memcpy(raw, &value, sizeof raw);
    std::uint64_t significand;
    std::uint16_t signAndExponent;
    std::memcpy(&significand, raw, 8);
    std::memcpy(&signAndExponent, raw + 8, 2);
    return Extended::FromBits((signAndExponent & 0x8000) != 0, signAndExponent & 0x7FFF, significand);
}
#endif
