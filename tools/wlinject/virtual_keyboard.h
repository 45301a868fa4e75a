// Real keyboard input on a wlroots compositor (sway and its kin): one virtual
// keyboard on the compositor's seat with the default xkb keymap, whose keys
// go to the window that has the keyboard focus, as a physical keyboard's do.
#pragma once

#include <cstdint>

struct wl_display;
struct zwp_virtual_keyboard_v1;

namespace wlinject {

class VirtualKeyboard
{
public:
    // Connects to `display` (a socket name or absolute path), or to the one
    // WAYLAND_DISPLAY names when null. Throws std::runtime_error when there
    // is no compositor, it offers no virtual keyboards, or no keymap can be
    // made.
    explicit VirtualKeyboard(const char* display = nullptr);
    ~VirtualKeyboard();
    VirtualKeyboard(const VirtualKeyboard&) = delete;
    VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

    // Presses and releases the key of Linux evdev code `key` (KEY_ENTER from
    // <linux/input-event-codes.h>); returns once the compositor has handled both.
    void Tap(std::uint32_t key);
    // The same, one half at a time: a key held between them repeats in the
    // client that has the focus.
    void Press(std::uint32_t key) { Send(key, true); }
    void Release(std::uint32_t key) { Send(key, false); }

private:
    void Send(std::uint32_t key, bool pressed);

    wl_display* display_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
};

}  // namespace wlinject
