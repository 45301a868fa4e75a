// The pure parts of mutterinject: its own option on the command line. The
// shared options and the walk are tested with pointer_pacing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line_case.h"
#include "mutterinject.h"

namespace {

using pointer_pacing_test::CommandLineCase;

std::optional<std::string> Parse(const std::vector<const char*>& arguments,
                                 mutterinject::MoveRun& run)
{
    const std::vector<const char*> argv = pointer_pacing_test::Argv("mutterinject", arguments);
    return mutterinject::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), run);
}

class CommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, AcceptsOnlyCompleteWellFormedRuns)
{
    mutterinject::MoveRun run;
    EXPECT_EQ(!Parse(GetParam().arguments, run).has_value(), GetParam().valid);
}

#define AREA "--x", "10", "--y", "20", "--width", "30", "--height", "40"
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    testing::Values(
        CommandLineCase{"primary_monitor", {"--rate", "8000", "--count", "5", AREA}, true},
        CommandLineCase{"named_monitor", {"--rate", "8000", "--count", "5", AREA, "--connector", "Meta-0"}, true},
        CommandLineCase{"empty_connector", {"--rate", "8000", "--count", "5", AREA, "--connector", ""}, false},
        // Every call is one motion: there are no reports of several.
        CommandLineCase{"motions_per_frame", {"--rate", "1000", "--count", "5", AREA, "--per-frame", "4"}, false},
        CommandLineCase{"value_missing", {"--rate", "10", "--count", "5", AREA, "--connector"}, false}),
    pointer_pacing_test::CaseName);
#undef AREA

TEST(CommandLine, ReadsEveryValue)
{
    mutterinject::MoveRun run;
    ASSERT_FALSE(Parse({"--rate", "125", "--count", "7", "--x", "-5", "--y", "6", "--width", "8",
                        "--height", "9", "--connector", "Meta-0"},
                       run)
                     .has_value());
    EXPECT_DOUBLE_EQ(run.rateHz, 125.0);
    EXPECT_EQ(run.count, 7);
    EXPECT_EQ(run.area.x, -5);
    EXPECT_EQ(run.area.y, 6);
    EXPECT_EQ(run.area.width, 8);
    EXPECT_EQ(run.area.height, 9);
    EXPECT_EQ(run.connector, "Meta-0");
}

}  // namespace
