#include "readout_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// The readouts are defined on x87 extended precision: a 64-bit significand.
// Another long double would show other numbers, so refuse to build instead.
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the x87 80-bit extended format");
static_assert(std::numeric_limits<long double>::radix == 2);

char DecimalMark = '.';

namespace {

__extension__ typedef unsigned __int128 u128;  // GCC's 128-bit integer

constexpr auto Pow10 = [] {
    std::array<std::uint64_t, 20> powers{1};
    for (std::size_t i = 1; i < powers.size(); ++i)
        powers[i] = powers[i - 1] * 10;
    return powers;
}();
constexpr int SignificantDigits = 18;
constexpr int MinPrecision = 2;
constexpr int MaxPrecision = 18;
constexpr int MaxDecimals = 18;

// Decimal digits of v > 0.
int DigitCount(std::uint64_t v)
{
    int n = 1;
    while (n < 20 && v >= Pow10[n])
        ++n;
    return n;
}

// The 80-bit layout: 64-bit significand with an explicit integer bit, then
// 15 bits of exponent biased by 16383 and the sign.
struct ExtendedBits {
    std::uint64_t significand;
    int biasedExponent;
};

ExtendedBits Decompose(long double value)
{
    unsigned char raw[sizeof(long double)];
    std::memcpy(raw, &value, sizeof raw);
    ExtendedBits bits;
    std::uint16_t signAndExponent;
    std::memcpy(&bits.significand, raw, 8);
    std::memcpy(&signAndExponent, raw + 8, 2);
    bits.biasedExponent = signAndExponent & 0x7FFF;
    return bits;
}

char* WriteUnsigned(char* p, std::uint64_t v)
{
    char reversed[20];
    int n = 0;
    do {
        reversed[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0)
        *p++ = reversed[--n];
    return p;
}

char* WriteText(char* p, const char* text)
{
    while (*text != '\0')
        *p++ = *text++;
    return p;
}

// "NAN", "INF", "-INF".
std::size_t WriteSpecial(char* out, long double value)
{
    char* p = out;
    if (std::isnan(value))
        return static_cast<std::size_t>(WriteText(p, "NAN") - out);
    if (std::signbit(value))
        *p++ = '-';
    return static_cast<std::size_t>(WriteText(p, "INF") - out);
}

// "0", or "0.0" with as many zeros as decimals; never a sign.
std::size_t WriteZero(char* out, int decimals)
{
    char* p = out;
    *p++ = '0';
    if (decimals > 0) {
        *p++ = DecimalMark;
        p = std::fill_n(p, decimals, '0');
    }
    return static_cast<std::size_t>(p - out);
}

}  // namespace

bool ToDecimal18Fast(long double value, Decimal18& out)
{
    const ExtendedBits bits = Decompose(value);
    const int binaryExponent = bits.biasedExponent - 16383;  // |value| = 1.f x 2^binaryExponent
    if (binaryExponent < 0 || binaryExponent > 63)
        return false;

    // |value| = significand / 2^shift exactly.
    const std::uint64_t significand = bits.significand;
    const int shift = 63 - binaryExponent;
    int exponent = DigitCount(significand >> shift);

    // digits = significand x 10^(18-E) / 2^shift, or significand / (10^(E-18) x 2^shift)
    // for E of 19 or 20; the exact remainder decides the rounding, a tie going to even.
    u128 quotient;
    u128 remainder;
    u128 divisor;
    if (exponent <= SignificantDigits) {
        const u128 scaled = static_cast<u128>(significand) * Pow10[SignificantDigits - exponent];  // < 2^121
        quotient = scaled >> shift;
        remainder = scaled - (quotient << shift);
        divisor = static_cast<u128>(1) << shift;
    } else {
        divisor = static_cast<u128>(Pow10[exponent - SignificantDigits]) << shift;  // <= 100 x 2^63
        quotient = significand / divisor;
        remainder = significand % divisor;
    }
    const u128 twiceRemainder = remainder * 2;
    if (twiceRemainder > divisor || (twiceRemainder == divisor && (quotient & 1) != 0))
        ++quotient;
    if (quotient == Pow10[SignificantDigits]) {  // 999...9.5 carried into a new digit
        quotient = Pow10[SignificantDigits - 1];
        ++exponent;
    }
    out.digits = static_cast<std::uint64_t>(quotient);
    out.exponent = exponent;
    return true;
}

Decimal18 ToDecimal18General(long double value)
{
    // to_chars is exact, rounds ties to even and is locale-free; it shapes
    // "d.ddddddddddddddddde+XX" for 18 significant digits.
    char text[ReadoutBufferSize];
    const auto result = std::to_chars(text, text + sizeof text, std::fabs(value),
                                      std::chars_format::scientific, SignificantDigits - 1);
    Decimal18 out{static_cast<std::uint64_t>(text[0] - '0'), 0};
    for (int i = 2; i < 1 + SignificantDigits; ++i)
        out.digits = out.digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
    const char* exponentText = text + 1 + SignificantDigits + 1;  // past "d." + 17 digits + 'e'
    int decimalExponent = 0;
    std::from_chars(exponentText + (*exponentText == '+' ? 1 : 0), result.ptr, decimalExponent);
    out.exponent = decimalExponent + 1;
    return out;
}

Decimal18 ToDecimal18(long double value)
{
    Decimal18 out;
    if (!ToDecimal18Fast(value, out))
        out = ToDecimal18General(value);
    return out;
}

std::size_t WriteFixed(char* out, long double value, int precision, int decimals)
{
    precision = std::clamp(precision, MinPrecision, MaxPrecision);
    decimals = std::clamp(decimals, 0, MaxDecimals);

    if (!std::isfinite(value))
        return WriteSpecial(out, value);
    if (value == 0)
        return WriteZero(out, decimals);

    const Decimal18 decimal = ToDecimal18(value);
    int exponent = decimal.exponent;

    // As many digits as stand before the point plus the decimals asked for,
    // but never more than precision.
    int kept = exponent + decimals;
    if (kept < 0)
        return WriteZero(out, decimals);
    kept = std::min(kept, precision);

    // Half away from zero, judged on the 18 digits: the kept digits as an
    // integer, raised by one when the first dropped digit is 5 or more.
    std::uint64_t keptDigits = decimal.digits;
    if (kept < SignificantDigits) {
        const std::uint64_t withNext = decimal.digits / Pow10[SignificantDigits - 1 - kept];
        keptDigits = withNext / 10 + (withNext % 10 >= 5 ? 1 : 0);
        if (keptDigits == Pow10[kept]) {  // a carry out of the first digit, or nothing kept: a single 1
            keptDigits = 1;
            kept = 1;
            ++exponent;
        }
    }
    while (kept > 0 && keptDigits % 10 == 0) {
        keptDigits /= 10;
        --kept;
    }
    if (kept == 0)
        return WriteZero(out, decimals);
    char digits[SignificantDigits];
    for (int i = kept - 1; i >= 0; --i, keptDigits /= 10)
        digits[i] = static_cast<char>('0' + keptDigits % 10);

    char* p = out;
    if (value < 0)
        *p++ = '-';

    if (exponent > precision) {
        // "1E3", "1.25E3"
        *p++ = digits[0];
        if (kept > 1) {
            *p++ = DecimalMark;
            p = std::copy(digits + 1, digits + kept, p);
        }
        *p++ = 'E';
        p = WriteUnsigned(p, static_cast<std::uint64_t>(exponent - 1));
        return static_cast<std::size_t>(p - out);
    }

    // "33.3", "125.0", "0.012": integer digits padded with zeros, then the decimals.
    int next = 0;
    if (exponent <= 0) {
        *p++ = '0';
    } else {
        for (; next < exponent; ++next)
            *p++ = next < kept ? digits[next] : '0';
    }
    if (decimals > 0) {
        *p++ = DecimalMark;
        int written = 0;
        if (exponent < 0) {
            const int zeros = std::min(-exponent, decimals);
            p = std::fill_n(p, zeros, '0');
            written = zeros;
        }
        for (; next < kept && written < decimals; ++next, ++written)
            *p++ = digits[next];
        p = std::fill_n(p, decimals - written, '0');
    }
    return static_cast<std::size_t>(p - out);
}

std::size_t WriteIntervalText(char* out, long double intervalMs)
{
    if (!std::isfinite(intervalMs))
        return WriteSpecial(out, intervalMs);

    // Whole milliseconds in the current rounding mode: to nearest, ties to even.
    const long double rounded = std::rint(intervalMs);  // inlined frndint; nearbyint is a slow call
    if (rounded >= -0x1p63L && rounded < 0x1p63L) {
        const auto whole = static_cast<std::int64_t>(rounded);
        char* p = out;
        std::uint64_t magnitude = static_cast<std::uint64_t>(whole);
        if (whole < 0) {
            *p++ = '-';
            magnitude = 0 - magnitude;
        }
        return static_cast<std::size_t>(WriteUnsigned(p, magnitude) - out);
    }
    // Beyond 64 bits: all 18 exact digits in the exponent form.
    return WriteFixed(out, rounded, MaxPrecision, 0);
}

std::string IntervalText(long double intervalMs)
{
    char text[ReadoutBufferSize];
    return std::string(text, WriteIntervalText(text, intervalMs));
}

std::string FormatFixed(long double value, int precision, int decimals)
{
    char text[ReadoutBufferSize];
    return std::string(text, WriteFixed(text, value, precision, decimals));
}

std::string RateText(long double rate)
{
    return FormatFixed(rate, 3, 1);
}
