// The 18-digit stage against an independent exact reference: glibc's printf
// in the C locale, which rounds "%.17Le" correctly, ties to even.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "readout_format.h"

namespace {

std::string Digits(const Decimal18& d)
{
    return std::to_string(d.digits) + "e" + std::to_string(d.exponent);
}

// "d.ddddddddddddddddde±X" from printf, reshaped to the digits and E of Decimal18.
std::string ReferenceDigits(long double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17Le", std::fabs(value));
    std::string digits(1, text[0]);
    digits.append(text + 2, 17);
    return digits + "e" + std::to_string(std::atoi(std::strchr(text, 'e') + 1) + 1);
}

long double FromBits(std::uint64_t significand, unsigned biasedExponent, bool negative)
{
    unsigned char raw[sizeof(long double)] = {};
    const std::uint16_t signAndExponent =
        static_cast<std::uint16_t>((negative ? 0x8000u : 0u) | (biasedExponent & 0x7FFFu));
    std::memcpy(raw, &significand, 8);
    std::memcpy(raw + 8, &signAndExponent, 2);
    long double value;
    std::memcpy(&value, raw, sizeof value);
    return value;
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
    std::uniform_int_distribution<unsigned> biasedExponent(0, 0x7FFE);
    for (int i = 0; i < 200000; ++i) {
        const unsigned e = biasedExponent(random);
        std::uint64_t significand = random();
        // Normal numbers carry the integer bit; exponent 0 holds the subnormals.
        significand = e == 0 ? significand & ~IntegerBit : significand | IntegerBit;
        const long double value = FromBits(significand, e, (i & 1) != 0);
        if (value == 0)
            continue;
        ASSERT_EQ(Digits(ToDecimal18(value)), ReferenceDigits(value)) << "bits " << e << ":" << significand;
    }
}

TEST_F(Decimal18Random, FastAndGeneralPathsAgreeWhereTheFastPathApplies)
{
    std::uniform_int_distribution<unsigned> binaryExponent(0, 63);
    for (int i = 0; i < 200000; ++i) {
        const long double value = FromBits(random() | IntegerBit, Bias + binaryExponent(random), false);
        Decimal18 fast;
        ASSERT_TRUE(ToDecimal18Fast(value, fast));
        ASSERT_EQ(Digits(fast), Digits(ToDecimal18General(value)));
        ASSERT_EQ(Digits(fast), ReferenceDigits(value));
    }
}

// The values the meter really produces: rates 1000 / AverageMs for every float
// in a spread of averages, and small integers, whose remainders are exact zeros.
TEST_F(Decimal18Random, FastPathIsExactOnRatesAndIntegers)
{
    std::uniform_real_distribution<float> averageMs(0.0001f, 100.0f);
    for (int i = 0; i < 100000; ++i) {
        const long double rate = 1000.0L / static_cast<long double>(averageMs(random));
        Decimal18 fast;
        ASSERT_TRUE(ToDecimal18Fast(rate, fast));
        ASSERT_EQ(Digits(fast), ReferenceDigits(rate));
    }
    for (std::uint64_t n = 1; n < 100000; ++n) {
        Decimal18 fast;
        ASSERT_TRUE(ToDecimal18Fast(static_cast<long double>(n), fast));
        ASSERT_EQ(Digits(fast), ReferenceDigits(static_cast<long double>(n)));
    }
}

struct EdgeCase {
    const char* name;
    long double value;
    const char* digits;  // digits and E as Decimal18 holds them
};

class Decimal18Edges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(Decimal18Edges, RoundsTiesToEvenAndCarriesIntoANewDigit)
{
    EXPECT_EQ(Digits(ToDecimal18(GetParam().value)), GetParam().digits);
}

INSTANTIATE_TEST_SUITE_P(Exact, Decimal18Edges, ::testing::Values(
    // 1 + 2^-18 = 1.000003814697265625: its 19th digit is an exact 5.
    EdgeCase{"TieKeptEven", 1.0L + 0x1p-18L, "100000381469726562e1"},
    EdgeCase{"TieRaisedToEven", 1.0L + 3 * 0x1p-18L, "100001144409179688e1"},
    EdgeCase{"TieAtTwentyDigits", 1000000000000000005.0L, "100000000000000000e19"},
    EdgeCase{"TieAtTwentyDigitsUp", 1000000000000000015.0L, "100000000000000002e19"},
    // 0.5 + 2^-19 = 0.5000019073486328125 takes the general path.
    EdgeCase{"GeneralTieKeptEven", 0.5L + 0x1p-19L, "500001907348632812e0"},
    EdgeCase{"GeneralTieRaised", 0.5L + 3 * 0x1p-19L, "500005722045898438e0"},
    EdgeCase{"CarryIntoNewDigit", 999999999999999999.5L, "100000000000000000e19"},
    EdgeCase{"LargestBelow2To64", 0x1p64L - 1, "184467440737095516e20"},
    EdgeCase{"TwoTo64", 0x1p64L, "184467440737095516e20"},
    EdgeCase{"One", 1.0L, "100000000000000000e1"},
    EdgeCase{"Largest", std::numeric_limits<long double>::max(), "118973149535723177e4933"},
    EdgeCase{"SmallestNormal", std::numeric_limits<long double>::min(), "336210314311209351e-4931"},
    EdgeCase{"SmallestSubnormal", std::numeric_limits<long double>::denorm_min(), "364519953188247460e-4950"},
    EdgeCase{"Negative", -12.5L, "125000000000000000e2"}),
    [](const auto& info) { return std::string(info.param.name); });

// Around each point where the rate text changes, the decision follows the
// value's 18-digit form: on or above the halfway point it rounds up, below it
// down. Steps of a few ulps either side of the halfway point itself and of the
// point half a unit of the 18th digit below it, where the 18-digit form flips.
struct BoundaryCase {
    const char* halfway;  // decimal text of the halfway point
    int precision;
    int decimals;
    const char* below;
    const char* atOrAbove;
};

class RoundingBoundaries : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(RoundingBoundaries, FollowTheEighteenDigitForm)
{
    const BoundaryCase& c = GetParam();
    const long double halfway = std::strtold(c.halfway, nullptr);
    const std::string halfwayDigits = ReferenceDigits(halfway);
    // Half a unit of the 18th digit below the halfway point.
    const int exponent = std::atoi(halfwayDigits.c_str() + halfwayDigits.find('e') + 1);
    const long double flip = halfway - 0.5L * std::pow(10.0L, exponent - 18);

