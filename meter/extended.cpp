// Software floating point in the usual manner: unpack to sign, exponent and
// a normalised integer significand; do the operation exactly (or with a
// sticky bit) in 128 bits; end in the one round-and-pack routine.
#include "extended.h"

#include <bit>
#include <cstdint>
#include <utility>

#include "wide_arithmetic.h"

namespace {

constexpr std::uint64_t Half = std::uint64_t{1} << 63;
constexpr std::uint64_t QuietBit = std::uint64_t{1} << 62;

// A finite non-zero value as sign x significand x 2^(exponent - Bias - 63),
// the significand normalised (bit 63 set). Subnormals get exponents below 1.
struct Unpacked {
    bool negative;
    int exponent;
    std::uint64_t significand;
};

Unpacked Unpack(Extended x)
{
    const std::uint64_t significand = x.Significand();
    const int shift = std::countl_zero(significand);
    // A biased exponent of 0 scales like 1: subnormals and pseudo-denormals.
    const int exponent = x.BiasedExponent() == 0 ? 1 : x.BiasedExponent();
    return {x.Negative(), exponent - shift, significand << shift};
}

// The one rounding step: (hi + lo / 2^64) x 2^(exponent - Bias - 63), hi
// normalised, rounded to 64 bits to nearest, ties to even. Exponents below 1
// denormalise first (the shifted-out bits kept as a sticky bit); a result
// beyond the largest finite value is an infinity.
Extended RoundAndPack(bool negative, int exponent, std::uint64_t hi, std::uint64_t lo)
{
    if (exponent >= Extended::MaxBiasedExponent)
        return Extended::Infinity(negative);
    if (exponent < 1) {
        const int shift = 1 - exponent;
        if (shift >= 128) {
            lo = (hi | lo) != 0 ? 1 : 0;
            hi = 0;
        } else if (shift >= 64) {
            const bool sticky = lo != 0 || (shift > 64 && (hi << (128 - shift)) != 0);
            lo = (shift == 64 ? hi : hi >> (shift - 64)) | (sticky ? 1 : 0);
            hi = 0;
        } else {
            const bool sticky = (lo << (64 - shift)) != 0;
            lo = (lo >> shift) | (hi << (64 - shift)) | (sticky ? 1 : 0);
            hi >>= shift;
        }
        exponent = 0;
    }
    if (lo > Half || (lo == Half && (hi & 1) != 0)) {
        ++hi;
        if (hi == 0) {  // a carry out of the significand
            hi = Extended::IntegerBit;
            if (++exponent >= Extended::MaxBiasedExponent)
                return Extended::Infinity(negative);
        } else if (exponent == 0 && hi == Extended::IntegerBit) {
            exponent = 1;  // a subnormal rounded up to the smallest normal
        }
    }
    return Extended::FromBits(negative, exponent, hi);
}

// A normal encoding needs the integer bit; x87 treats one without it
// (an "unnormal") as an invalid operand.
bool IsUnsupported(Extended x)
{
    return x.BiasedExponent() != 0 && (x.Significand() & Extended::IntegerBit) == 0;
}

Extended Quiet(Extended x)
{
    return Extended::FromBits(x.Negative(), x.BiasedExponent(), x.Significand() | QuietBit);
}

// x87's choice among NaN operands: a quiet one over a signalling one, else the
// larger significand; the result is always quiet.
Extended PropagateNaN(Extended a, Extended b)
{
    if (a.IsNaN() && b.IsNaN()) {
        const bool aQuiet = (a.Significand() & QuietBit) != 0;
        const bool bQuiet = (b.Significand() & QuietBit) != 0;
        if (aQuiet != bQuiet)
            return Quiet(aQuiet ? a : b);
        return Quiet((a.Significand() << 1) >= (b.Significand() << 1) ? a : b);
    }
    return Quiet(a.IsNaN() ? a : b);
}

// Shifts (hi, lo) left until hi's top bit is set; returns the shift.
int Normalise(std::uint64_t& hi, std::uint64_t& lo)
{
    if (hi == 0) {
        hi = lo;
        lo = 0;
        const int shift = std::countl_zero(hi);
        hi <<= shift;
        return 64 + shift;
    }
    const int shift = std::countl_zero(hi);
    if (shift > 0) {
        hi = (hi << shift) | (lo >> (64 - shift));
        lo <<= shift;
    }
    return shift;
}

// The magnitude key: larger exponent first, then larger significand.
bool MagnitudeLess(Extended a, Extended b)
{
    if (a.BiasedExponent() != b.BiasedExponent())
        return a.BiasedExponent() < b.BiasedExponent();
    return a.Significand() < b.Significand();
}

Extended FromMagnitude(bool negative, std::uint64_t magnitude)
{
    if (magnitude == 0)
        return Extended::FromBits(negative, 0, 0);
    const int shift = std::countl_zero(magnitude);
    return Extended::FromBits(negative, Extended::Bias + 63 - shift, magnitude << shift);
}

}  // namespace

