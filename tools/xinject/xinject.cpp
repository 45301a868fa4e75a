#include "xinject.h"

#include <X11/extensions/XTest.h>

#include <cmath>
#include <stdexcept>
#include <string_view>

#include "deadline_clock.h"
#include "paced_command_line.h"

namespace xinject {

namespace {

bool PointerAt(Display* display, int x, int y)
{
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX, &winY,
                  &mask);
    return rootX == x && rootY == y;
}

}  // namespace

bool HasXTest(Display* display)
{
    int event = 0, error = 0, major = 0, minor = 0;
    return XTestQueryExtension(display, &event, &error, &major, &minor);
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
    if (!pointer_pacing::HoldsTwoPixels(run.area))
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

    const pointer_pacing::Pacer pacer(run.rateHz);
    for (long i = 0; i < run.count; ++i) {
        pacer.SleepUntilTick(i);
        WalkPosition(run.area, first + i, x, y);
        MoveTo(display, x, y);
        if (recordSends)
            sentAt[static_cast<std::size_t>(i)] = pointer_pacing::Nanos(pointer_pacing::Now());
    }
    const double seconds = pacer.SecondsSinceStart();

    if (run.held)
        SetButton(display, *run.held, false);
    XSync(display, False);
    return {run.count, seconds};
}

std::optional<std::string> ParseCommandLine(int argc, const char* const* argv, MoveRun& run)
{
    return pointer_pacing::ParsePacedCommandLine(
        argc, argv, {run.rateHz, run.count, run.area},
        [&run](std::string_view option, std::string_view value) -> std::optional<bool> {
            if (option == "--button") {
                if (value == "left")
                    run.held = Button::Left;
                else if (value == "right")
                    run.held = Button::Right;
                else if (value == "middle")
                    run.held = Button::Middle;
                else
                    return false;
                return true;
            }
            if (option == "--times") {
                run.sentTimesPath = value;
                return !value.empty();
            }
            return std::nullopt;
        });
}

}  // namespace xinject
