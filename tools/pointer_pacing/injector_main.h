// The main of every injector: the common options and the injector's own on
// the command line, or with --stdin the same options one run a line, all
// through one device (a device per run would make clients drop and rebuild
// their pointer between runs); each run answered by one result line,
//   injected MOTIONS motions in SECONDS s
// once the display server has handled every motion. A run of one motion over
// a 2x1 area puts the pointer at its left pixel (or its right one, when the
// pointer is there already): the benchmark driver (bench/drive.py) moves the
// pointer so between its streams, all through the one device.
// Exit status 2 for a bad command line or run line, 1 when the device fails.
#pragma once

#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paced_run.h"

namespace pointer_pacing {

// The words of one --stdin line, as a command line whose argv[0] is `name`.
std::vector<std::string> RunLineWords(std::string_view name, const std::string& line);

// One --stdin line parsed by `parse`, an injector's command-line parser.
template <class Run, class Parse>
std::optional<std::string> ParseRunLine(std::string_view name, const std::string& line, Run& run,
                                        Parse&& parse)
{
    const std::vector<std::string> words = RunLineWords(name, line);
    std::vector<const char*> argv;
    for (const std::string& word : words)
        argv.push_back(word.c_str());
    return parse(static_cast<int>(argv.size()), argv.data(), run);
}

void PrintResult(const RunResult& result);

// `usage`: the injector's own usage line. `open(run)` makes the device (with
// --stdin from a default run), `inject(device, run)` sends one run.
template <class Run, class Parse, class Open, class Inject>
int InjectorMain(int argc, char** argv, const char* name, const char* usage, Parse&& parse, Open&& open,
                 Inject&& inject)
{
    const auto fail = [&](const std::string& error) {
        std::fprintf(stderr, "%s: %s\n%s       %s --stdin   (those options one run a line)\n", name,
                     error.c_str(), usage, name);
        return 2;
    };
    const bool fromStdin = argc == 2 && std::string_view(argv[1]) == "--stdin";
    Run run;
    if (!fromStdin) {
        if (const auto error = parse(argc, argv, run))
            return fail(*error);
    }
    try {
        auto device = open(run);
        if (!fromStdin) {
            PrintResult(inject(device, run));
            return 0;
        }
        for (std::string line; std::getline(std::cin, line);) {
            run = {};
            if (const auto error = ParseRunLine(name, line, run, parse))
                return fail(*error);
            PrintResult(inject(device, run));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", name, e.what());
        return 1;
    }
    return 0;
}

}  // namespace pointer_pacing
