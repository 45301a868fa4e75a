// The command line the injectors share: "--option value" pairs, of which
// --rate, --count, --x, --y, --width and --height are required by both, and
// each injector's own options beside them.
#pragma once

#include <charconv>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "screen_walk.h"

namespace pointer_pacing {

// The whole of `text` as a number; trailing characters make it no number.
// (from_chars for double is in GCC 12's library.)
template <typename Number>
bool ParseNumber(std::string_view text, Number& value)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// Where the shared options land in an injector's run.
struct PacedFields {
    double& rateHz;    // --rate: positive and finite
    long& count;       // --count: not negative
    ScreenRect& area;  // --x, --y, --width, --height: at least two pixels
};

// One of an injector's own options: nothing when `option` is not one of them,
// else whether `value` is good for it.
using OwnOption =
    std::function<std::optional<bool>(std::string_view option, std::string_view value)>;

// Parses argv[1] onwards into `fields`, handing every other option to `own`
// (none when empty). Returns an error text, or nothing on success.
std::optional<std::string> ParsePacedCommandLine(int argc, const char* const* argv,
                                                 PacedFields fields, const OwnOption& own = {});

}  // namespace pointer_pacing
