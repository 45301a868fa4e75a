// 64-bit integer steps that need a wider result than the language offers:
// a full 64 x 64 -> 128-bit product, a 128 / 64-bit division and a checked
// subtraction. GCC and Clang do them with their 128-bit integer and overflow
// builtins; every other compiler takes the portable forms, which the tests
// hold against the builtins wherever both exist. MOUSE_RATE_PORTABLE_ONLY
// makes GCC take them too (the Windows cross build does, so the x87
// comparison under Wine covers them).
#pragma once

#include <cstdint>
#include <limits>

#if defined(__SIZEOF_INT128__) && !defined(MOUSE_RATE_PORTABLE_ONLY)
#define MOUSE_RATE_HAVE_INT128 1
#endif

namespace wide {

// hi x 2^64 + lo.
struct U128 {
    std::uint64_t hi;
    std::uint64_t lo;
};

struct QuotientRemainder {
    std::uint64_t quotient;
    std::uint64_t remainder;
};

// --- Portable forms: 32-bit halves, 64-bit products ---------------------------

constexpr U128 PortableMultiply(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t aLo = a & 0xFFFFFFFFu, aHi = a >> 32;
    const std::uint64_t bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
    const std::uint64_t lolo = aLo * bLo;
    const std::uint64_t hilo = aHi * bLo;
    const std::uint64_t lohi = aLo * bHi;
    const std::uint64_t hihi = aHi * bHi;
    const std::uint64_t middle = (lolo >> 32) + (hilo & 0xFFFFFFFFu) + (lohi & 0xFFFFFFFFu);
    return {hihi + (hilo >> 32) + (lohi >> 32) + (middle >> 32), (middle << 32) | (lolo & 0xFFFFFFFFu)};
}

// (hi x 2^64 + lo) / divisor for hi < divisor, so that the quotient fits 64
// bits: schoolbook division in 32-bit digits after normalising the divisor
// (Knuth's algorithm D for two quotient digits).
constexpr QuotientRemainder PortableDivide(std::uint64_t hi, std::uint64_t lo, std::uint64_t divisor)
{
    int shift = 0;
    while ((divisor << shift) >> 63 == 0)
        ++shift;
    const std::uint64_t d = divisor << shift;
    const std::uint64_t dHi = d >> 32, dLo = d & 0xFFFFFFFFu;
    const std::uint64_t top = shift == 0 ? hi : (hi << shift) | (lo >> (64 - shift));
    const std::uint64_t low = lo << shift;
    const std::uint64_t lowHi = low >> 32, lowLo = low & 0xFFFFFFFFu;

    // One 32-bit quotient digit of (rest x 2^32 + next) / d, with rest < d.
    auto digit = [&](std::uint64_t rest, std::uint64_t next, std::uint64_t& remainder) {
        std::uint64_t q = rest / dHi;
        std::uint64_t r = rest - q * dHi;
        while (q >> 32 != 0 || q * dLo > ((r << 32) | next)) {
            --q;
            r += dHi;
            if (r >> 32 != 0)
                break;
        }
        remainder = ((rest << 32) | next) - q * d;  // modulo 2^64, the true value is < d
        return q;
    };
    std::uint64_t middle = 0, rest = 0;
    const std::uint64_t q1 = digit(top, lowHi, middle);
    const std::uint64_t q0 = digit(middle, lowLo, rest);
    return {(q1 << 32) | q0, rest >> shift};
}

// a - b into out; true when the exact difference does not fit 64 bits.
constexpr bool PortableSubtractOverflows(std::int64_t a, std::int64_t b, std::int64_t& out)
{
    const std::uint64_t difference = static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b);
    out = static_cast<std::int64_t>(difference);
    // Overflow only when the operands' signs differ and the result's sign is b's.
    return ((a ^ b) & (a ^ out)) < 0;
}

// --- The forms the meter uses -------------------------------------------------

inline U128 Multiply(std::uint64_t a, std::uint64_t b)
{
#ifdef MOUSE_RATE_HAVE_INT128
    __extension__ const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
    return PortableMultiply(a, b);
#endif
}

// Requires hi < divisor.
inline QuotientRemainder Divide(std::uint64_t hi, std::uint64_t lo, std::uint64_t divisor)
{
#if defined(MOUSE_RATE_HAVE_INT128) && (defined(__x86_64__) || defined(__amd64__))
    // One divq instruction: the quotient fits, since hi < divisor.
    std::uint64_t quotient, remainder;
    __asm__("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(lo), "d"(hi), "rm"(divisor));
    return {quotient, remainder};
#elif defined(MOUSE_RATE_HAVE_INT128)
    __extension__ const unsigned __int128 n = (static_cast<unsigned __int128>(hi) << 64) | lo;
    return {static_cast<std::uint64_t>(n / divisor), static_cast<std::uint64_t>(n % divisor)};
#else
    return PortableDivide(hi, lo, divisor);
#endif
}

inline bool SubtractOverflows(std::int64_t a, std::int64_t b, std::int64_t& out)
{
#if (defined(__GNUC__) || defined(__clang__)) && !defined(MOUSE_RATE_PORTABLE_ONLY)
    return __builtin_sub_overflow(a, b, &out);
#else
    return PortableSubtractOverflows(a, b, out);
#endif
}

}  // namespace wide
