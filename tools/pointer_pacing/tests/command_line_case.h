// What the command-line tests of the injectors and of pointer_pacing share:
// the table's shape (a named argument list and whether it is a valid run),
// the fixture that runs one row through an injector's parser, and the
// argument lists the tables are built from.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "screen_walk.h"

namespace pointer_pacing_test {

struct CommandLineCase {
    const char* name;
    std::vector<const char*> arguments;  // after the program name
    bool valid;
};

// The case's name in failure messages instead of a byte dump.
inline void PrintTo(const CommandLineCase& c, std::ostream* out)
{
    *out << c.name;
}

// The case's name as the test's name in CTest.
inline std::string CaseName(const testing::TestParamInfo<CommandLineCase>& info)
{
    return info.param.name;
}

// A whole argv: `program`, then `arguments`.
inline std::vector<const char*> Argv(const char* program, const std::vector<const char*>& arguments)
{
    std::vector<const char*> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

// --rate `rate`, --count `count` (left out when null), a 30 x 40 area at
// (10, 20), then `own`: a run that only `own` can spoil.
inline std::vector<const char*> Paced(const char* rate, const char* count,
                                      std::initializer_list<const char*> own = {})
{
    std::vector<const char*> arguments{"--rate", rate};
    if (count != nullptr)
        arguments.insert(arguments.end(), {"--count", count});
    arguments.insert(arguments.end(), {"--x", "10", "--y", "20", "--width", "30", "--height", "40"});
    arguments.insert(arguments.end(), own);
    return arguments;
}

// Every shared option with a value unlike its default, then `own`; what
// ExpectEveryValue checks has come through.
inline std::vector<const char*> EveryValue(std::initializer_list<const char*> own = {})
{
    std::vector<const char*> arguments{"--rate",  "125", "--count", "7", "--x",      "-5",
                                       "--y",     "6",   "--width", "8", "--height", "9"};
    arguments.insert(arguments.end(), own);
    return arguments;
}

inline void ExpectEveryValue(double rateHz, long count, const pointer_pacing::ScreenRect& area)
{
    EXPECT_DOUBLE_EQ(rateHz, 125.0);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(area.x, -5);
    EXPECT_EQ(area.y, 6);
    EXPECT_EQ(area.width, 8);
    EXPECT_EQ(area.height, 9);
}

// The table test of an injector whose command line `ParseCommandLine` reads
// into a `MoveRun`: a row's arguments are valid exactly when the parser says so.
template <class MoveRun,
          std::optional<std::string> (*ParseCommandLine)(int, const char* const*, MoveRun&)>
class InjectorCommandLine : public testing::TestWithParam<CommandLineCase>
{
public:
    static std::optional<std::string> Parse(const std::vector<const char*>& arguments, MoveRun& run)
    {
        const std::vector<const char*> argv = Argv("inject", arguments);
        return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), run);
    }

protected:
    void ExpectVerdict() const
    {
        MoveRun run;
        EXPECT_EQ(!Parse(GetParam().arguments, run).has_value(), GetParam().valid);
    }
};

}  // namespace pointer_pacing_test
