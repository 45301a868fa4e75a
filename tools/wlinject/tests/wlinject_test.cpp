// The pure parts of wlinject: the command line, and the walk that gives every
// motion of a run, across reports, a new position.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "wlinject.h"

namespace {

struct CommandLineCase {
    const char* name;
    std::vector<const char*> arguments;  // after the program name
    bool valid;
};

void PrintTo(const CommandLineCase& c, std::ostream* out)
{
    *out << c.name;
}

std::optional<std::string> Parse(const std::vector<const char*>& arguments, wlinject::MoveRun& run)
{
    std::vector<const char*> argv{"wlinject"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return wlinject::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), run);
}

class CommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, AcceptsOnlyCompleteWellFormedRuns)
{
    wlinject::MoveRun run;
    EXPECT_EQ(!Parse(GetParam().arguments, run).has_value(), GetParam().valid);
}

#define AREA "--x", "10", "--y", "20", "--width", "30", "--height", "40"
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    testing::Values(
        CommandLineCase{"complete", {"--rate", "8000", "--count", "5", AREA}, true},
        CommandLineCase{"four_per_frame", {"--rate", "1000", "--count", "5", AREA, "--per-frame", "4"}, true},
        CommandLineCase{"no_motion_per_frame", {"--rate", "1000", "--count", "5", AREA, "--per-frame", "0"}, false},
        CommandLineCase{"missing_count", {"--rate", "8000", AREA}, false},
        CommandLineCase{"zero_rate", {"--rate", "0", "--count", "5", AREA}, false},
        CommandLineCase{"trailing_junk", {"--rate", "10x", "--count", "5", AREA}, false},
        CommandLineCase{"unknown_option", {"--rate", "10", "--count", "5", AREA, "--button", "left"}, false},
        CommandLineCase{"value_missing", {"--rate", "10", "--count", "5", AREA, "--per-frame"}, false},
        CommandLineCase{"one_pixel_area", {"--rate", "10", "--count", "5", "--x", "0", "--y", "0",
                                           "--width", "1", "--height", "1"}, false}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });
#undef AREA

TEST(CommandLine, ReadsEveryValue)
{
    wlinject::MoveRun run;
    ASSERT_FALSE(Parse({"--rate", "125", "--count", "7", "--x", "-5", "--y", "6", "--width", "8",
                        "--height", "9", "--per-frame", "4"},
                       run)
                     .has_value());
    EXPECT_DOUBLE_EQ(run.rateHz, 125.0);
    EXPECT_EQ(run.frames, 7);
    EXPECT_EQ(run.motionsPerFrame, 4);
    EXPECT_EQ(run.area.x, -5);
    EXPECT_EQ(run.area.y, 6);
    EXPECT_EQ(run.area.width, 8);
    EXPECT_EQ(run.area.height, 9);
}

// A compositor sends no motion for a move to where the pointer already is.
class Walk : public testing::TestWithParam<wlinject::ScreenRect> {};

TEST_P(Walk, EveryStepMovesAndStaysInside)
{
    const wlinject::ScreenRect area = GetParam();
    int previousX = 0, previousY = 0;
    wlinject::WalkPosition(area, 0, previousX, previousY);
    for (long i = 1; i < 3L * area.width * area.height + 5; ++i) {
        int x = 0, y = 0;
        wlinject::WalkPosition(area, i, x, y);
        ASSERT_NE(std::pair(x, y), std::pair(previousX, previousY)) << "step " << i;
        ASSERT_GE(x, area.x);
        ASSERT_LT(x, area.x + area.width);
        ASSERT_GE(y, area.y);
        ASSERT_LT(y, area.y + area.height);
        previousX = x;
        previousY = y;
    }
}

INSTANTIATE_TEST_SUITE_P(Areas, Walk,
                         testing::Values(wlinject::ScreenRect{8, 256, 340, 56},
                                         wlinject::ScreenRect{0, 0, 2, 1},
                                         wlinject::ScreenRect{5, 5, 1, 7}));

}  // namespace
