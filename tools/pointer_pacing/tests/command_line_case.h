// The shape of the command-line tables in the injectors' tests and in
// pointer_pacing's own: a named argument list and whether it is a valid run.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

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

}  // namespace pointer_pacing_test
