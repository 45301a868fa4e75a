// The seat's keyboard, through xkbcommon with Qt's own keysym helpers: the
// compositor's keymap, keys to the window that has the keyboard (the one Qt
// then makes active), and the modifiers held, which pointer events carry too.
// Keys do not repeat.
#pragma once

#include <Qt>

#include <cstdint>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace wayland_platform {

class Window;

class Keyboard
{
public:
    explicit Keyboard(wl_keyboard* keyboard);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    Qt::KeyboardModifiers modifiers() const { return modifiers_; }
    // A window that goes away no longer has the keyboard.
    void Forget(const Window* window);

private:
    static void OnKeymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size);
    static void OnEnter(void* data, wl_keyboard*, std::uint32_t serial, wl_surface* surface, wl_array* keys);
    static void OnLeave(void* data, wl_keyboard*, std::uint32_t serial, wl_surface* surface);
    static void OnKey(void* data, wl_keyboard*, std::uint32_t serial, std::uint32_t time, std::uint32_t key,
                      std::uint32_t state);
    static void OnModifiers(void* data, wl_keyboard*, std::uint32_t serial, std::uint32_t depressed,
                            std::uint32_t latched, std::uint32_t locked, std::uint32_t group);
    static void OnRepeatInfo(void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay);
    static const wl_keyboard_listener Listener;

    wl_keyboard* keyboard_;
    xkb_context* context_;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    Window* focus_ = nullptr;
    Qt::KeyboardModifiers modifiers_;
};

}  // namespace wayland_platform
