// The extended type's operations on cases with a known answer: ties, carries,
// the subnormal and overflow edges, the invalid operations. The answers are
// the x87 unit's; rows marked "found" are faults the hardware comparison
// caught in an earlier form of the code.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <string>

#include "exact_values.h"
#include "extended.h"

namespace {

// Runs Extended's arithmetic, float conversion, integer rounding and comparisons on fixed operands
// and checks each answer against a constant. Arithmetic and float cases are tables: a struct row
// feeds a parameterized test, and a lambda at the end of the table turns the row's name into the
// test's name. Their results are compared as bits, so a wrong sign of zero or a different NaN
// fails. Integral and comparison cases are plain tests, and no state passes between tests.
constexpr int Bias = Extended::Bias;
// The significand's top bit is stored, not implied: 1.0 is this bit with exponent Bias.
constexpr std::uint64_t IntegerBit = Extended::IntegerBit;
// The largest significand: one more unit in the last place carries out of the 64 bits and raises
// the exponent.
constexpr std::uint64_t AllOnes = ~std::uint64_t{0};

// 2^power.
Extended Pow2(int power)
{
    // Bias + power goes in unchecked, so power must stay within -16382..16383 to give a normal
    // number; Pow2(-64) has biased exponent 3fbf.
    return Extended::FromBits(false, Bias + power, IntegerBit);
}

struct OperationCase {
    // gtest takes this as part of the test name, so it must be unique in the table and use
    // letters, digits or underscores.
    const char* name;
    // A character other than '+', '-' and '*' runs as a division.
    char op;
    Extended a;
    Extended b;
    const char* result;  // as Bits() writes it
};

class ExtendedArithmetic : public ::testing::TestWithParam<OperationCase> {};

TEST_P(ExtendedArithmetic, RoundsToNearestEvenAcrossTheWholeRange)
{
    const OperationCase& c = GetParam();
    Extended result;
    switch (c.op) {
    case '+': result = c.a + c.b; break;
    case '-': result = c.a - c.b; break;
    case '*': result = c.a * c.b; break;
    default: result = c.a / c.b; break;
    }
    // Comparing text tells -0 from +0 and lets a NaN match; with == the zeros would be equal and a
    // NaN would differ from itself.
    EXPECT_EQ(Bits(result), c.result);
}

// 1 + 2^-64 lies halfway between significands ...0 and ...1 and goes to the even ...0; starting
// from ...1 the same addend goes up to ...2. ProductTieWithBitsBelowIt gives 2^61 + 1/2 + 2^-65 in
// units of the smallest subnormal: the last term must survive as a sticky bit, or the tie would
// drop to the even 2^61 instead of rising to 2^61 + 1. Invalid operations expect the NaN with its
// sign set.
INSTANTIATE_TEST_SUITE_P(Table, ExtendedArithmetic, ::testing::Values(
    OperationCase{"TieKeptEven", '+', Int(1), Pow2(-64), "+3fff:8000000000000000"},
    OperationCase{"TieRaisedToEven", '+', Int(1) + Pow2(-63), Pow2(-64), "+3fff:8000000000000002"},
    OperationCase{"CarryOutOfTheSignificand", '+', Extended::FromBits(false, Bias + 63, AllOnes), Int(1), "+403f:8000000000000000"},
    OperationCase{"CarryThenTie", '+', Extended::FromBits(false, Bias + 63, AllOnes), Ratio(1, 2), "+403f:8000000000000000"},
    OperationCase{"CancellationIsExact", '-', Int(1) + Pow2(-63), Int(1), "+3fc0:8000000000000000"},
    OperationCase{"XMinusXIsPlusZero", '-', Int(-5), Int(-5), "+0000:0000000000000000"},
    OperationCase{"NegativeZerosAdd", '+', -Int(0), -Int(0), "-0000:0000000000000000"},
    OperationCase{"InfinitiesOfOppositeSigns", '+', Extended::Infinity(), Extended::Infinity(true), "-7fff:c000000000000000"},
    OperationCase{"SubnormalDifference", '-', Extended::SmallestNormal(), Extended::SmallestSubnormal(), "+0000:7fffffffffffffff"},
    OperationCase{"SumOverflows", '+', Extended::Largest(), Extended::Largest(), "+7fff:8000000000000000"},
    OperationCase{"TieAtTheLargestOverflows", '+', Extended::Largest(), Pow2(16383 - 64), "+7fff:8000000000000000"},
    OperationCase{"ProductTieWithBitsBelowIt", '*', Extended::FromBits(false, 1, IntegerBit | 1),
                  Extended::FromBits(false, Bias - 2, IntegerBit | 1), "+0000:2000000000000001"},  // found
    OperationCase{"SubnormalRoundsUpToTheSmallestNormal", '*', Extended::FromBits(false, 1, AllOnes), Ratio(1, 2),
                  "+0001:8000000000000000"},  // found
    OperationCase{"HalfTheSmallestSubnormalTiesToZero", '*', Extended::SmallestSubnormal(), Ratio(1, 2), "+0000:0000000000000000"},
    OperationCase{"ThreeQuartersOfTheSmallestSubnormal", '*', Extended::SmallestSubnormal(), Ratio(3, 4), "+0000:0000000000000001"},
    OperationCase{"ProductOverflows", '*', Extended::Largest(), Int(-2), "-7fff:8000000000000000"},
    OperationCase{"ZeroTimesInfinity", '*', Int(0), Extended::Infinity(), "-7fff:c000000000000000"},
    OperationCase{"OneThird", '/', Int(1), Int(3), "+3ffd:aaaaaaaaaaaaaaab"},
    OperationCase{"DivisionByZero", '/', Int(1), -Int(0), "-7fff:8000000000000000"},
    OperationCase{"ZeroOverZero", '/', Int(0), Int(0), "-7fff:c000000000000000"},
    OperationCase{"QuotientIntoTheSubnormals", '/', Extended::SmallestNormal(), Pow2(63), "+0000:0000000000000001"},
    OperationCase{"QuotientTiesToZero", '/', Extended::SmallestNormal(), Pow2(64), "+0000:0000000000000000"},
    OperationCase{"QuotientRoundsUpToTheSmallestNormal", '/', Extended::FromBits(true, Bias, AllOnes), Pow2(16383),
                  "-0001:8000000000000000"},  // found
    OperationCase{"HugeQuotientOverflows", '/', Extended::Largest(), Ratio(1, 2), "+7fff:8000000000000000"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FloatCase {
    const char* name;
    Extended value;
    // The expected result in one test and the input of the other, so each row is run twice.
    std::uint32_t floatBits;
    friend std::ostream& operator<<(std::ostream& os, const FloatCase& c) { return os << c.name; }
};

class ExtendedToFloat : public ::testing::TestWithParam<FloatCase> {};

TEST_P(ExtendedToFloat, RoundsToNearestEvenWithSubnormalsAndOverflow)
{
    EXPECT_EQ(std::bit_cast<std::uint32_t>(GetParam().value.ToFloat()), GetParam().floatBits);
}

// Ignores the row's value: the float goes to Extended and back and must keep its 32 bits,
// including the sign of zero.
TEST_P(ExtendedToFloat, FromFloatIsExact)
{
    const float f = std::bit_cast<float>(GetParam().floatBits);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(Extended::FromFloat(f).ToFloat()), GetParam().floatBits);
}

// A normal float keeps the top 24 of the 64 significand bits, so a tie has exactly 8000000000 in
// the low 40. From ffffff that tie carries to 2^128, which is infinity; one bit less stays at the
// largest float. Below the normals the unit is 2^-149: 3 * 2^-150 is 1.5 units and ties to 2.
INSTANTIATE_TEST_SUITE_P(Table, ExtendedToFloat, ::testing::Values(
    FloatCase{"OneTenth", Ratio(1, 10), 0x3DCCCCCDu},
    FloatCase{"MinusOneAndAHalf", Ratio(-3, 2), 0xBFC00000u},
    FloatCase{"Largest", Extended::FromBits(false, Bias + 127, 0xFFFFFF0000000000u), 0x7F7FFFFFu},
    FloatCase{"JustBelowTheOverflowTie", Extended::FromBits(false, Bias + 127, 0xFFFFFF7FFFFFFFFFu), 0x7F7FFFFFu},
    FloatCase{"OverflowTieGoesToInfinity", Extended::FromBits(false, Bias + 127, 0xFFFFFF8000000000u), 0x7F800000u},
    FloatCase{"FarBeyondIsInfinity", -Extended::Largest(), 0xFF800000u},
    FloatCase{"SmallestSubnormal", Pow2(-149), 0x00000001u},
    FloatCase{"HalfTheSmallestSubnormalTiesToZero", Pow2(-150), 0x00000000u},
    FloatCase{"JustAboveHalfTheSmallestSubnormal", Extended::FromBits(false, Bias - 150, IntegerBit | 1), 0x00000001u},
    FloatCase{"SubnormalTieToEven", Int(3) * Pow2(-150), 0x00000002u},
    FloatCase{"LargestSubnormalRoundsUpToTheSmallestNormal", Extended::FromBits(false, Bias - 127, 0xFFFFFF0000000000u),
              0x00800000u},
    FloatCase{"FarBelowIsZero", -Extended::SmallestSubnormal(), 0x80000000u}),
    [](const auto& info) { return std::string(info.param.name); });

struct IntegralCase {
    Extended value;
    std::int64_t whole;
};

TEST(ExtendedIntegral, RoundsToNearestEvenAndConvertsInRange)
{
    const IntegralCase cases[] = {
        {Ratio(1, 2), 0}, {Ratio(3, 2), 2}, {Ratio(5, 2), 2}, {Ratio(-5, 2), -2}, {Ratio(-7, 2), -4},
        {Ratio(2, 3), 1}, {Extended::SmallestSubnormal(), 0}, {Int(INT64_MIN), INT64_MIN},
        {Int(INT64_MAX), INT64_MAX}, {Int(INT64_MAX) - Ratio(1, 2), INT64_MAX - 1},  // 2^63 - 1.5 is exact: a tie
    };
    for (const IntegralCase& c : cases) {
        SCOPED_TRACE(Bits(c.value));
        std::int64_t whole = 0;
        // Rounding comes first, so ToInt64 is handed a whole number here.
        EXPECT_TRUE(c.value.RoundToIntegral().ToInt64(whole));
        EXPECT_EQ(whole, c.whole);
    }
    std::int64_t whole = 0;
    // 2^63 is one more than INT64_MAX, the first positive value that must be refused.
    EXPECT_FALSE(Pow2(63).ToInt64(whole));
    EXPECT_FALSE(Extended::Infinity().ToInt64(whole));
    EXPECT_EQ(Bits(Ratio(-1, 4).RoundToIntegral()), "-0000:0000000000000000");  // keeps its sign
}

TEST(ExtendedCompare, OrdersLikeIeee)
{
    const Extended nan = Extended::DefaultNaN();
    EXPECT_TRUE(Int(0) == -Int(0));
    EXPECT_FALSE(Int(0) < -Int(0));
    EXPECT_TRUE(-Int(1) < Extended::SmallestSubnormal());
    EXPECT_TRUE(Extended::SmallestSubnormal() < Extended::SmallestNormal());
    EXPECT_TRUE(Int(-3) < Int(-2));
    EXPECT_TRUE(Extended::Largest() < Extended::Infinity());
    EXPECT_FALSE(nan == nan);
    EXPECT_FALSE(nan < Int(1));
    EXPECT_FALSE(Int(1) < nan);
    // A >= written as the negation of < would return true here, since nan < nan is false.
    EXPECT_FALSE(nan >= nan);
}

}  // namespace
