// Where the meter computes a move's numbers on the x87 unit, the portable
// type must give the same bits: on the documented moves and on random ones.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <random>

#include "exact_values.h"
#include "move_arithmetic.h"

namespace {

#ifdef MOUSE_RATE_NATIVE_EXTENDED

void ExpectSameNumbers(std::int64_t ticks, std::int64_t frequency, float averageMs)
{
    const MoveNumbers portable = PortableMoveNumbers(ticks, frequency, averageMs);
    const MoveNumbers native = NativeMoveNumbers(ticks, frequency, averageMs);
    ASSERT_EQ(Bits(portable.intervalMs), Bits(native.intervalMs)) << ticks << " / " << frequency;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(portable.averageMs), std::bit_cast<std::uint32_t>(native.averageMs))
        << ticks << " / " << frequency << " from " << averageMs;
    ASSERT_EQ(Bits(portable.rate), Bits(native.rate)) << ticks << " / " << frequency << " from " << averageMs;
}

TEST(MoveNumbers, PortableAndNativeAgreeOnTheDocumentedMoves)
{
    for (std::int64_t ticks : {80'000, 1'500'000, 1'000'000, 999'900, 25'000, 35'000, 10'000'000})
        ExpectSameNumbers(ticks, 10'000'000, 30.0f);
}

// Counters from kHz to GHz, intervals from one tick to hours, averages over
// the whole range the meter keeps (and beyond, to reach the float's edges).
TEST(MoveNumbers, PortableAndNativeAgreeOnRandomMoves)
{
    const unsigned seed = 20261215;
    std::printf("random seed %u\n", seed);
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<std::int64_t> frequency(1'000, 4'000'000'000);
    std::uniform_real_distribution<float> average(0.0001f, 100.0f);
    for (int i = 0; i < 1'000'000; ++i) {
        const std::int64_t f = random() % 4 == 0 ? 10'000'000 : frequency(random);
        const auto ticks = static_cast<std::int64_t>(random() >> (random() % 64)) * (random() % 8 == 0 ? -1 : 1);
        const float a = random() % 16 == 0 ? std::bit_cast<float>(static_cast<std::uint32_t>(random() >> 33))
                                           : average(random);
        ExpectSameNumbers(ticks, f, a);
    }
}

#else

TEST(MoveNumbers, PortableAndNativeAgree)
{
    GTEST_SKIP() << "no x87 long double here: the meter computes with the portable type only";
}

#endif

}  // namespace
