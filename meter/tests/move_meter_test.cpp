// The meter replayed on exact tick sequences through its counter seam.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "move_meter.h"
#include "readout_format.h"

namespace {

// A counter that the test winds by hand.
struct ReplayCounter {
    // At this rate 10'000 ticks are one millisecond.
    static inline std::int64_t frequency = 10'000'000;  // 10 MHz
    static inline std::int64_t reading = 0;
    static std::int64_t Frequency() { return frequency; }
    static std::int64_t Read() { return reading; }
};

// The meter keeps its state in globals, so each test starts from a rewound counter and a fresh
// StartMeter, and hands back the default counter and decimal mark.
class MoveMeterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReplayCounter::frequency = 10'000'000;
        ReplayCounter::reading = 1'000'000'000;
        // The counter goes in before StartMeter, which takes CounterFrequency from it.
        SetMeterCounter({&ReplayCounter::Frequency, &ReplayCounter::Read});
        StartMeter();
    }
    void TearDown() override
    {
        SetMeterCounter(SteadyClockCounter());
        DecimalMark = '.';
    }
    // One move, `ticks` after the previous one.
    static std::optional<MoveTexts> MoveAfter(std::int64_t ticks)
    {
        // The reading moves before RecordMove runs and stays moved if that throws, so a test that
        // expects an exception must set it again itself. Negative ticks wind the counter back.
        ReplayCounter::reading += ticks;
        return RecordMove();
    }
};

TEST_F(MoveMeterTest, StartMeterSetsTheStartingState)
{
    EXPECT_EQ(CounterFrequency, 10'000'000);
    EXPECT_EQ(AverageMs, 30.0f);
    EXPECT_TRUE(FirstMove);
}

