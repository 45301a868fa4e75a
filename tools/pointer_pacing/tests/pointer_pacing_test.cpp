// What both injectors share: the deadline clock, the walk of positions and the
// common options of their command lines. Each injector's own options are
// tested beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "command_line_case.h"
#include "deadline_clock.h"
#include "paced_command_line.h"
#include "paced_run.h"
#include "screen_walk.h"

namespace pointer_pacing {
// Readable test names in CTest instead of byte dumps.
void PrintTo(const ScreenRect& r, std::ostream* out)
{
    *out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}
}  // namespace pointer_pacing

namespace {

using pointer_pacing::ScreenRect;
using pointer_pacing_test::CommandLineCase;

using pointer_pacing_test::Paced;

using pointer_pacing::PacedRun;

// The braces build a PacedFields of references, so the parser writes directly into `run`.
std::optional<std::string> ParsePaced(int argc, const char* const* argv, PacedRun& run,
                                      const pointer_pacing::OwnOption& own)
{
    return pointer_pacing::ParsePacedCommandLine(argc, argv, {run.rateHz, run.count, run.area}, own);
}

// The shared options alone, as an injector with none of its own reads them.
std::optional<std::string> ParseSharedOnly(int argc, const char* const* argv, PacedRun& run)
{
    return ParsePaced(argc, argv, run, {});
}

// For tests that bring their own handler: a lambda with captures cannot be the function pointer
// that the fixture takes as a template argument.
std::optional<std::string> Parse(const std::vector<const char*>& arguments, PacedRun& run,
                                 const pointer_pacing::OwnOption& own)
{
    const std::vector<const char*> argv = pointer_pacing_test::Argv("inject", arguments);
    return ParsePaced(static_cast<int>(argv.size()), argv.data(), run, own);
}

class PacedCommandLine
    : public pointer_pacing_test::InjectorCommandLine<PacedRun, ParseSharedOnly>
{
};

TEST_P(PacedCommandLine, AcceptsOnlyCompleteWellFormedRuns)
{
    ExpectVerdict();
}

// Each refused row spoils one thing. "10x" fails because the number ends before the text does, and
// the one-pixel area has good sides but fails the check on the whole area after the last pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, PacedCommandLine,
    testing::Values(
        CommandLineCase{"complete", Paced("8000", "5"), true},
        CommandLineCase{"fractional_rate", Paced("62.5", "5"), true},
        CommandLineCase{"missing_count", Paced("8000", nullptr), false},
        CommandLineCase{"zero_rate", Paced("0", "5"), false},
        CommandLineCase{"negative_count", Paced("10", "-1"), false},
        CommandLineCase{"trailing_junk", Paced("10x", "5"), false},
        CommandLineCase{"unknown_option", Paced("10", "5", {"--speed", "1"}), false},
        CommandLineCase{"one_pixel_area", {"--rate", "10", "--count", "5", "--x", "0", "--y", "0",
                                           "--width", "1", "--height", "1"}, false}),
    pointer_pacing_test::CaseName);

// An injector's own options reach it with their values, and its verdict on a
// value is the command line's.
TEST(PacedCommandLine, HandsOtherOptionsToTheInjector)
{
    // Filled by all three parses below, so the final comparison covers them together and in order.
    std::vector<std::pair<std::string, std::string>> handed;
    const pointer_pacing::OwnOption own = [&handed](std::string_view option,
                                                    std::string_view value) -> std::optional<bool> {
        // An empty optional disowns the option before it is recorded, and the parser then reports
        // it as unknown.
        if (option != "--mine")
            return std::nullopt;
        handed.emplace_back(option, value);
        return value == "good";
    };
    PacedRun run;
    // The injector's option sits between shared ones, which shows that the order of pairs does not
    // matter.
    EXPECT_FALSE(Parse({"--rate", "1", "--count", "1", "--mine", "good", "--x", "0", "--y", "0",
                        "--width", "2", "--height", "1"},
                       run, own)
                     .has_value());
    // These two lines also lack required options, but the parser stops at the first bad pair,
    // before it looks for missing ones.
    EXPECT_EQ(Parse({"--rate", "1", "--mine", "bad"}, run, own), "bad value for --mine: bad");
    EXPECT_EQ(Parse({"--other", "1"}, run, own), "unknown option --other");
    const std::vector<std::pair<std::string, std::string>> expected{{"--mine", "good"},
                                                                    {"--mine", "bad"}};
    EXPECT_EQ(handed, expected);
}

