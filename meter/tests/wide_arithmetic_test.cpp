// The portable forms of the wide integer steps, held against known values and,
// where the compiler has them, against its 128-bit integer and builtins.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

#include "wide_arithmetic.h"

namespace {

constexpr std::uint64_t Max = std::numeric_limits<std::uint64_t>::max();

TEST(WideArithmetic, PortableFormsGiveTheKnownValues)
{
    // Being constexpr, these calls run at compile time, where undefined behaviour such as a shift
    // by 64 would stop the build. The square is (2^64 - 2) x 2^64 + 1, hence hi = Max - 1 and lo =
    // 1.
    constexpr wide::U128 square = wide::PortableMultiply(Max, Max);  // 2^128 - 2^65 + 1
    EXPECT_EQ(square.hi, Max - 1);
    EXPECT_EQ(square.lo, 1u);
    constexpr wide::QuotientRemainder third = wide::PortableDivide(1, 0, 3);  // 2^64 / 3
    EXPECT_EQ(third.quotient, 0x5555555555555555u);
    EXPECT_EQ(third.remainder, 1u);
    // hi = divisor - 1 is the largest hi the division accepts, and it gives the largest quotient:
    // Max x Max + (Max - 1) = 2^128 - 2^64 - 1.
    constexpr wide::QuotientRemainder top = wide::PortableDivide(Max - 1, Max, Max);  // (2^128 - 2^64 - 1) / (2^64 - 1)
    EXPECT_EQ(top.quotient, Max);
    EXPECT_EQ(top.remainder, Max - 1);

    std::int64_t difference = 0;
    // -1 - (2^63 - 1) is exactly -2^63, the lowest value that still fits; line by line, the cases
    // below step to either side of that limit.
    EXPECT_FALSE(wide::PortableSubtractOverflows(-1, std::numeric_limits<std::int64_t>::max(), difference));
    EXPECT_EQ(difference, std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(wide::PortableSubtractOverflows(std::numeric_limits<std::int64_t>::max(),
                                                std::numeric_limits<std::int64_t>::min(), difference));
    EXPECT_TRUE(wide::PortableSubtractOverflows(std::numeric_limits<std::int64_t>::min(), 1, difference));
    EXPECT_FALSE(wide::PortableSubtractOverflows(0, std::numeric_limits<std::int64_t>::max(), difference));
}

// Random operands with every width of divisor, so that each correction step
// of the division runs.
TEST(WideArithmetic, PortableFormsAgreeWithTheCompilersWideIntegers)
{
#ifndef MOUSE_RATE_HAVE_INT128
    GTEST_SKIP() << "this compiler has no 128-bit integer to compare with";
#else
    // A fixed seed repeats the same operands on every run, so a failure can be reproduced.
    const unsigned seed = 20261215;
    std::printf("random seed %u\n", seed);
    std::mt19937_64 random(seed);
    for (int i = 0; i < 1'000'000; ++i) {
        // The shift of 0 to 63 bits varies the operand's width; unshifted values would nearly all
        // have their top bits in use.
        const std::uint64_t a = random() >> (random() % 64);
        const std::uint64_t b = random() >> (random() % 64);
        __extension__ const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
        const wide::U128 p = wide::PortableMultiply(a, b);
        ASSERT_EQ(p.hi, static_cast<std::uint64_t>(product >> 64));
        ASSERT_EQ(p.lo, static_cast<std::uint64_t>(product));

        // Setting the low bit rules out zero, for which the normalising loop of PortableDivide
        // would find no top bit to stop at. Reducing a modulo the divisor then keeps hi < divisor,
        // so the quotient fits 64 bits.
        const std::uint64_t divisor = b | 1;
        const std::uint64_t hi = a % divisor;
        const std::uint64_t lo = random();
        __extension__ const unsigned __int128 n = (static_cast<unsigned __int128>(hi) << 64) | lo;
        const wide::QuotientRemainder portable = wide::PortableDivide(hi, lo, divisor);
        ASSERT_EQ(portable.quotient, static_cast<std::uint64_t>(n / divisor)) << hi << ":" << lo << " / " << divisor;
        ASSERT_EQ(portable.remainder, static_cast<std::uint64_t>(n % divisor));
        // On x86-64 this is the divq instruction, which traps if the quotient does not fit, so it
        // depends on the same hi < divisor.
        const wide::QuotientRemainder used = wide::Divide(hi, lo, divisor);
        ASSERT_EQ(used.quotient, portable.quotient);
        ASSERT_EQ(used.remainder, portable.remainder);

        // x covers the whole signed range, while y is negative only when its shift is 0 and its
        // top bit is set.
        const auto x = static_cast<std::int64_t>(random()), y = static_cast<std::int64_t>(random() >> (random() % 64));
        std::int64_t builtinDifference = 0, portableDifference = 0;
        ASSERT_EQ(__builtin_sub_overflow(x, y, &builtinDifference),
                  wide::PortableSubtractOverflows(x, y, portableDifference));
        // The values must agree after an overflow too: both forms then store the difference
        // wrapped modulo 2^64.
        ASSERT_EQ(builtinDifference, portableDifference);
    }
#endif
}

}  // namespace
