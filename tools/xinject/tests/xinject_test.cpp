// The pure parts of xinject: the command line and the walk of positions.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "xinject.h"

namespace xinject {
// Readable test names in CTest instead of byte dumps.
void PrintTo(const ScreenRect& r, std::ostream* out)
{
    *out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}
}  // namespace xinject

namespace {

struct CommandLineCase {
    const char* name;
    std::vector<const char*> arguments;  // after the program name
    bool valid;
};

std::optional<std::string> Parse(const CommandLineCase& c, xinject::MoveRun& run)
{
    std::vector<const char*> argv{"xinject"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    return xinject::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), run);
}

void PrintTo(const CommandLineCase& c, std::ostream* out)
{
    *out << c.name;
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
        CommandLineCase{"complete", {"--rate", "8000", "--count", "5", AREA}, true},
        CommandLineCase{"fractional_rate", {"--rate", "62.5", "--count", "5", AREA}, true},
        CommandLineCase{"with_button", {"--rate", "1", "--count", "0", AREA, "--button", "middle"}, true},
        CommandLineCase{"with_times", {"--rate", "1", "--count", "3", AREA, "--times", "sent.bin"}, true},
        CommandLineCase{"empty_times_path", {"--rate", "1", "--count", "3", AREA, "--times", ""}, false},
        CommandLineCase{"missing_count", {"--rate", "8000", AREA}, false},
        CommandLineCase{"zero_rate", {"--rate", "0", "--count", "5", AREA}, false},
        CommandLineCase{"negative_count", {"--rate", "10", "--count", "-1", AREA}, false},
        CommandLineCase{"trailing_junk", {"--rate", "10x", "--count", "5", AREA}, false},
        CommandLineCase{"unknown_button", {"--rate", "10", "--count", "5", AREA, "--button", "fourth"}, false},
        CommandLineCase{"unknown_option", {"--rate", "10", "--count", "5", AREA, "--speed", "1"}, false},
        CommandLineCase{"value_missing", {"--rate", "10", "--count", "5", AREA, "--button"}, false},
        CommandLineCase{"one_pixel_area", {"--rate", "10", "--count", "5", "--x", "0", "--y", "0",
                                           "--width", "1", "--height", "1"}, false}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });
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

// The server sends no event for a motion to where the pointer already is.
class Walk : public testing::TestWithParam<xinject::ScreenRect> {};

TEST_P(Walk, NeverRepeatsAPositionAndStaysInside)
{
    const xinject::ScreenRect area = GetParam();
    int lastX = 0, lastY = 0;
    xinject::WalkPosition(area, 0, lastX, lastY);
    for (long i = 1; i < 5000; ++i) {
        int x = 0, y = 0;
        xinject::WalkPosition(area, i, x, y);
        ASSERT_TRUE(x != lastX || y != lastY) << "step " << i;
        ASSERT_GE(x, area.x);
        ASSERT_LT(x, area.x + area.width);
        ASSERT_GE(y, area.y);
        ASSERT_LT(y, area.y + area.height);
        lastX = x;
        lastY = y;
    }
}

INSTANTIATE_TEST_SUITE_P(Areas, Walk,
                         testing::Values(xinject::ScreenRect{0, 0, 300, 200},
                                         xinject::ScreenRect{5, 7, 1, 2},   // one column
                                         xinject::ScreenRect{5, 7, 2, 1},   // one row
                                         xinject::ScreenRect{100, 50, 3, 3}));

}  // namespace
