// The 18-digit stage against an independent exact reference where there is
// one: glibc's printf in the C locale, which rounds "%.17Le" correctly, ties
// to even, on the x87 long double.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "exact_values.h"
#include "readout_format.h"
#include "x87_reference.h"

namespace {

std::string Digits(const Decimal18& d)
{
    return std::to_string(d.digits) + "e" + std::to_string(d.exponent);
}

#ifdef MOUSE_RATE_GLIBC_PRINTF
// "d.ddddddddddddddddde±X" from printf, reshaped to the digits and E of Decimal18.
std::string ReferenceDigits(Extended x)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17Le", std::fabs(ToLongDouble(x)));
    std::string digits(1, text[0]);
    digits.append(text + 2, 17);
    return digits + "e" + std::to_string(std::atoi(std::strchr(text, 'e') + 1) + 1);
}
#define SKIP_WITHOUT_PRINTF_REFERENCE()
#else
#define SKIP_WITHOUT_PRINTF_REFERENCE() GTEST_SKIP() << "needs glibc's printf on the x87 long double as its reference"
std::string ReferenceDigits(Extended) { return {}; }
#endif

Extended FromBits(std::uint64_t significand, unsigned biasedExponent, bool negative)
{
    return Extended::FromBits(negative, static_cast<int>(biasedExponent), significand);
}

constexpr std::uint64_t IntegerBit = 1ULL << 63;
constexpr unsigned Bias = 16383;

class Decimal18Random : public ::testing::Test {
protected:
    void SetUp() override
    {
        const unsigned seed = 20261215;
        std::printf("random seed %u\n", seed);
        random.seed(seed);
    }
    std::mt19937_64 random;
};

TEST_F(Decimal18Random, MatchesTheReferenceAcrossTheWholeExponentRange)
{
    SKIP_WITHOUT_PRINTF_REFERENCE();
    std::uniform_int_distribution<unsigned> biasedExponent(0, 0x7FFE);
    for (int i = 0; i < 200000; ++i) {
        const unsigned e = biasedExponent(random);
        std::uint64_t significand = random();
        // Normal numbers carry the integer bit; exponent 0 holds the subnormals.
        significand = e == 0 ? significand & ~IntegerBit : significand | IntegerBit;
        const Extended value = FromBits(significand, e, (i & 1) != 0);
        if (value.IsZero())
            continue;
        ASSERT_EQ(Digits(ToDecimal18(value)), ReferenceDigits(value)) << "bits " << e << ":" << significand;
    }
}

TEST_F(Decimal18Random, FastAndGeneralPathsAgreeWhereTheFastPathApplies)
{
    std::uniform_int_distribution<unsigned> binaryExponent(0, 63);
    for (int i = 0; i < 200000; ++i) {
        const Extended value = FromBits(random() | IntegerBit, Bias + binaryExponent(random), false);
        Decimal18 fast;
        ASSERT_TRUE(ToDecimal18Fast(value, fast));
        ASSERT_EQ(Digits(fast), Digits(ToDecimal18General(value)));
#ifdef MOUSE_RATE_GLIBC_PRINTF
        ASSERT_EQ(Digits(fast), ReferenceDigits(value));
#endif
    }
}

// The values the meter really produces: rates 1000 / AverageMs for every float
// in a spread of averages, and small integers, whose remainders are exact zeros.
TEST_F(Decimal18Random, FastPathIsExactOnRatesAndIntegers)
{
    // printf where it is a reference; elsewhere the general path, itself
    // checked against printf on x86.
    auto Expected = [](Extended x) {
#ifdef MOUSE_RATE_GLIBC_PRINTF
        return ReferenceDigits(x);
#else
        return Digits(ToDecimal18General(x));
#endif
    };
    std::uniform_real_distribution<float> averageMs(0.0001f, 100.0f);
    for (int i = 0; i < 100000; ++i) {
        const Extended rate = Int(1000) / Extended::FromFloat(averageMs(random));
        Decimal18 fast;
        ASSERT_TRUE(ToDecimal18Fast(rate, fast));
        ASSERT_EQ(Digits(fast), Expected(rate));
    }
    for (std::uint64_t n = 1; n < 100000; ++n) {
        Decimal18 fast;
        ASSERT_TRUE(ToDecimal18Fast(Int(static_cast<std::int64_t>(n)), fast));
        ASSERT_EQ(Digits(fast), Expected(Int(static_cast<std::int64_t>(n))));
    }
}

struct EdgeCase {
    const char* name;
    Extended value;
    const char* digits;  // digits and E as Decimal18 holds them
};

class Decimal18Edges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(Decimal18Edges, RoundsTiesToEvenAndCarriesIntoANewDigit)
{
    EXPECT_EQ(Digits(ToDecimal18(GetParam().value)), GetParam().digits);
}