    for (long double centre : {halfway, flip}) {
        long double value = centre;
        for (int i = 0; i < 4; ++i)
            value = std::nextafter(value, -HUGE_VALL);
        for (int step = -4; step <= 4; ++step, value = std::nextafter(value, HUGE_VALL)) {
            const std::string digits = ReferenceDigits(value);
            const bool onOrAbove = digits >= halfwayDigits;  // same exponent: digit order is text order
            SCOPED_TRACE(digits);
            EXPECT_EQ(FormatFixed(value, c.precision, c.decimals), onOrAbove ? c.atOrAbove : c.below);
            EXPECT_EQ(FormatFixed(-value, c.precision, c.decimals), std::string("-") + (onOrAbove ? c.atOrAbove : c.below));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RateText, RoundingBoundaries, ::testing::Values(
    BoundaryCase{"0.15", 3, 1, "0.1", "0.2"},
    BoundaryCase{"0.95", 3, 1, "0.9", "1.0"},
    BoundaryCase{"9.95", 3, 1, "9.9", "10.0"},
    BoundaryCase{"12.35", 3, 1, "12.3", "12.4"},
    BoundaryCase{"33.35", 3, 1, "33.3", "33.4"},
    BoundaryCase{"99.95", 3, 1, "99.9", "100.0"},
    BoundaryCase{"125.5", 3, 1, "125.0", "126.0"},
    BoundaryCase{"999.5", 3, 1, "999.0", "1E3"},
    BoundaryCase{"1235", 3, 1, "1.23E3", "1.24E3"},
    BoundaryCase{"7995", 3, 1, "7.99E3", "8E3"},
    BoundaryCase{"9995", 3, 1, "9.99E3", "1E4"},
    BoundaryCase{"12350000", 3, 1, "1.23E7", "1.24E7"}));

}  // namespace
