// The 18-significant-digit stage: the exact decimal digits of an extended
// value, correctly rounded to nearest with ties to even.
#include <algorithm>
#include <array>
#include <cstdint>

#include "extended.h"
#include "readout_format.h"
#include "wide_arithmetic.h"

namespace {

constexpr int SignificantDigits = 18;

constexpr auto Pow10 = [] {
    std::array<std::uint64_t, 20> powers{1};
    for (std::size_t i = 1; i < powers.size(); ++i)
        powers[i] = powers[i - 1] * 10;
    return powers;
}();

// Decimal digits of v > 0.
int DigitCount(std::uint64_t v)
{
    int n = 1;
    while (n < 20 && v >= Pow10[n])
        ++n;
    return n;
}

// |value| = significand x 2^power, exactly.
struct Binary {
    std::uint64_t significand;
    int power;
};

Binary ToBinary(Extended value)
{
    const int biased = std::max(value.BiasedExponent(), 1);  // subnormals scale like exponent 1
    return {value.Significand(), biased - Extended::Bias - 63};
}

// --- Unsigned integers of up to ~11,700 bits, in 32-bit limbs ----------------
// The widest number the general path forms: a 64-bit significand times 5^4968
// (the scale of the smallest subnormal), or the largest value's 16,384 bits
// over 10^4914 after the powers of two are taken out: under 11,700 bits.
constexpr int MaxLimbs = 368;

struct Big {
    std::array<std::uint32_t, MaxLimbs> limbs;
    int size = 0;  // no leading zero limbs; 0 means zero