INSTANTIATE_TEST_SUITE_P(Exact, Decimal18Edges, ::testing::Values(
    // 1 + 2^-18 = 1.000003814697265625: its 19th digit is an exact 5.
    EdgeCase{"TieKeptEven", Ratio((1 << 18) + 1, 1 << 18), "100000381469726562e1"},
    EdgeCase{"TieRaisedToEven", Ratio((1 << 18) + 3, 1 << 18), "100001144409179688e1"},
    EdgeCase{"TieAtTwentyDigits", Int(1000000000000000005), "100000000000000000e19"},
    EdgeCase{"TieAtTwentyDigitsUp", Int(1000000000000000015), "100000000000000002e19"},
    // 0.5 + 2^-19 = 0.5000019073486328125 takes the general path.
    EdgeCase{"GeneralTieKeptEven", Ratio((1 << 18) + 1, 1 << 19), "500001907348632812e0"},
    EdgeCase{"GeneralTieRaised", Ratio((1 << 18) + 3, 1 << 19), "500005722045898438e0"},
    EdgeCase{"CarryIntoNewDigit", Ratio(1999999999999999999, 2), "100000000000000000e19"},
    EdgeCase{"LargestBelow2To64", Extended::FromBits(false, Extended::Bias + 63, ~std::uint64_t{0}), "184467440737095516e20"},
    EdgeCase{"TwoTo64", Extended::FromBits(false, Extended::Bias + 64, IntegerBit), "184467440737095516e20"},
    EdgeCase{"One", Int(1), "100000000000000000e1"},
    EdgeCase{"Largest", Extended::Largest(), "118973149535723177e4933"},
    EdgeCase{"SmallestNormal", Extended::SmallestNormal(), "336210314311209351e-4931"},
    EdgeCase{"SmallestSubnormal", Extended::SmallestSubnormal(), "364519953188247460e-4950"},
    EdgeCase{"Negative", Ratio(-25, 2), "125000000000000000e2"}),
    [](const auto& info) { return std::string(info.param.name); });

// Around each point where the rate text changes, the decision follows the
// value's 18-digit form: on or above the halfway point it rounds up, below it
// down. Steps of a few ulps either side of the halfway point itself and of the
// point half a unit of the 18th digit below it, where the 18-digit form flips.
// (The 18-digit forms themselves are checked against printf above.)
struct BoundaryCase {
    std::int64_t halfwayNumerator;  // the halfway point as a quotient
    std::int64_t halfwayDenominator;
    int precision;
    int decimals;
    const char* below;
    const char* atOrAbove;
};

// The neighbours of a positive normal value.
Extended NextUp(Extended x)
{
    const std::uint64_t s = x.Significand() + 1;
    return s == 0 ? Extended::FromBits(false, x.BiasedExponent() + 1, IntegerBit)
                  : Extended::FromBits(false, x.BiasedExponent(), s);
}
Extended NextDown(Extended x)
{
    return x.Significand() == IntegerBit ? Extended::FromBits(false, x.BiasedExponent() - 1, ~std::uint64_t{0})
                                         : Extended::FromBits(false, x.BiasedExponent(), x.Significand() - 1);
}

class RoundingBoundaries : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(RoundingBoundaries, FollowTheEighteenDigitForm)
{
    const BoundaryCase& c = GetParam();
    const Extended halfway = Ratio(c.halfwayNumerator, c.halfwayDenominator);
    const Decimal18 halfwayForm = ToDecimal18(halfway);
    const std::string halfwayDigits = Digits(halfwayForm);
    // Half a unit of the 18th digit below the halfway point: 5 / 10^(19-E),
    // for the table's 0 <= E <= 18.
    std::int64_t power = 1;
    for (int i = halfwayForm.exponent; i < 18; ++i)
        power *= 10;
    const Extended halfUnit = Int(5) / (Int(10) * Int(power));
    const Extended flip = halfway - halfUnit;

    for (Extended centre : {halfway, flip}) {
        Extended value = centre;
        for (int i = 0; i < 4; ++i)
            value = NextDown(value);
        for (int step = -4; step <= 4; ++step, value = NextUp(value)) {
            const std::string digits = Digits(ToDecimal18(value));
            const bool onOrAbove = digits >= halfwayDigits;  // same exponent: digit order is text order
            SCOPED_TRACE(digits);
            EXPECT_EQ(FormatFixed(value, c.precision, c.decimals), onOrAbove ? c.atOrAbove : c.below);
            EXPECT_EQ(FormatFixed(-value, c.precision, c.decimals), std::string("-") + (onOrAbove ? c.atOrAbove : c.below));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RateText, RoundingBoundaries, ::testing::Values(
    BoundaryCase{15, 100, 3, 1, "0.1", "0.2"},
    BoundaryCase{95, 100, 3, 1, "0.9", "1.0"},
    BoundaryCase{995, 100, 3, 1, "9.9", "10.0"},
    BoundaryCase{1235, 100, 3, 1, "12.3", "12.4"},
    BoundaryCase{3335, 100, 3, 1, "33.3", "33.4"},
    BoundaryCase{9995, 100, 3, 1, "99.9", "100.0"},
    BoundaryCase{1255, 10, 3, 1, "125.0", "126.0"},
    BoundaryCase{9995, 10, 3, 1, "999.0", "1E3"},
    BoundaryCase{1235, 1, 3, 1, "1.23E3", "1.24E3"},
    BoundaryCase{7995, 1, 3, 1, "7.99E3", "8E3"},
    BoundaryCase{9995, 1, 3, 1, "9.99E3", "1E4"},
    BoundaryCase{12350000, 1, 3, 1, "1.23E7", "1.24E7"}));

}  // namespace
