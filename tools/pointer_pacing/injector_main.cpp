/*
 * Splits a run line into argv-style words at whitespace, with no quoting, and prints one result
 * line per run.
 */
#include "injector_main.h"

#include <sstream>

namespace pointer_pacing {

std::vector<std::string> RunLineWords(std::string_view name, const std::string& line)
{
    std::vector<std::string> words{std::string(name)};
    std::istringstream text(line);
    for (std::string word; text >> word;)
        words.push_back(word);
    return words;
}

void PrintResult(const RunResult& result)
{
    std::printf("injected %ld motions in %.3f s\n", result.motions, result.seconds);
    // Piped stdout is block-buffered; flushing shows a reader each result at once.
    std::fflush(stdout);
}

}  // namespace pointer_pacing
