#include "xinject.h"

#include <X11/extensions/XTest.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string_view>

namespace xinject {

namespace {

constexpr long NanosPerSecond = 1'000'000'000L;

timespec Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

timespec AddNanos(timespec t, long long nanos)
{
    const long long total = static_cast<long long>(t.tv_nsec) + nanos;
    t.tv_sec += static_cast<time_t>(total / NanosPerSecond);
    t.tv_nsec = static_cast<long>(total % NanosPerSecond);
    return t;
}

std::int64_t Nanos(const timespec& t)
{
    return std::int64_t{t.tv_sec} * NanosPerSecond + t.tv_nsec;
}

double SecondsBetween(const timespec& from, const timespec& to)
{
    return static_cast<double>(to.tv_sec - from.tv_sec) +
           static_cast<double>(to.tv_nsec - from.tv_nsec) / NanosPerSecond;
}

void SleepUntil(const timespec& deadline)
{
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

bool PointerAt(Display* display, int x, int y)
{
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX, &winY,
                  &mask);
    return rootX == x && rootY == y;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

}  // namespace

bool HasXTest(Display* display)
{
    int event = 0, error = 0, major = 0, minor = 0;
    return XTestQueryExtension(display, &event, &error, &major, &minor);
}

void WalkPosition(const ScreenRect& area, long i, int& x, int& y)
{
    // Row by row: along a row x always changes; a one-pixel-wide area walks down.
    x = area.x + static_cast<int>(i % area.width);
    y = area.y + static_cast<int>((i / area.width) % area.height);
}

void MoveTo(Display* display, int x, int y)
{
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XFlush(display);
}

void SetButton(Display* display, Button button, bool pressed)
{
    XTestFakeButtonEvent(display, static_cast<unsigned int>(button), pressed ? True : False,
                         CurrentTime);
    XFlush(display);
}

RunResult InjectMoves(Display* display, const MoveRun& run, std::span<std::int64_t> sentAt)
{
    if (!(run.rateHz > 0.0) || !std::isfinite(run.rateHz))
        throw std::invalid_argument("the rate must be a positive number of motions per second");
    if (run.area.width < 1 || run.area.height < 1 ||
        static_cast<long long>(run.area.width) * run.area.height < 2)
        throw std::invalid_argument("the area must hold at least two pixels");
    const bool recordSends = !sentAt.empty();
    if (recordSends && static_cast<long long>(sentAt.size()) < run.count)
        throw std::invalid_argument("the send times need one entry per motion");

    // Start the walk where the pointer is not, so that the first motion counts too.
    long first = 0;
    int x = 0, y = 0;
    WalkPosition(run.area, first, x, y);
    if (PointerAt(display, x, y))
        first = 1;

    if (run.held)
        SetButton(display, *run.held, true);

    const double periodNanos = NanosPerSecond / run.rateHz;
    const timespec start = Now();
    for (long i = 0; i < run.count; ++i) {
        SleepUntil(AddNanos(start, std::llround(periodNanos * static_cast<double>(i))));
        WalkPosition(run.area, first + i, x, y);
        MoveTo(display, x, y);
        if (recordSends)
            sentAt[static_cast<std::size_t>(i)] = Nanos(Now());
    }
    const timespec end = Now();

    if (run.held)
        SetButton(display, *run.held, false);
    XSync(display, False);
    return {run.count, SecondsBetween(start, end)};
}

std::optional<std::string> ParseCommandLine(int argc, const char* const* argv, MoveRun& run)
{
    bool haveRate = false, haveCount = false, haveX = false, haveY = false, haveW = false,
         haveH = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc)
            return "missing value after " + std::string(option);
        const std::string_view value = argv[++i];
        bool ok = true;
        if (option == "--rate") {
            // from_chars for double is in GCC 12's library.
            ok = ParseNumber(value, run.rateHz) && run.rateHz > 0.0 && std::isfinite(run.rateHz);
            haveRate = true;
        } else if (option == "--count") {
            ok = ParseNumber(value, run.count) && run.count >= 0;
            haveCount = true;
        } else if (option == "--x") {
            ok = ParseNumber(value, run.area.x);
            haveX = true;
        } else if (option == "--y") {
            ok = ParseNumber(value, run.area.y);
            haveY = true;
        } else if (option == "--width") {
            ok = ParseNumber(value, run.area.width) && run.area.width > 0;
            haveW = true;
        } else if (option == "--height") {
            ok = ParseNumber(value, run.area.height) && run.area.height > 0;
            haveH = true;
        } else if (option == "--button") {
            if (value == "left")
                run.held = Button::Left;
            else if (value == "right")
                run.held = Button::Right;
            else if (value == "middle")
                run.held = Button::Middle;
            else
                ok = false;
        } else if (option == "--times") {
            run.sentTimesPath = value;
            ok = !value.empty();
        } else {
            return "unknown option " + std::string(option);
        }
        if (!ok)
            return "bad value for " + std::string(option) + ": " + std::string(value);
    }
    if (!(haveRate && haveCount && haveX && haveY && haveW && haveH))
        return "--rate, --count, --x, --y, --width and --height are all required";
    if (static_cast<long long>(run.area.width) * run.area.height < 2)
        return "the area must hold at least two pixels";
    return std::nullopt;
}

}  // namespace xinject
