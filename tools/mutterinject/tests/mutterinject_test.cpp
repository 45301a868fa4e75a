// The pure parts of mutterinject: its own option on the command line. The
// shared options and the walk are tested with pointer_pacing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line_case.h"
#include "mutterinject.h"

namespace {

using pointer_pacing_test::CommandLineCase;
using pointer_pacing_test::Paced;

class CommandLine
    : public pointer_pacing_test::InjectorCommandLine<mutterinject::MoveRun, mutterinject::ParseCommandLine>
{
};

TEST_P(CommandLine, AcceptsOnlyCompleteWellFormedRuns)
{
    ExpectVerdict();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    testing::Values(
        CommandLineCase{"primary_monitor", Paced("8000", "5"), true},
        CommandLineCase{"named_monitor", Paced("8000", "5", {"--connector", "Meta-0"}), true},
        CommandLineCase{"empty_connector", Paced("8000", "5", {"--connector", ""}), false},
        // Every call is one motion: there are no reports of several.
        CommandLineCase{"motions_per_frame", Paced("1000", "5", {"--per-frame", "4"}), false},
        CommandLineCase{"value_missing", Paced("10", "5", {"--connector"}), false}),
    pointer_pacing_test::CaseName);

TEST(CommandLine, ReadsEveryValue)
{
    mutterinject::MoveRun run;
    ASSERT_FALSE(
        CommandLine::Parse(pointer_pacing_test::EveryValue({"--connector", "Meta-0"}), run).has_value());
    pointer_pacing_test::ExpectEveryValue(run.rateHz, run.count, run.area);
    EXPECT_EQ(run.connector, "Meta-0");
}

}  // namespace
