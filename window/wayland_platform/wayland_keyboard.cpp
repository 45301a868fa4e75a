/*
 * Turns the compositor's keyboard events into Qt key events for the window that has the focus.
 * OnKeymap builds the xkb state that OnKey and OnModifiers read, so both do nothing until a keymap
 * has compiled; OnEnter and OnLeave set the focus that keys and repeats go to. A press also passes
 * to StartRepeat, which arms one timer for one held key, and Repeat sends that key again until its
 * release, a focus change, a new keymap or another press stops it.
 */
#include "wayland_keyboard.h"

#include <QWindow>

#include <QtGui/private/qxkbcommon_p.h>
#include "qt_private_api.h"

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>

#include "wayland_window.h"

namespace wayland_platform {

const wl_keyboard_listener Keyboard::Listener = {OnKeymap, OnEnter, OnLeave, OnKey, OnModifiers, OnRepeatInfo};

Keyboard::Keyboard(wl_keyboard* keyboard)
    : keyboard_(keyboard), context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS))
{
    wl_keyboard_add_listener(keyboard_, &Listener, this);
    // Precise: a coarse timer may fire 5% early, before the compositor's delay.
    repeatTimer_.setTimerType(Qt::PreciseTimer);
    repeatTimer_.callOnTimeout([this] { Repeat(); });
}

Keyboard::~Keyboard()
{
    if (state_ != nullptr)
        xkb_state_unref(state_);
    if (keymap_ != nullptr)
        xkb_keymap_unref(keymap_);
    if (context_ != nullptr)
        xkb_context_unref(context_);
    // The release request exists from this version on and tells the compositor; on older ones
    // destroying the client's proxy is all there is.
    if (wl_keyboard_get_version(keyboard_) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
        wl_keyboard_release(keyboard_);
    else
        wl_keyboard_destroy(keyboard_);
}

void Keyboard::Forget(const Window* window)
{
    if (focus_ == window) {
        focus_ = nullptr;
        repeatTimer_.stop();
    }
}

void Keyboard::OnKeymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size)
{
    auto* keyboard = static_cast<Keyboard*>(data);
    // An unknown format or a missing context takes the same exit as a failed mapping, and the
    // earlier keymap stays in use.
    void* text = format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && keyboard->context_ != nullptr
                     ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0)
                     : MAP_FAILED;
    // The descriptor is the client's to close on every path; a mapping outlives it.
    close(fd);
    if (text == MAP_FAILED)
        return;
    xkb_keymap* keymap = xkb_keymap_new_from_string(keyboard->context_, static_cast<const char*>(text),
                                                    XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (keymap == nullptr)
        return;
    keyboard->repeatTimer_.stop();  // its code may mean another key now
    if (keyboard->state_ != nullptr)
        xkb_state_unref(keyboard->state_);
    if (keyboard->keymap_ != nullptr)
        xkb_keymap_unref(keyboard->keymap_);
    keyboard->keymap_ = keymap;
    // A fresh state holds no modifiers, while modifiers_ keeps its last value until the next
    // OnModifiers.
    keyboard->state_ = xkb_state_new(keymap);
}

void Keyboard::OnEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*)
{
    auto* keyboard = static_cast<Keyboard*>(data);
    keyboard->repeatTimer_.stop();
    keyboard->focus_ = Window::FromSurface(surface);
    if (keyboard->focus_ != nullptr)
        qt_private_api::ActivateWindow(keyboard->focus_->window());
}

void Keyboard::OnLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface)
{
    auto* keyboard = static_cast<Keyboard*>(data);
    keyboard->repeatTimer_.stop();
    // A leave for a surface other than the focused window's changes no focus. The null check keeps
    // a missing focus from matching a surface that has no window.
    if (keyboard->focus_ != nullptr && keyboard->focus_ == Window::FromSurface(surface)) {
        keyboard->focus_ = nullptr;
        qt_private_api::ActivateWindow(nullptr);
    }
}

void Keyboard::OnKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t time, std::uint32_t key,
                     std::uint32_t state)
{
    auto* keyboard = static_cast<Keyboard*>(data);
    if (keyboard->focus_ == nullptr || keyboard->state_ == nullptr)
        return;
    // Key 30, for example, becomes code 38, which the xkb calls below and held_ use.
    const xkb_keycode_t code = key + 8;  // evdev's codes start 8 below X's
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(keyboard->state_, code);
    const int qtKey = qt_private_api::QtKey(sym, keyboard->modifiers_, keyboard->state_, code);
    const QString text = QXkbCommon::lookupString(keyboard->state_, code);
    const bool pressed = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    QWindowSystemInterface::handleExtendedKeyEvent(keyboard->focus_->window(), time,
                                                   pressed ? QEvent::KeyPress : QEvent::KeyRelease, qtKey,
                                                   keyboard->modifiers_, code, sym, 0, text);
    // A new key takes the repeat over; releasing the repeating key ends it.
    if (pressed)
        keyboard->StartRepeat({qtKey, code, sym, text, keyboard->modifiers_, time});
    else if (code == keyboard->held_.code)
        keyboard->repeatTimer_.stop();
}

void Keyboard::OnModifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                           std::uint32_t latched, std::uint32_t locked, std::uint32_t group)
{
    auto* keyboard = static_cast<Keyboard*>(data);
    if (keyboard->state_ == nullptr)
        return;
    // The compositor sends one layout group, already the effective one, so it goes in as the
    // locked layout and the other two layouts stay 0.
    xkb_state_update_mask(keyboard->state_, depressed, latched, locked, 0, 0, group);
    keyboard->modifiers_ = QXkbCommon::modifiers(keyboard->state_);
}

void Keyboard::OnRepeatInfo(void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay)
{
    auto* keyboard = static_cast<Keyboard*>(data);
    // Negative values count as 0. A rate of 0 stops the timer here and keeps StartRepeat from
    // arming it, so Repeat never divides by zero.
    keyboard->repeatRate_ = std::max(rate, 0);
    keyboard->repeatDelayMs_ = std::max(delay, 0);
    if (keyboard->repeatRate_ == 0)
        keyboard->repeatTimer_.stop();
}

void Keyboard::StartRepeat(const HeldKey& key)
{
    repeatTimer_.stop();
    // The timer has already stopped, so pressing a key that does not repeat, as modifiers usually
    // do not, still ends the previous key's repeat.
    if (repeatRate_ == 0 || keymap_ == nullptr || !xkb_keymap_key_repeats(keymap_, key.code))
        return;
    held_ = key;
    repeatTimer_.start(repeatDelayMs_);
}

// Qt's way of a repeat: a release and a press, both marked as repeats.
void Keyboard::Repeat()
{
    if (focus_ == nullptr) {
        repeatTimer_.stop();
        return;
    }
    // The interval is still the one that has just elapsed: a press at 1000 ms with a delay of 400
    // and a rate of 25 repeats at 1400, then 1440.
    held_.time += static_cast<std::uint32_t>(repeatTimer_.interval());
    for (const auto type : {QEvent::KeyRelease, QEvent::KeyPress})
        QWindowSystemInterface::handleExtendedKeyEvent(focus_->window(), held_.time, type, held_.qtKey,
                                                       held_.modifiers, held_.code, held_.sym, 0, held_.text,
                                                       true);
    // After the initial delay the rate sets the pace: 25 a second gives 40 ms. A rate above 1000
    // would divide to 0, so 1 ms is the least.
    repeatTimer_.setInterval(std::max(1000 / repeatRate_, 1));
}

}  // namespace wayland_platform