class Walk : public testing::TestWithParam<ScreenRect> {};

TEST_P(Walk, EveryStepMovesAndStaysInside)
{
    const ScreenRect area = GetParam();
    int previousX = 0, previousY = 0;
    // Step 0 is the position that step 1 is compared with, so the loop starts at 1.
    pointer_pacing::WalkPosition(area, 0, previousX, previousY);
    // Past the whole area three times over, and never fewer than 5000 steps.
    const long steps = std::max(5000L, 3L * area.width * area.height + 5);
    // For 300 x 200 this makes 180,005 steps, enough to cross the wrap from the last pixel back to
    // the first several times; a 3 x 3 area gets the floor of 5000.
    for (long i = 1; i < steps; ++i) {
        int x = 0, y = 0;
        pointer_pacing::WalkPosition(area, i, x, y);
        // ASSERT rather than EXPECT, so a broken walk stops at its first bad step instead of
        // reporting thousands.
        ASSERT_NE(std::pair(x, y), std::pair(previousX, previousY)) << "step " << i;
        ASSERT_GE(x, area.x);
        ASSERT_LT(x, area.x + area.width);
        ASSERT_GE(y, area.y);
        ASSERT_LT(y, area.y + area.height);
        previousX = x;
        previousY = y;
    }
}

// The narrow areas are where a step could most easily stand still: in one column x never changes,
// so y must move each time, and in the 2 x 1 row at (5, 7) the walk alternates between x = 5 and x
// = 6.
INSTANTIATE_TEST_SUITE_P(Areas, Walk,
                         testing::Values(ScreenRect{0, 0, 300, 200},
                                         ScreenRect{8, 256, 340, 56},
                                         ScreenRect{100, 50, 3, 3},
                                         ScreenRect{5, 7, 1, 2},   // one column
                                         ScreenRect{5, 5, 1, 7},   // one column
                                         ScreenRect{5, 7, 2, 1},   // one row
                                         ScreenRect{0, 0, 2, 1})); // one row

// Both sides of the product are checked: -1 by -2 pixels is no area.
TEST(Walk, NeedsTwoPixels)
{
    EXPECT_TRUE(pointer_pacing::HoldsTwoPixels({0, 0, 2, 1}));
    EXPECT_TRUE(pointer_pacing::HoldsTwoPixels({5, 7, 1, 2}));
    EXPECT_FALSE(pointer_pacing::HoldsTwoPixels({0, 0, 1, 1}));
    EXPECT_FALSE(pointer_pacing::HoldsTwoPixels({0, 0, 0, 5}));
    EXPECT_FALSE(pointer_pacing::HoldsTwoPixels({0, 0, -1, -2}));
}

// Position 0 of this area is (10, 20). Only a pointer already there shifts the start to step 1,
// which is (11, 20); a pointer at (11, 20), or at no known place, leaves it at 0.
TEST(Walk, FirstStepNeverStaysWhereThePointerIs)
{
    const pointer_pacing::ScreenRect area{10, 20, 30, 40};
    EXPECT_EQ(pointer_pacing::FirstStep(area, std::nullopt), 0);
    EXPECT_EQ(pointer_pacing::FirstStep(area, std::pair(11, 20)), 0);
    EXPECT_EQ(pointer_pacing::FirstStep(area, std::pair(10, 20)), 1);
}

