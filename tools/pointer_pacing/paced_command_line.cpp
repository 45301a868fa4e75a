/*
 * Reads "--option value" pairs in one pass: each pair is tried as a shared option first, then
 * handed to the injector's own handler. Values go straight into the caller's run through
 * references, so a failed parse can leave it partly changed. Whether all required options were
 * given, and the area's size, are checked only after the last pair.
 */
#include "paced_command_line.h"

#include <cmath>

namespace pointer_pacing {

namespace {

// Which of the required options the command line has given.
struct Given {
    bool rate = false, count = false, x = false, y = false, width = false, height = false;

    bool All() const { return rate && count && x && y && width && height; }
};

// Nothing when `option` is not a shared one, else whether `value` is good.
std::optional<bool> ParseShared(std::string_view option, std::string_view value,
                                PacedFields& fields, Given& given)
{
    if (option == "--rate") {
        given.rate = true;
        // from_chars also reads "nan" and "inf": the comparison rejects the first, isfinite the
        // second.
        return ParseNumber(value, fields.rateHz) && fields.rateHz > 0.0 &&
               std::isfinite(fields.rateHz);
    }
    if (option == "--count") {
        given.count = true;
        return ParseNumber(value, fields.count) && fields.count >= 0;
    }
    if (option == "--x") {
        given.x = true;
        return ParseNumber(value, fields.area.x);
    }
    if (option == "--y") {
        given.y = true;
        return ParseNumber(value, fields.area.y);
    }
    if (option == "--width") {
        given.width = true;
        return ParseNumber(value, fields.area.width) && fields.area.width > 0;
    }
    if (option == "--height") {
        given.height = true;
        return ParseNumber(value, fields.area.height) && fields.area.height > 0;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ParsePacedCommandLine(int argc, const char* const* argv,
                                                 PacedFields fields, const OwnOption& own)
{
    Given given;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc)
            return "missing value after " + std::string(option);
        const std::string_view value = argv[++i];
        std::optional<bool> ok = ParseShared(option, value, fields, given);
        // The handler sees only options that the shared set does not know, so it cannot override
        // one of those.
        if (!ok && own)
            ok = own(option, value);
        // An empty optional means nobody knew the option; a false one means its value was bad.
        if (!ok)
            return "unknown option " + std::string(option);
        if (!*ok)
            return "bad value for " + std::string(option) + ": " + std::string(value);
    }
    if (!given.All())
        return "--rate, --count, --x, --y, --width and --height are all required";
    // Both sides are positive by now, so only a 1 x 1 area fails here.
    if (!HoldsTwoPixels(fields.area))
        return "the area must hold at least two pixels";
    return std::nullopt;
}

}  // namespace pointer_pacing
