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
using pointer_pacing_test::Paced;

class CommandLine
    : public pointer_pacing_test::InjectorCommandLine<xinject::MoveRun, xinject::ParseCommandLine>
{
};

TEST_P(CommandLine, AcceptsOnlyCompleteWellFormedRuns)
{
    ExpectVerdict();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    testing::Values(
        CommandLineCase{"with_button", Paced("1", "0", {"--button", "middle"}), true},
        CommandLineCase{"with_times", Paced("1", "3", {"--times", "sent.bin"}), true},
        CommandLineCase{"empty_times_path", Paced("1", "3", {"--times", ""}), false},
        CommandLineCase{"unknown_button", Paced("10", "5", {"--button", "fourth"}), false},
        CommandLineCase{"value_missing", Paced("10", "5", {"--button"}), false}),
    pointer_pacing_test::CaseName);

TEST(CommandLine, ReadsEveryValue)
{
    xinject::MoveRun run;
    ASSERT_FALSE(
        CommandLine::Parse(pointer_pacing_test::EveryValue({"--button", "right", "--times", "/tmp/s"}), run)
            .has_value());
    pointer_pacing_test::ExpectEveryValue(run.rateHz, run.count, run.area);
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
