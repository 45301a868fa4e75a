// Real pointer input on a wlroots compositor (sway and its kin): one virtual
// pointer device on the compositor's seat, moved to absolute positions in
// reports of one or more motions, each report closed by a frame as a
// physical mouse's reports are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "paced_run.h"
#include "screen_walk.h"
#include "wayland_connection.h"

struct zwlr_virtual_pointer_v1;

namespace wlinject {

// A rectangle of the output layout in logical pixels, and the walk through it.
using pointer_pacing::ScreenRect;
using pointer_pacing::WalkPosition;

struct MoveRun {
    double rateHz = 1000.0;  // reports (frames) per second
    long frames = 0;         // reports to send
    int motionsPerFrame = 1; // motions in each report; a mouse sends one
    ScreenRect area;         // every motion lands inside it
};

using pointer_pacing::RunResult;

// A connection to the compositor with one virtual pointer that lives as long
// as the object: a device that comes and goes makes clients rebuild their
// pointer state.
class VirtualPointer
{
public:
    // Connects to `display` (a socket name or absolute path), or to the one
    // WAYLAND_DISPLAY names when null. Throws std::runtime_error when there
    // is no compositor, or it offers no virtual pointers or no output.
    explicit VirtualPointer(const char* display = nullptr);
    ~VirtualPointer();

    // The output layout that absolute positions span: the outputs' modes,
    // unless set. On a scaled output the compositor's layout is in logical
    // pixels, fewer than the mode's: a client that knows it sets it here.
    ScreenRect Layout() const { return layout_; }
    void SetLayout(ScreenRect layout) { layout_ = layout; }

    // One report with one motion to (x, y); returns once the compositor has
    // handled it.
    void MoveTo(int x, int y);

    // One report that presses or releases `button` (Linux evdev code, BTN_LEFT
    // from <linux/input-event-codes.h>) where the pointer is; returns once the
    // compositor has handled it.
    void Button(std::uint32_t button, bool pressed);

    // Sends run.frames reports at a steady rate, each deadline absolute from
    // the start on CLOCK_MONOTONIC so that late wake-ups do not add up; a new
    // position for every motion; returns once the compositor has handled all
    // of them. Throws std::invalid_argument for a rate that is not positive,
    // fewer than one motion per report or an area of fewer than two pixels,
    // std::runtime_error when the connection fails.
    RunResult InjectMoves(const MoveRun& run);

    // Everything sent so far has been handled by the compositor.
    void Sync() { connection_.Sync(); }

    // Public for the listener callbacks of the registry and the outputs.
    struct Globals;

private:
    void Motion(int x, int y);
    void Frame();

    pointer_pacing::WaylandConnection connection_;
    Globals* globals_ = nullptr;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    ScreenRect layout_;
    std::optional<std::pair<int, int>> last_;  // where the last motion went
};

// Parses the command line of the wlinject tool; returns an error text, or
// nothing on success.
std::optional<std::string> ParseCommandLine(int argc, const char* const* argv, MoveRun& run);

}  // namespace wlinject
