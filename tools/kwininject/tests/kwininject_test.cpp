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
using pointer_pacing_test::Paced;

class CommandLine
    : public pointer_pacing_test::InjectorCommandLine<kwininject::MoveRun, kwininject::ParseCommandLine>
{
};

TEST_P(CommandLine, AcceptsOnlyCompleteWellFormedRuns)
{
    ExpectVerdict();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    testing::Values(
        CommandLineCase{"shared_options_only", Paced("8000", "5"), true},
        // Fake input has no frames to put several motions in.
        CommandLineCase{"motions_per_frame", Paced("1000", "5", {"--per-frame", "1"}), false},
        CommandLineCase{"count_missing", Paced("1000", nullptr), false}),
    pointer_pacing_test::CaseName);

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
    ASSERT_FALSE(CommandLine::Parse(pointer_pacing_test::EveryValue(), run).has_value());
    pointer_pacing_test::ExpectEveryValue(run.rateHz, run.count, run.area);
}

}  // namespace
