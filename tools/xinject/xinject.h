// Real X input for tests and demos: pointer motion and button events through
// the XTest extension, sent as a physical mouse would send them.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "paced_run.h"
#include "screen_walk.h"

namespace xinject {

// A rectangle of the screen in root-window pixels, and the walk through it.
using pointer_pacing::ScreenRect;
using pointer_pacing::WalkPosition;

enum class Button { Left = 1, Middle = 2, Right = 3 };

struct MoveRun : pointer_pacing::PacedRun {
    std::optional<Button> held;  // pressed before the first motion, released after the last
    std::string sentTimesPath;   // where the tool writes each motion's send time; empty: nowhere
};

using pointer_pacing::RunResult;

// True when the server offers XTest.
bool HasXTest(Display* display);

// One motion to (x, y) and one button change, each flushed to the server at once.
void MoveTo(Display* display, int x, int y);
void SetButton(Display* display, Button button, bool pressed);

// Sends run.count motions at a steady rate, each deadline absolute from the
// start on CLOCK_MONOTONIC so that late wake-ups do not add up; syncs with the
// server at the end so that every event has gone out. With `sentAt` given,
// stores there the CLOCK_MONOTONIC nanoseconds at which each motion had been
// flushed to the server: the intervals a receiver should see. Throws
// std::invalid_argument for a rate that is not positive, an area of fewer
// than two pixels, or a `sentAt` of fewer than run.count entries.
RunResult InjectMoves(Display* display, const MoveRun& run, std::span<std::int64_t> sentAt = {});

// Parses the command line of the xinject tool; returns an error text, or
// nothing on success.
std::optional<std::string> ParseCommandLine(int argc, const char* const* argv, MoveRun& run);

}  // namespace xinject
