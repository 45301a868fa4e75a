// The pure parts of kwininject: its command line, which is the shared one
// and nothing more. The shared options and the walk are tested with
// pointer_pacing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "command_line_case.h"
#include "kwininject.h"

namespace {

using pointer_pacing_test::CommandLineCase;

std::optional<std::string> Parse(const std::vector<const char*>& arguments, kwininject::MoveRun& run)
{
    const std::vector<const char*> argv = pointer_pacing_test::Argv("kwininject", arguments);
    return kwininject::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), run);
}

class CommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, AcceptsOnlyCompleteWellFormedRuns)
{
    kwininject::MoveRun run;
    EXPECT_EQ(!Parse(GetParam().arguments, run).has_value(), GetParam().valid);
}

#define AREA "--x", "10", "--y", "20", "--width", "30", "--height", "40"
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    testing::Values(
        CommandLineCase{"shared_options_only", {"--rate", "8000", "--count", "5", AREA}, true},
        // Fake input has no frames to put several motions in.
        CommandLineCase{"motions_per_frame", {"--rate", "1000", "--count", "5", AREA, "--per-frame", "1"}, false},
        CommandLineCase{"count_missing", {"--rate", "1000", AREA}, false}),
    pointer_pacing_test::CaseName);
#undef AREA

// A line of --stdin holds the same options as the command line, between any
// white space.
struct LineCase {
    const char* name;
    std::string line;
    bool valid;
};

void PrintTo(const LineCase& c, std::ostream* out)
{
    *out << c.name;
}

class RunLine : public testing::TestWithParam<LineCase> {};

TEST_P(RunLine, AcceptsWhatTheCommandLineAccepts)
{
    kwininject::MoveRun run;
    EXPECT_EQ(!kwininject::ParseRunLine(GetParam().line, run).has_value(), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunLine,
    testing::Values(
        LineCase{"one_space_each", "--rate 1000 --count 5 --x 1 --y 2 --width 3 --height 4", true},
        LineCase{"tabs_and_runs_of_spaces", "  --rate\t1000   --count 5 --x 1 --y 2 --width 3 --height 4 ", true},
        LineCase{"empty", "", false},
        LineCase{"value_missing", "--rate 1000 --count 5 --x 1 --y 2 --width 3 --height", false}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(CommandLine, ReadsEveryValue)
{
    kwininject::MoveRun run;
    ASSERT_FALSE(Parse({"--rate", "125", "--count", "7", "--x", "-5", "--y", "6", "--width", "8",
                        "--height", "9"},
                       run)
                     .has_value());
    EXPECT_DOUBLE_EQ(run.rateHz, 125.0);
    EXPECT_EQ(run.count, 7);
    EXPECT_EQ(run.area.x, -5);
    EXPECT_EQ(run.area.y, 6);
    EXPECT_EQ(run.area.width, 8);
    EXPECT_EQ(run.area.height, 9);
}

}  // namespace
