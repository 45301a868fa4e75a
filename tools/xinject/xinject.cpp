/*
 * Turns motions and button changes into XTest requests on a caller's display, and reads the tool's
 * options into a MoveRun. InjectMoves checks the run, presses the held button if there is one,
 * then hands PacedWalk two callbacks: one sends a motion, the other releases the button and syncs.
 */
#include "xinject.h"

#include <X11/extensions/XTest.h>

#include <stdexcept>
#include <string_view>
#include <utility>

#include "deadline_clock.h"
#include "paced_command_line.h"

namespace xinject {

namespace {

std::pair<int, int> PointerPosition(Display* display)
{
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX, &winY,
                  &mask);
    return {rootX, rootY};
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
    // Checked before the button goes down, so that a bad run leaves none held.
    pointer_pacing::CheckRun(run.rateHz, run.area);
    const bool recordSends = !sentAt.empty();
    // The motion callback stores at sentAt[sent++] without a bounds test, so a short span is
    // refused here: 99 entries for 100 motions throw before any event is sent.
    if (recordSends && static_cast<long long>(sentAt.size()) < run.count)
        throw std::invalid_argument("the send times need one entry per motion");

    if (run.held)
        SetButton(display, *run.held, true);
    // The walk starts where the pointer is not, so that the first motion counts too.
    std::size_t sent = 0;
    return pointer_pacing::PacedWalk(
        run.rateHz, run.count, run.area, PointerPosition(display),
        [&](int x, int y) {
            MoveTo(display, x, y);
            // Read after MoveTo has flushed, so the time includes the hand-over to the connection.
            if (recordSends)
                sentAt[sent++] = pointer_pacing::Nanos(pointer_pacing::Now());
        },
        [&] {
            if (run.held)
                SetButton(display, *run.held, false);
            // Waits until the server has handled the motions and the release; False keeps events
            // already queued for this client.
            XSync(display, False);
        });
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
            // An option unknown here gives nothing, unlike false, which refuses the value of a
            // known one: "--button up" gives false.
            return std::nullopt;
        });
}

}  // namespace xinject
