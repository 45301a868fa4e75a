#include "readout_format.h"

#include <algorithm>
#include <array>
#include <cstdint>

char DecimalMark = '.';

namespace {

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
std::size_t WriteSpecial(char* out, Extended value)
{
    char* p = out;
    if (value.IsNaN())
        return static_cast<std::size_t>(WriteText(p, "NAN") - out);
    if (value.Negative())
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

std::size_t WriteFixed(char* out, Extended value, int precision, int decimals)
{
    precision = std::clamp(precision, MinPrecision, MaxPrecision);
    decimals = std::clamp(decimals, 0, MaxDecimals);

    if (!value.IsFinite())
        return WriteSpecial(out, value);
    if (value.IsZero())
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
    if (value.Negative())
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

std::size_t WriteIntervalText(char* out, Extended intervalMs)
{
    if (!intervalMs.IsFinite())
        return WriteSpecial(out, intervalMs);

    // Whole milliseconds, to nearest, ties to even.
    std::int64_t whole;
    if (intervalMs.RoundToInt64(whole)) {
        char* p = out;
        std::uint64_t magnitude = static_cast<std::uint64_t>(whole);
        if (whole < 0) {
            *p++ = '-';
            magnitude = 0 - magnitude;
        }
        return static_cast<std::size_t>(WriteUnsigned(p, magnitude) - out);
    }
    // Beyond 64 bits: all 18 exact digits in the exponent form.
    return WriteFixed(out, intervalMs.RoundToIntegral(), MaxPrecision, 0);
}

std::string IntervalText(Extended intervalMs)
{
    char text[ReadoutBufferSize];
    return std::string(text, WriteIntervalText(text, intervalMs));
}

std::string FormatFixed(Extended value, int precision, int decimals)
{
    char text[ReadoutBufferSize];
    return std::string(text, WriteFixed(text, value, precision, decimals));
}

std::string RateText(Extended rate)
{
    return FormatFixed(rate, 3, 1);
}