Extended Extended::FromInt64(std::int64_t value)
{
    const bool negative = value < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return magnitude == 0 ? Extended() : FromMagnitude(negative, magnitude);
}

Extended Extended::FromFloat(float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const bool negative = (bits >> 31) != 0;
    const int exponent = static_cast<int>((bits >> 23) & 0xFF);
    const std::uint64_t fraction = bits & 0x7FFFFF;
    if (exponent == 0xFF) {
        if (fraction == 0)
            return Infinity(negative);
        return FromBits(negative, MaxBiasedExponent, IntegerBit | QuietBit | (fraction << 40));
    }
    if (exponent == 0) {
        if (fraction == 0)
            return FromBits(negative, 0, 0);
        // fraction x 2^-149
        const int shift = std::countl_zero(fraction);
        return FromBits(negative, Bias + 63 - 149 - shift, fraction << shift);
    }
    return FromBits(negative, exponent - 127 + Bias, IntegerBit | (fraction << 40));
}

Extended operator+(Extended a, Extended b)
{
    if (a.IsNaN() || b.IsNaN())
        return PropagateNaN(a, b);
    if (IsUnsupported(a) || IsUnsupported(b))
        return Extended::DefaultNaN();
    if (a.IsInfinity() || b.IsInfinity()) {
        if (a.IsInfinity() && b.IsInfinity() && a.Negative() != b.Negative())
            return Extended::DefaultNaN();
        return a.IsInfinity() ? a : b;
    }
    if (a.IsZero() && b.IsZero())
        return Extended::FromBits(a.Negative() && b.Negative(), 0, 0);  // -0 only from -0 + -0
    if (a.IsZero() || b.IsZero()) {
        const Extended other = a.IsZero() ? b : a;
        const Unpacked u = Unpack(other);
        return RoundAndPack(u.negative, u.exponent, u.significand, 0);  // pseudo-denormals normalised
    }

    if (MagnitudeLess(a, b))
        std::swap(a, b);
    const Unpacked big = Unpack(a);
    const Unpacked small = Unpack(b);
    const int distance = big.exponent - small.exponent;

    // The smaller operand aligned to the larger, 128 bits wide, bits shifted
    // out beyond them kept as a sticky bit.
    std::uint64_t smallHi, smallLo;
    if (distance == 0) {
        smallHi = small.significand;
        smallLo = 0;
    } else if (distance < 64) {
        smallHi = small.significand >> distance;
        smallLo = small.significand << (64 - distance);
    } else if (distance < 128) {
        smallHi = 0;
        smallLo = small.significand >> (distance - 64);
        if (distance > 64 && (small.significand << (128 - distance)) != 0)
            smallLo |= 1;
    } else {
        smallHi = 0;
        smallLo = 1;
    }

    int exponent = big.exponent;
    std::uint64_t hi, lo;
    if (big.negative == small.negative) {
        lo = smallLo;
        hi = big.significand + smallHi;
        if (hi < big.significand) {  // carried out: shift back by one, keeping the sticky bit
            lo = (lo >> 1) | (hi << 63) | (lo & 1);
            hi = (hi >> 1) | Extended::IntegerBit;
            ++exponent;
        }
    } else {
        lo = 0 - smallLo;
        hi = big.significand - smallHi - (smallLo != 0 ? 1 : 0);
        if (hi == 0 && lo == 0)
            return Extended();  // x - x is +0 when rounding to nearest
        exponent -= Normalise(hi, lo);
    }
    return RoundAndPack(big.negative, exponent, hi, lo);
}

