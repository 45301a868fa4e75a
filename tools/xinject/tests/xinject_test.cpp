// The pure parts of xinject: its own options on the command line and the
// send-time buffer. The shared options and the walk are tested with
// pointer_pacing.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "command_line_case.h"
#include "xinject.h"

namespace {

using pointer_pacing_test::CommandLineCase;

std::optional<std::string> Parse(const CommandLineCase& c, xinject::MoveRun& run)
{
    const std::vector<const char*> argv = pointer_pacing_test::Argv("xinject", c.arguments);
    return xinject::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), run);
}

class CommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, AcceptsOnlyCompleteWellFormedRuns)
{
    xinject::MoveRun run;
    EXPECT_EQ(!Parse(GetParam(), run).has_value(), GetParam().valid);
}

#define AREA "--x", "10", "--y", "20", "--width", "30", "--height", "40"
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    testing::Values(
        CommandLineCase{"with_button", {"--rate", "1", "--count", "0", AREA, "--button", "middle"}, true},
        CommandLineCase{"with_times", {"--rate", "1", "--count", "3", AREA, "--times", "sent.bin"}, true},
        CommandLineCase{"empty_times_path", {"--rate", "1", "--count", "3", AREA, "--times", ""}, false},
        CommandLineCase{"unknown_button", {"--rate", "10", "--count", "5", AREA, "--button", "fourth"}, false},
        CommandLineCase{"value_missing", {"--rate", "10", "--count", "5", AREA, "--button"}, false}),
    pointer_pacing_test::CaseName);
#undef AREA

TEST(CommandLine, ReadsEveryValue)
{
    xinject::MoveRun run;
    const CommandLineCase c{"", {"--rate", "125", "--count", "7", "--x", "-5", "--y", "6", "--width",
                                 "8", "--height", "9", "--button", "right", "--times", "/tmp/s"}, true};
    ASSERT_FALSE(Parse(c, run).has_value());
    EXPECT_DOUBLE_EQ(run.rateHz, 125.0);
    EXPECT_EQ(run.count, 7);
    EXPECT_EQ(run.area.x, -5);
    EXPECT_EQ(run.area.y, 6);
    EXPECT_EQ(run.area.width, 8);
    EXPECT_EQ(run.area.height, 9);
    EXPECT_EQ(run.held, xinject::Button::Right);
    EXPECT_EQ(run.sentTimesPath, "/tmp/s");
}

// A send-time buffer shorter than the run would be written past its end; the
// run is refused before any motion (and before the display is touched).
TEST(SendTimes, RefusesABufferShorterThanTheRun)
{
    xinject::MoveRun run;
    run.count = 3;
    run.area = {0, 0, 10, 10};
    std::vector<std::int64_t> sentAt(2);
    EXPECT_THROW(xinject::InjectMoves(nullptr, run, sentAt), std::invalid_argument);
}

}  // namespace
