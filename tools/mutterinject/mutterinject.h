// Real pointer input on mutter, GNOME's compositor, through its remote-desktop
// service on the D-Bus session bus: a remote-desktop session with a screen
// cast of one monitor, whose stream gives absolute positions their meaning
// (mutter needs PipeWire running to start it). Each motion is one method call
// that expects no reply, so motions go out at a steady rate without waiting
// for mutter; mutter turns each one into one pointer motion of its own.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "paced_run.h"
#include "screen_walk.h"

struct DBusConnection;

namespace mutterinject {

// A rectangle of the recorded monitor in its own pixels (with one monitor at
// the origin and scale 1, the compositor's logical pixels), and the walk
// through it.
using pointer_pacing::ScreenRect;
using pointer_pacing::WalkPosition;

struct MoveRun {
    double rateHz = 1000.0;  // motions per second
    long count = 0;          // motions to send
    ScreenRect area;         // every motion lands inside it
    std::string connector;   // the monitor to record; empty: the primary one
};

using pointer_pacing::RunResult;

// A remote-desktop session on mutter that lives as long as the object: the
// pointer it moves is one device of mutter's seat, made with the session.
class RemotePointer
{
public:
    // Connects to the session bus (DBUS_SESSION_BUS_ADDRESS), opens the
    // session and records `connector` (empty: the primary monitor). Throws
    // std::runtime_error when there is no bus, no mutter on it, or mutter
    // cannot start the session (no PipeWire).
    explicit RemotePointer(const std::string& connector = {});
    ~RemotePointer();
    RemotePointer(const RemotePointer&) = delete;
    RemotePointer& operator=(const RemotePointer&) = delete;

    // One motion to (x, y); returns once mutter has handled it.
    void MoveTo(int x, int y);

    // Sends run.count motions at a steady rate, each deadline absolute from
    // the start on CLOCK_MONOTONIC so that late wake-ups do not add up; a new
    // position for every motion; returns once mutter has handled all of them.
    // run.connector is the constructor's business and is ignored here. Throws
    // std::invalid_argument for a rate that is not positive or an area of
    // fewer than two pixels, std::runtime_error when the bus fails.
    RunResult InjectMoves(const MoveRun& run);

    // Everything sent so far has been handled by mutter.
    void Sync();

private:
    void Motion(int x, int y);

    DBusConnection* bus_ = nullptr;
    std::string session_;  // the remote-desktop session's object path
    std::string stream_;   // the screen-cast stream's object path
    std::optional<std::pair<int, int>> last_;  // where the last motion went
};

// Parses the command line of the mutterinject tool; returns an error text, or
// nothing on success.
std::optional<std::string> ParseCommandLine(int argc, const char* const* argv, MoveRun& run);

}  // namespace mutterinject
