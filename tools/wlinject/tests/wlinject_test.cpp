// The pure parts of wlinject: its own options on the command line. The shared
// options and the walk are tested with pointer_pacing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line_case.h"
#include "wlinject.h"

namespace {

using pointer_pacing_test::CommandLineCase;
using pointer_pacing_test::Paced;

// Binds the shared command-line fixture to wlinject's run type and parser.
class CommandLine
    : public pointer_pacing_test::InjectorCommandLine<wlinject::MoveRun, wlinject::ParseCommandLine>
{
};

TEST_P(CommandLine, AcceptsOnlyCompleteWellFormedRuns)
{
    ExpectVerdict();
}

// The refused cases fail for different reasons: 0 is a number but below the minimum of 1, --button
// is not an option of this tool, and the last --per-frame ends the line without a value.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    testing::Values(
        CommandLineCase{"four_per_frame", Paced("1000", "5", {"--per-frame", "4"}), true},
        CommandLineCase{"no_motion_per_frame", Paced("1000", "5", {"--per-frame", "0"}), false},
        CommandLineCase{"unknown_option", Paced("10", "5", {"--button", "left"}), false},
        CommandLineCase{"value_missing", Paced("10", "5", {"--per-frame"}), false}),
    pointer_pacing_test::CaseName);

TEST(CommandLine, ReadsEveryValue)
{
    wlinject::MoveRun run;
    // The parser returns an error text, so no value means success. ASSERT stops the test here,
    // since the fields checked below mean nothing after a refused line.
    ASSERT_FALSE(CommandLine::Parse(pointer_pacing_test::EveryValue({"--per-frame", "4"}), run).has_value());
    pointer_pacing_test::ExpectEveryValue(run.rateHz, run.frames, run.area);
    EXPECT_EQ(run.motionsPerFrame, 4);
}

}  // namespace