Extended operator*(Extended a, Extended b)
{
    if (a.IsNaN() || b.IsNaN())
        return PropagateNaN(a, b);
    if (IsUnsupported(a) || IsUnsupported(b))
        return Extended::DefaultNaN();
    const bool negative = a.Negative() != b.Negative();
    if (a.IsInfinity() || b.IsInfinity()) {
        if (a.IsZero() || b.IsZero())
            return Extended::DefaultNaN();
        return Extended::Infinity(negative);
    }
    if (a.IsZero() || b.IsZero())
        return Extended::FromBits(negative, 0, 0);

    const Unpacked x = Unpack(a);
    const Unpacked y = Unpack(b);
    wide::U128 product = wide::Multiply(x.significand, y.significand);
    int exponent = x.exponent + y.exponent - Extended::Bias + 1;
    if ((product.hi & Extended::IntegerBit) == 0) {
        product.hi = (product.hi << 1) | (product.lo >> 63);
        product.lo <<= 1;
        --exponent;
    }
    return RoundAndPack(negative, exponent, product.hi, product.lo);
}

Extended operator/(Extended a, Extended b)
{
    if (a.IsNaN() || b.IsNaN())
        return PropagateNaN(a, b);
    if (IsUnsupported(a) || IsUnsupported(b))
        return Extended::DefaultNaN();
    const bool negative = a.Negative() != b.Negative();
    if (a.IsInfinity())
        return b.IsInfinity() ? Extended::DefaultNaN() : Extended::Infinity(negative);
    if (b.IsInfinity())
        return Extended::FromBits(negative, 0, 0);
    if (b.IsZero())
        return a.IsZero() ? Extended::DefaultNaN() : Extended::Infinity(negative);
    if (a.IsZero())
        return Extended::FromBits(negative, 0, 0);

    const Unpacked x = Unpack(a);
    const Unpacked y = Unpack(b);
    // Numerator x.significand x 2^64 (or x 2^63 when it is not below the
    // divisor), so that the first quotient has exactly 64 bits.
    std::uint64_t numeratorHi = x.significand;
    std::uint64_t numeratorLo = 0;
    int exponent = x.exponent - y.exponent + Extended::Bias - 1;
    if (x.significand >= y.significand) {
        numeratorHi = x.significand >> 1;
        numeratorLo = x.significand << 63;
        ++exponent;
    }
    const wide::QuotientRemainder q = wide::Divide(numeratorHi, numeratorLo, y.significand);
    // Rounding needs only where the remainder lies against half the divisor
    // (and, when denormalising, whether it is zero): encode that as the low
    // word instead of dividing again.
    const std::uint64_t rest = q.remainder;
    std::uint64_t lo = 0;
    if (rest != 0) {
        const std::uint64_t other = y.significand - rest;  // rest ? other, as 2 x rest ? divisor
        lo = rest > other ? Half | 1 : (rest == other ? Half : 1);
    }
    return RoundAndPack(negative, exponent, q.quotient, lo);
}

bool operator==(Extended a, Extended b)
{
    if (a.IsNaN() || b.IsNaN())
        return false;
    if (a.IsZero() && b.IsZero())
        return true;
    return a.Negative() == b.Negative() && a.BiasedExponent() == b.BiasedExponent() &&
           a.Significand() == b.Significand();
}

bool operator<(Extended a, Extended b)
{
    if (a.IsNaN() || b.IsNaN() || (a.IsZero() && b.IsZero()))
        return false;
    if (a.Negative() != b.Negative())
        return a.Negative();
    return a.Negative() ? MagnitudeLess(b, a) : MagnitudeLess(a, b);
}

