// Real pointer input on mutter, GNOME's compositor, through its remote-desktop
// service on the D-Bus session bus: a remote-desktop session with a screen
// cast of one monitor, whose stream gives absolute positions their meaning
// (mutter needs PipeWire running to start it). Each motion is one method call
// that expects no reply, so motions go out at a steady rate without waiting
// for mutter; mutter turns each one into one pointer motion of its own.
#pragma once

#include <optional>
#include <string>

#include "motion_pointer.h"
#include "paced_run.h"
#include "screen_walk.h"

struct DBusConnection;

namespace mutterinject {

// A rectangle of the recorded monitor in its own pixels (with one monitor at
// the origin and scale 1, the compositor's logical pixels), and the walk
// through it.
using pointer_pacing::ScreenRect;
using pointer_pacing::WalkPosition;

struct MoveRun : pointer_pacing::PacedRun {
    std::string connector;  // the monitor to record; empty: the primary one
};

using pointer_pacing::RunResult;

// A remote-desktop session on mutter that lives as long as the object: the
// pointer it moves is one device of mutter's seat, made with the session.
// MoveTo and InjectMoves return once mutter has handled every motion;
// InjectMoves leaves run.connector to the constructor.
class RemotePointer final : public pointer_pacing::MotionPointer
{
public:
    // Connects to the session bus (DBUS_SESSION_BUS_ADDRESS), opens the
    // session and records `connector` (empty: the primary monitor). Throws
    // std::runtime_error when there is no bus, no mutter on it, or mutter
    // cannot start the session (no PipeWire).
    explicit RemotePointer(const std::string& connector = {});
    ~RemotePointer() override;
    RemotePointer(const RemotePointer&) = delete;
    RemotePointer& operator=(const RemotePointer&) = delete;

    void Sync() override;
    // Presses or releases `button` (a Linux input code, BTN_LEFT) where the
    // pointer is; returns once mutter has handled it.
    void SetButton(int button, bool pressed);
    // Presses or releases `key` (a Linux input code, KEY_ENTER) on the
    // session's keyboard, for the window that has the focus; returns once
    // mutter has handled it.
    void SetKey(int key, bool pressed);

private:
    void SendMotion(int x, int y) override;

    DBusConnection* bus_ = nullptr;
    std::string session_;  // the remote-desktop session's object path
    std::string stream_;   // the screen-cast stream's object path
};

// Parses the command line of the mutterinject tool; returns an error text, or
// nothing on success.
std::optional<std::string> ParseCommandLine(int argc, const char* const* argv, MoveRun& run);

}  // namespace mutterinject
