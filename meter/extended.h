// The readouts' number format as a type of our own: the 80-bit extended
// format of the x87 unit (sign, 15-bit exponent biased by 16383, 64-bit
// significand with an explicit integer bit), computed in integers only, so
// that every CPU and compiler gives the same bits. Every operation rounds to
// nearest with ties to even, with the full exponent range and subnormals;
// overflow gives an infinity, invalid operations the x87 default NaN.
#pragma once

#include <cstdint>

class Extended {
public:
    static constexpr int Bias = 16383;
    static constexpr int MaxBiasedExponent = 0x7FFF;  // infinities and NaNs
    static constexpr std::uint64_t IntegerBit = std::uint64_t{1} << 63;

    constexpr Extended() = default;  // +0

    // Exact conversions.
    static Extended FromInt64(std::int64_t value);
    static Extended FromFloat(float value);
    // The value with exactly these fields; any bit pattern is accepted.
    static constexpr Extended FromBits(bool negative, int biasedExponent, std::uint64_t significand)
    {
        Extended e;
        e.significand_ = significand;
        e.signAndExponent_ = static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (biasedExponent & 0x7FFF));
        return e;
    }

    static constexpr Extended Infinity(bool negative = false) { return FromBits(negative, MaxBiasedExponent, IntegerBit); }
    // The x87 "real indefinite": what an invalid operation yields.
    static constexpr Extended DefaultNaN() { return FromBits(true, MaxBiasedExponent, 0xC000000000000000u); }
    static constexpr Extended Largest() { return FromBits(false, MaxBiasedExponent - 1, ~std::uint64_t{0}); }
    static constexpr Extended SmallestNormal() { return FromBits(false, 1, IntegerBit); }
    static constexpr Extended SmallestSubnormal() { return FromBits(false, 0, 1); }

    // The fields, as the 18-digit stage reads them.
    constexpr bool Negative() const { return (signAndExponent_ & 0x8000) != 0; }
    constexpr int BiasedExponent() const { return signAndExponent_ & 0x7FFF; }
    constexpr std::uint64_t Significand() const { return significand_; }

    constexpr bool IsNaN() const { return BiasedExponent() == MaxBiasedExponent && (significand_ << 1) != 0; }
    constexpr bool IsInfinity() const { return BiasedExponent() == MaxBiasedExponent && (significand_ << 1) == 0; }
    constexpr bool IsFinite() const { return BiasedExponent() != MaxBiasedExponent; }
    constexpr bool IsZero() const { return BiasedExponent() == 0 && significand_ == 0; }

    constexpr Extended operator-() const { return FromBits(!Negative(), BiasedExponent(), significand_); }
    constexpr Extended Abs() const { return FromBits(false, BiasedExponent(), significand_); }

    friend Extended operator+(Extended a, Extended b);
    friend Extended operator-(Extended a, Extended b) { return a + -b; }
    friend Extended operator*(Extended a, Extended b);
    friend Extended operator/(Extended a, Extended b);

    // IEEE comparisons: a NaN is unordered, +0 equals -0.
    friend bool operator==(Extended a, Extended b);
    friend bool operator<(Extended a, Extended b);
    friend bool operator>(Extended a, Extended b) { return b < a; }
    friend bool operator<=(Extended a, Extended b) { return a < b || a == b; }
    friend bool operator>=(Extended a, Extended b) { return b < a || a == b; }

    // To the nearest 32-bit float, ties to even; subnormal results are kept,
    // results beyond the largest float become infinities.
    float ToFloat() const;
    // The nearest integral value, ties to even (x87 frndint).
    Extended RoundToIntegral() const;
    // An integral value in [-2^63, 2^63) as int64; false outside that range.
    bool ToInt64(std::int64_t& out) const;
    // RoundToIntegral and ToInt64 in one step.
    bool RoundToInt64(std::int64_t& out) const;

private:
    std::uint64_t significand_ = 0;
    std::uint16_t signAndExponent_ = 0;
};