float Extended::ToFloat() const
{
    const std::uint32_t sign = Negative() ? 0x80000000u : 0u;
    if (IsNaN())
        return std::bit_cast<float>(sign | 0x7FC00000u | static_cast<std::uint32_t>((significand_ >> 40) & 0x3FFFFF));
    if (IsInfinity())
        return std::bit_cast<float>(sign | 0x7F800000u);
    if (IsZero())
        return std::bit_cast<float>(sign);

    const Unpacked u = Unpack(*this);
    // value = significand x 2^(floatExponent - 127 - 63): the float keeps the top
    // 24 bits, or fewer when it has to denormalise.
    int floatExponent = u.exponent - Bias + 127;
    const int shift = floatExponent >= 1 ? 40 : 40 + (1 - floatExponent);
    if (shift > 64)
        return std::bit_cast<float>(sign);  // below half the smallest subnormal
    std::uint64_t kept = shift == 64 ? 0 : u.significand >> shift;
    const std::uint64_t rest = shift == 64 ? u.significand : u.significand & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (kept & 1) != 0))
        ++kept;
    if (floatExponent < 1)  // a subnormal; a carry into bit 23 makes the smallest normal by itself
        return std::bit_cast<float>(sign | static_cast<std::uint32_t>(kept));
    if (kept == (std::uint64_t{1} << 24)) {
        kept >>= 1;
        ++floatExponent;
    }
    if (floatExponent >= 0xFF)
        return std::bit_cast<float>(sign | 0x7F800000u);
    return std::bit_cast<float>(sign | (static_cast<std::uint32_t>(floatExponent) << 23) |
                                static_cast<std::uint32_t>(kept & 0x7FFFFF));
}

Extended Extended::RoundToIntegral() const
{
    if (!IsFinite())
        return IsNaN() ? Quiet(*this) : *this;
    if (IsZero())
        return *this;
    const Unpacked u = Unpack(*this);
    const int power = u.exponent - Bias;  // |value| = significand / 2^63 x 2^power
    if (power >= 63)
        return *this;
    if (power < -1)
        return FromBits(u.negative, 0, 0);  // below one half
    const int fractionBits = 63 - power;  // 1 ... 64
    std::uint64_t whole = fractionBits == 64 ? 0 : u.significand >> fractionBits;
    const std::uint64_t rest =
        fractionBits == 64 ? u.significand : u.significand & ((std::uint64_t{1} << fractionBits) - 1);
    const std::uint64_t half = std::uint64_t{1} << (fractionBits - 1);
    if (rest > half || (rest == half && (whole & 1) != 0))
        ++whole;
    return FromMagnitude(u.negative, whole);
}

bool Extended::ToInt64(std::int64_t& out) const
{
    if (!IsFinite())
        return false;
    if (IsZero()) {
        out = 0;
        return true;
    }
    const Unpacked u = Unpack(*this);
    const int power = u.exponent - Bias;
    if (power < 0) {
        out = 0;
        return true;
    }
    if (power >= 63) {
        if (power == 63 && u.negative && u.significand == IntegerBit) {
            out = INT64_MIN;
            return true;
        }
        return false;
    }
    const std::uint64_t magnitude = u.significand >> (63 - power);
    out = u.negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

bool Extended::RoundToInt64(std::int64_t& out) const
{
    if (!IsFinite())
        return false;
    const int power = BiasedExponent() - Bias;  // |value| = significand / 2^63 x 2^power
    if (power < -1) {                           // below one half, zeros and subnormals included
        out = 0;
        return true;
    }
    if (power >= 63)
        return ToInt64(out);
    const int fractionBits = 63 - power;  // 1 ... 64
    std::uint64_t whole = fractionBits == 64 ? 0 : significand_ >> fractionBits;
    const std::uint64_t rest = fractionBits == 64 ? significand_ : significand_ & ((std::uint64_t{1} << fractionBits) - 1);
    const std::uint64_t half = std::uint64_t{1} << (fractionBits - 1);
    if (rest > half || (rest == half && (whole & 1) != 0))
        ++whole;
    if (whole > (Negative() ? IntegerBit : IntegerBit - 1))
        return false;
    out = Negative() ? static_cast<std::int64_t>(0 - whole) : static_cast<std::int64_t>(whole);
    return true;
}