TEST_F(MoveMeterTest, FirstMoveOnlySetsTheStartingPoint)
{
    EXPECT_FALSE(MoveAfter(0).has_value());
    EXPECT_FALSE(FirstMove);
    EXPECT_EQ(LastCount, 1'000'000'000);
    EXPECT_EQ(AverageMs, 30.0f);
}

struct SecondMoveCase {
    const char* name;
    std::int64_t ticks;  // at 10 MHz
    const char* interval;
    // Compared exactly, so this must be the very float the meter stores.
    float averageAfter;
    const char* rate;
};

// WithParamInterface adds the table rows to the existing fixture, so SetUp and TearDown still run
// around each row.
class SecondMove : public MoveMeterTest, public ::testing::WithParamInterface<SecondMoveCase> {};

TEST_P(SecondMove, YieldsBothTextsAndFoldsShortIntervalsIntoTheAverage)
{
    const SecondMoveCase& c = GetParam();
    ASSERT_FALSE(MoveAfter(0).has_value());
    const std::optional<MoveTexts> texts = MoveAfter(c.ticks);
    ASSERT_TRUE(texts.has_value());
    EXPECT_EQ(texts->interval, c.interval);
    EXPECT_EQ(texts->rate, c.rate);
    EXPECT_EQ(AverageMs, c.averageAfter);
    // The end of this interval has become the start of the next.
    EXPECT_EQ(LastCount, CurrentCount);
}

INSTANTIATE_TEST_SUITE_P(TenMegahertz, SecondMove, ::testing::Values(
    SecondMoveCase{"Ms8", 80'000, "8", 27.8f, "36.0"},
    SecondMoveCase{"Ms150", 1'500'000, "150", 30.0f, "33.3"},
    SecondMoveCase{"Ms100", 1'000'000, "100", 30.0f, "33.3"},
    SecondMoveCase{"Ms99_99", 999'900, "100", 36.999f, "27.0"},  // the unrounded interval counts
    SecondMoveCase{"Ms2_5", 25'000, "2", 27.25f, "36.7"},
    SecondMoveCase{"Ms3_5", 35'000, "4", 27.35f, "36.6"},
    SecondMoveCase{"OneSecond", 10'000'000, "1000", 30.0f, "33.3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MoveMeterTest, SteadyTenMillisecondsApproachesOneHundredPerSecond)
{
    MoveAfter(0);
    std::optional<MoveTexts> texts;
    // Each move leaves 0.9 of the distance to 10 ms, so after 300 moves the initial 20 ms gap is
    // far below the tolerance and float rounding is what remains.
    for (int i = 0; i < 300; ++i)
        texts = MoveAfter(100'000);
    EXPECT_EQ(texts->interval, "10");
    EXPECT_EQ(texts->rate, "100.0");
    EXPECT_NEAR(AverageMs, 10.0f, 1e-5f);
}

TEST_F(MoveMeterTest, SteadyOneMillisecondSwitchesToTheExponentFormAt999_5)
{
    MoveAfter(0);
    std::string previous;
    bool exponentForm = false;
    for (int i = 0; i < 400; ++i) {
        const std::optional<MoveTexts> texts = MoveAfter(10'000);
        ASSERT_EQ(texts->interval, "1");
        // Recomputed from the stored average to check at which rate the text changes form.
        const long double rate = 1000.0L / AverageMs;
        if (!exponentForm && texts->rate == "1E3") {
            exponentForm = true;
            // The text must step from 999.0 straight to 1E3, with no 1000.0 between.
            EXPECT_EQ(previous, "999.0");
            EXPECT_GE(rate, 999.5L);
        }
        if (exponentForm)
            ASSERT_EQ(texts->rate, "1E3") << "after " << i << " moves";
        else
            ASSERT_LT(rate, 999.5L);
        previous = texts->rate;
    }
    // Without this the loop would also pass if the switch did not happen; the average needs a
    // little over a hundred moves to get there.
    EXPECT_TRUE(exponentForm);
}

TEST_F(MoveMeterTest, LongIntervalsRefreshBothTextsFromTheUnchangedAverage)
{
    MoveAfter(0);
    MoveAfter(80'000);
    const float average = AverageMs;
    // Two seconds: the interval text changes, while the rate still comes from the 27.8 ms left by
    // the previous move.
    const std::optional<MoveTexts> texts = MoveAfter(20'000'000);
    ASSERT_TRUE(texts.has_value());
    EXPECT_EQ(texts->interval, "2000");
    EXPECT_EQ(texts->rate, "36.0");
    EXPECT_EQ(AverageMs, average);
}

TEST_F(MoveMeterTest, TextsUseTheDecimalMarkOfTheirMove)
{
    MoveAfter(0);
    DecimalMark = ',';
    EXPECT_EQ(MoveAfter(80'000)->rate, "36,0");
}

TEST_F(MoveMeterTest, TheDefaultCounterIsTheSteadyClockInNanoseconds)
{
    SetMeterCounter(SteadyClockCounter());
    // Started again because SetUp left the replay counter's frequency in the meter.
    StartMeter();
    EXPECT_EQ(CounterFrequency, 1'000'000'000);
    RecordMove();
    const std::int64_t first = LastCount;
    RecordMove();
    // Two quick readings may be equal, so the test asks for no more than a clock that does not run
    // back.
    EXPECT_GE(LastCount, first);
}

// Faults raise an exception with a message and leave the state as it was.
TEST_F(MoveMeterTest, NonPositiveFrequencyIsRefusedByStartMeter)
{
    for (std::int64_t frequency : {std::int64_t{0}, std::int64_t{-1}}) {
        ReplayCounter::frequency = frequency;
        EXPECT_THROW(StartMeter(), std::domain_error);
        // Still the value from SetUp: a refused frequency must not be stored.
        EXPECT_EQ(CounterFrequency, 10'000'000);
        EXPECT_EQ(AverageMs, 30.0f);
        EXPECT_TRUE(FirstMove);
    }
}

TEST_F(MoveMeterTest, MovesWithoutAFrequencyRaiseInsteadOfDividingByZero)
{
    CounterFrequency = 0;
    // A first move merely records its reading; clearing the flag makes this one compute an
    // interval.
    FirstMove = false;
    EXPECT_THROW(MoveAfter(100), std::domain_error);
}

TEST_F(MoveMeterTest, AnAverageThatWouldNotStayPositiveRaisesAndKeepsTheState)
{
    // Only a counter running backwards gets here: -270 ms brings 30 ms to exactly
    // zero, whose reciprocal would be a division by zero; -500 ms makes it negative.
    MoveAfter(0);
    const std::int64_t last = LastCount;
    for (std::int64_t ticks : {std::int64_t{-2'700'000}, std::int64_t{-5'000'000}}) {
        // Wound back so that both steps are measured from the same last good reading.
        ReplayCounter::reading = last;
        try {
            MoveAfter(ticks);
            ADD_FAILURE() << "no exception for " << ticks << " ticks";
        } catch (const std::domain_error& error) {
            EXPECT_NE(std::string(error.what()), "");
        }
        EXPECT_EQ(AverageMs, 30.0f);
        EXPECT_EQ(LastCount, last);
    }
    // The next real interval is measured as usual, from the last good reading.
    ReplayCounter::reading = LastCount;
    EXPECT_EQ(MoveAfter(80'000)->rate, "36.0");
}

TEST_F(MoveMeterTest, ACounterJumpBeyond64BitsRaisesAndKeepsTheState)
{
    ReplayCounter::reading = std::numeric_limits<std::int64_t>::min();
    RecordMove();
    ReplayCounter::reading = std::numeric_limits<std::int64_t>::max();
    // From the smallest to the largest reading is 2^64 - 1 ticks, which a signed 64-bit difference
    // cannot hold.
    EXPECT_THROW(RecordMove(), std::overflow_error);
    EXPECT_EQ(LastCount, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(AverageMs, 30.0f);
}

}  // namespace