// Rows are three wide, so step 2 is the end of the first row, (2, 0), and steps 3 to 5 fill the
// second. At 1e6 motions per second the ticks are 1 microsecond apart, which keeps the test short.
TEST(Walk, AtRateVisitsTheWalkFromTheFirstStep)
{
    const pointer_pacing::ScreenRect area{0, 0, 3, 2};
    std::vector<std::pair<int, int>> visited;
    pointer_pacing::WalkAtRate(1e6, 4, area, 2, [&](int x, int y) { visited.emplace_back(x, y); });
    const std::vector<std::pair<int, int>> expected{{2, 0}, {0, 1}, {1, 1}, {2, 1}};
    EXPECT_EQ(visited, expected);
}

// A run every injector would refuse: no motion goes out and sync is not called.
TEST(PacedRun, RefusesBadRatesAndAreasBeforeAnyMotion)
{
    const pointer_pacing::ScreenRect good{0, 0, 2, 1};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Four bad rates with a good area, then a good rate with a one-pixel area, so each check is
    // reached on its own.
    const std::vector<std::pair<double, pointer_pacing::ScreenRect>> refused{
        {0.0, good}, {-5.0, good}, {nan, good}, {inf, good}, {1000.0, {0, 0, 1, 1}}};
    for (const auto& [rate, area] : refused) {
        // Motion and sync share the counter, so zero afterwards shows that neither ran.
        long calls = 0;
        EXPECT_THROW(pointer_pacing::PacedWalk(
                         rate, 3, area, std::nullopt, [&](int, int) { ++calls; }, [&] { ++calls; }),
                     std::invalid_argument)
            << "rate " << rate << ", area " << area.width << "x" << area.height;
        EXPECT_EQ(calls, 0);
    }
}

// The walk starts off the pointer's position, and sync follows the last motion.
TEST(PacedRun, WalksFromOffThePointerThenSyncs)
{
    const pointer_pacing::ScreenRect area{0, 0, 3, 2};
    std::vector<std::pair<int, int>> events;  // (-1, -1) for the sync
    // The pointer is said to be at (0, 0), which is step 0, so the three motions are steps 1 to 3
    // and the third wraps to the second row.
    const pointer_pacing::RunResult result = pointer_pacing::PacedWalk(
        1e6, 3, area, std::pair(0, 0), [&](int x, int y) { events.emplace_back(x, y); },
        [&] { events.emplace_back(-1, -1); });
    const std::vector<std::pair<int, int>> expected{{1, 0}, {2, 0}, {0, 1}, {-1, -1}};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(result.motions, 3);
    // One report per motion, so both counts are the requested 3.
    EXPECT_EQ(result.frames, 3);
    EXPECT_GE(result.seconds, 0.0);
}

TEST(DeadlineClock, AddNanosCarriesIntoSeconds)
{
    // The nanoseconds add up to 3,000,000,001, which carries 3 whole seconds and leaves 1 ns: 3 +
    // 3 = 6 seconds.
    const timespec t = pointer_pacing::AddNanos({3, 999'999'999}, 2'000'000'002);
    EXPECT_EQ(t.tv_sec, 6);
    EXPECT_EQ(t.tv_nsec, 1);
    // Here the nanosecond difference is negative: 3 s less 999,999,998 ns.
    EXPECT_DOUBLE_EQ(pointer_pacing::SecondsBetween({3, 999'999'999}, t), 2.000000002);
}

// Ticks are counted from the start, so the tenth at 1 kHz is 10 ms in.
TEST(DeadlineClock, PacerTicksFromItsStart)
{
    const pointer_pacing::Pacer pacer(1000.0);
    pacer.SleepUntilTick(10);
    // Only a lower bound: the sleep cannot end early, but a busy machine may wake the test late by
    // any amount.
    EXPECT_GE(pacer.SecondsSinceStart(), 0.010);
}

}  // namespace