    static Big FromU64(std::uint64_t v)
    {
        Big b;
        b.limbs[0] = static_cast<std::uint32_t>(v);
        b.limbs[1] = static_cast<std::uint32_t>(v >> 32);
        b.size = b.limbs[1] != 0 ? 2 : (b.limbs[0] != 0 ? 1 : 0);
        return b;
    }
    int BitLength() const
    {
        if (size == 0)
            return 0;
        int bits = 32;
        while ((limbs[size - 1] >> (bits - 1)) == 0)
            --bits;
        return (size - 1) * 32 + bits;
    }
    void MultiplySmall(std::uint32_t factor)
    {
        std::uint64_t carry = 0;
        for (int i = 0; i < size; ++i) {
            const std::uint64_t p = static_cast<std::uint64_t>(limbs[i]) * factor + carry;
            limbs[i] = static_cast<std::uint32_t>(p);
            carry = p >> 32;
        }
        if (carry != 0)
            limbs[size++] = static_cast<std::uint32_t>(carry);
    }
    void ShiftLeft(int bits)
    {
        if (size == 0 || bits == 0)
            return;
        const int whole = bits / 32, part = bits % 32;
        limbs[size + whole] = 0;
        for (int i = size - 1; i >= 0; --i) {
            const std::uint64_t v = static_cast<std::uint64_t>(limbs[i]) << part;
            limbs[i + whole + 1] |= static_cast<std::uint32_t>(v >> 32);
            limbs[i + whole] = static_cast<std::uint32_t>(v);
        }
        std::fill_n(limbs.begin(), whole, 0u);
        size += whole + 1;
        Trim();
    }
    // The 64 bits from the top bit down, truncated, and the shift they stand at.
    std::uint64_t Top64(int& shift) const
    {
        const int bits = BitLength();
        shift = bits - 64;
        std::uint64_t top = 0;
        for (int bit = 0; bit < 64; ++bit) {
            const int at = bits - 1 - bit;
            top <<= 1;
            if (at >= 0)
                top |= (limbs[at / 32] >> (at % 32)) & 1;
        }
        return top;
    }
    void Trim()
    {
        while (size > 0 && limbs[size - 1] == 0)
            --size;
    }
};

Big Multiply(const Big& a, const Big& b)
{
    Big p;
    p.size = a.size + b.size;
    std::fill_n(p.limbs.begin(), p.size, 0u);
    for (int i = 0; i < a.size; ++i) {
        std::uint64_t carry = 0;
        for (int j = 0; j < b.size; ++j) {
            const std::uint64_t t = static_cast<std::uint64_t>(a.limbs[i]) * b.limbs[j] + p.limbs[i + j] + carry;
            p.limbs[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        p.limbs[i + b.size] = static_cast<std::uint32_t>(carry);
    }
    p.Trim();
    return p;
}

int Compare(const Big& a, const Big& b)
{
    if (a.size != b.size)
        return a.size < b.size ? -1 : 1;
    for (int i = a.size - 1; i >= 0; --i)
        if (a.limbs[i] != b.limbs[i])
            return a.limbs[i] < b.limbs[i] ? -1 : 1;
    return 0;
}

// a -= b, for a >= b.
void Subtract(Big& a, const Big& b)
{
    std::int64_t borrow = 0;
    for (int i = 0; i < a.size; ++i) {
        const std::int64_t t = static_cast<std::int64_t>(a.limbs[i]) - (i < b.size ? b.limbs[i] : 0) - borrow;
        a.limbs[i] = static_cast<std::uint32_t>(t);
        borrow = t < 0 ? 1 : 0;
    }
    a.Trim();
}

// 5^n for 0 <= n < 64 x PowerTableSize: a table of 5^(64 i), built once into
// static storage, times 5^(n mod 64) in at most five limbs.
constexpr int PowerTableStride = 64;
constexpr int PowerTableSize = 79;  // up to 5^4992

const std::array<Big, PowerTableSize>& PowerTable()
{
    static const std::array<Big, PowerTableSize> table = [] {
        std::array<Big, PowerTableSize> t;
        t[0] = Big::FromU64(1);
        for (int i = 1; i < PowerTableSize; ++i) {
            t[i] = t[i - 1];
            for (int k = 0; k < PowerTableStride; k += 8)
                t[i].MultiplySmall(390625);  // 5^8
        }
        return t;
    }();
    return table;
}

Big PowerOfFive(int n)
{
    Big small = Big::FromU64(1);
    for (int k = 0; k < n % PowerTableStride; ++k)
        small.MultiplySmall(5);
    return Multiply(PowerTable()[n / PowerTableStride], small);
}

// floor(n / d) when it fits 64 bits, and the remainder: estimated from the top
// 64 bits of each, then corrected by whole divisors.
std::uint64_t DivideSmallQuotient(const Big& n, const Big& d, Big& remainder)
{
    int nShift, dShift;
    const std::uint64_t nTop = n.Top64(nShift);
    const std::uint64_t dTop = d.Top64(dShift);
    // nTop / dTop x 2^63, in [2^62, 2^64).
    const std::uint64_t ratio = wide::Divide(nTop >> 1, nTop << 63, dTop).quotient;
    const int shift = nShift - dShift - 63;
    std::uint64_t q = shift >= 0 ? (shift >= 64 ? ~std::uint64_t{0} : ratio << shift)
                                 : (shift <= -64 ? 0 : ratio >> -shift);
    Big product = Multiply(d, Big::FromU64(q));
    while (Compare(product, n) > 0) {
        --q;
        Subtract(product, d);
    }
    remainder = n;
    Subtract(remainder, product);
    while (Compare(remainder, d) >= 0) {
        ++q;
        Subtract(remainder, d);
    }
    return q;
}

// floor(log10(2^k)) for |k| < 2^20.
int FloorLog10Pow2(int k)
{
    return static_cast<int>((static_cast<std::int64_t>(k) * 1292913986) >> 32);
}

}  // namespace

bool ToDecimal18Fast(Extended value, Decimal18& out)
{
    const int binaryExponent = value.BiasedExponent() - Extended::Bias;  // |value| = 1.f x 2^binaryExponent
    if (binaryExponent < 0 || binaryExponent > 63 || !value.IsFinite())
        return false;

    // |value| = significand / 2^shift exactly.
    const std::uint64_t significand = value.Significand();
    const int shift = 63 - binaryExponent;
    int exponent = DigitCount(significand >> shift);

    std::uint64_t quotient;
    bool above, tie;  // the dropped part against one half of the last digit
    if (exponent <= SignificantDigits) {
        // digits = significand x 10^(18-E) / 2^shift: a 128-bit product, shifted.
        const wide::U128 scaled = wide::Multiply(significand, Pow10[SignificantDigits - exponent]);
        quotient = shift == 0 ? scaled.lo : (scaled.lo >> shift) | (scaled.hi << (64 - shift));
        const std::uint64_t rest = shift == 0 ? 0 : scaled.lo & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = shift == 0 ? 1 : std::uint64_t{1} << (shift - 1);
        above = shift != 0 && rest > half;
        tie = shift != 0 && rest == half;
    } else {
        // E of 19 or 20: digits = (significand / 2^shift) / p for p = 10 or 100;
        // both p are even, so half of p x 2^shift is (p/2) x 2^shift.
        const std::uint64_t p = Pow10[exponent - SignificantDigits];
        const std::uint64_t whole = significand >> shift;
        const std::uint64_t rest = significand & (shift == 0 ? 0 : (std::uint64_t{1} << shift) - 1);
        quotient = whole / p;
        const std::uint64_t r = whole % p;
        above = r > p / 2 || (r == p / 2 && rest != 0);
        tie = r == p / 2 && rest == 0;
    }
    if (above || (tie && (quotient & 1) != 0))
        ++quotient;
    if (quotient == Pow10[SignificantDigits]) {  // 999...9.5 carried into a new digit
        quotient = Pow10[SignificantDigits - 1];
        ++exponent;
    }
    out.digits = quotient;
    out.exponent = exponent;
    return true;
}

Decimal18 ToDecimal18General(Extended value)
{
    // |value| x 10^(18-E) = numerator / denominator with both integers: the
    // significand, a power of five on one side, powers of two on the other.
    const Binary binary = ToBinary(value);
    if (binary.significand == 0)
        return {0, 0};
    int bitLength = 64;
    while ((binary.significand >> (bitLength - 1)) == 0)
        --bitLength;
    // 2^(b-1) <= |value| < 2^b, so E is this or one more.
    int exponent = FloorLog10Pow2(bitLength + binary.power - 1) + 1;

    for (;;) {
        const int scale = SignificantDigits - exponent;  // multiply by 10^scale
        Big numerator = Big::FromU64(binary.significand);
        Big denominator = Big::FromU64(1);
        if (scale >= 0)
            numerator = Multiply(numerator, PowerOfFive(scale));
        else
            denominator = PowerOfFive(-scale);
        const int twos = binary.power + scale;
        if (twos >= 0)
            numerator.ShiftLeft(twos);
        else
            denominator.ShiftLeft(-twos);

        Big remainder;
        std::uint64_t digits = DivideSmallQuotient(numerator, denominator, remainder);
        if (digits >= Pow10[SignificantDigits]) {  // E was one more
            ++exponent;
            continue;
        }
        if (digits < Pow10[SignificantDigits - 1]) {
            --exponent;
            continue;
        }
        remainder.ShiftLeft(1);
        const int half = Compare(remainder, denominator);
        if (half > 0 || (half == 0 && (digits & 1) != 0))
            ++digits;
        if (digits == Pow10[SignificantDigits]) {
            digits = Pow10[SignificantDigits - 1];
            ++exponent;
        }
        return {digits, exponent};
    }
}

Decimal18 ToDecimal18(Extended value)
{
    Decimal18 out;
    if (!ToDecimal18Fast(value, out))
        out = ToDecimal18General(value);
    return out;
}
