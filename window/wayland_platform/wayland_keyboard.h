// The seat's keyboard, through xkbcommon with Qt's own keysym helpers: the
// compositor's keymap, keys to the window that has the keyboard (the one Qt
// then makes active), and the modifiers held, which pointer events carry too.
// A held key repeats as the compositor says (wl_keyboard.repeat_info), on a
// timer of the GUI thread: the compositor sends one press, the client makes
// the repeats.
#pragma once

#include <QString>
#include <QTimer>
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
    // A window that goes away no longer has the keyboard, nor a key repeating.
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

    // The key last pressed, as its press went out; it repeats until released.
    struct HeldKey {
        int qtKey = 0;
        xkb_keycode_t code = 0;
        xkb_keysym_t sym = 0;
        QString text;
        Qt::KeyboardModifiers modifiers;
        std::uint32_t time = 0;  // of the press, then of the last repeat (ms)
    };
    void StartRepeat(const HeldKey& key);
    void Repeat();

    wl_keyboard* keyboard_;
    xkb_context* context_;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    Window* focus_ = nullptr;
    Qt::KeyboardModifiers modifiers_;
    // Until the compositor says otherwise: Qt's own plugin's defaults.
    int repeatRate_ = 25;      // repeats a second; 0: keys do not repeat
    int repeatDelayMs_ = 400;  // from the press to the first repeat
    HeldKey held_;
    QTimer repeatTimer_;
};

}  // namespace wayland_platform
