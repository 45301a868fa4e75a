// Real pointer input on kwin, KDE Plasma's compositor, through its fake-input
// protocol: the connection authenticates once, then moves the pointer to
// absolute positions of the global layout. kwin turns each motion into one
// pointer motion event and one frame for the client under the pointer, as a
// physical mouse's report; the protocol has no way to put several motions
// into one frame. For the tests it also presses buttons and keys.
//
// kwin offers the protocol only to the clients it trusts: an executable that
// a desktop entry names with org_kde_kwin_fake_input among its
// X-KDE-Wayland-Interfaces, or any client when kwin runs with
// KWIN_WAYLAND_NO_PERMISSION_CHECKS=1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "motion_pointer.h"
#include "paced_run.h"
#include "screen_walk.h"
#include "wayland_connection.h"

struct org_kde_kwin_fake_input;

namespace kwininject {

// A rectangle of kwin's global layout in logical pixels, and the walk through it.
using pointer_pacing::ScreenRect;
using pointer_pacing::WalkPosition;

using MoveRun = pointer_pacing::PacedRun;

using pointer_pacing::RunResult;

// A connection to kwin with its fake-input device; the device lives as long
// as the connection. MoveTo and InjectMoves return once kwin has handled
// every motion.
class FakePointer final : public pointer_pacing::MotionPointer
{
public:
    // Connects to `display` (a socket name or absolute path), or to the one
    // WAYLAND_DISPLAY names when null, and authenticates. Throws
    // std::runtime_error when there is no compositor or it does not offer
    // this client fake input with absolute motion.
    explicit FakePointer(const char* display = nullptr);
    ~FakePointer() override;

    void Sync() override { connection_.Sync(); }

    // Presses or releases the button of Linux evdev code `button` (BTN_LEFT
    // from <linux/input-event-codes.h>); returns once kwin has handled it.
    void Button(std::uint32_t button, bool pressed);

private:
    void SendMotion(int x, int y) override;

    pointer_pacing::WaylandConnection connection_;
    org_kde_kwin_fake_input* input_ = nullptr;
};

// A connection to kwin with a fake-input device for keys, which kwin sends to
// the window with the keyboard focus as a physical keyboard's. Needs version
// 4 of the protocol (kwin 5.27 has it).
class FakeKeyboard
{
public:
    // As FakePointer's; throws also when kwin's fake input has no keys.
    explicit FakeKeyboard(const char* display = nullptr);
    ~FakeKeyboard();

    // Presses, releases, or presses and releases the key of Linux evdev code
    // `key` (KEY_ENTER from <linux/input-event-codes.h>); returns once kwin
    // has handled it.
    void Press(std::uint32_t key) { Send(key, true); }
    void Release(std::uint32_t key) { Send(key, false); }
    void Tap(std::uint32_t key)
    {
        Press(key);
        Release(key);
    }

private:
    void Send(std::uint32_t key, bool pressed);

    pointer_pacing::WaylandConnection connection_;
    org_kde_kwin_fake_input* input_ = nullptr;
};

// Parses the command line of the kwininject tool; returns an error text, or
// nothing on success.
std::optional<std::string> ParseCommandLine(int argc, const char* const* argv, MoveRun& run);

// The same for one line of --stdin: the options separated by white space.
std::optional<std::string> ParseRunLine(const std::string& line, MoveRun& run);

}  // namespace kwininject
