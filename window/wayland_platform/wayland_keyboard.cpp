/*
 * Keyboard events from the compositor become Qt key and activation events here. OnKeymap builds
 * the xkb state, OnModifiers keeps it and modifiers_ current, and OnEnter and OnLeave keep focus_
 * on the window that has the keyboard. OnKey needs both a state and a focus, and drops the key
 * when either is missing. The callbacks run inside the connection's dispatch.
 */
#include "wayland_keyboard.h"

#include <QWindow>

#include <QtGui/private/qxkbcommon_p.h>
#include <qpa/qwindowsysteminterface.h>

#include <sys/mman.h>
#include <unistd.h>

#include "wayland_window.h"

namespace wayland_platform {

// The entries must stand in the protocol's event order.
const wl_keyboard_listener Keyboard::Listener = {OnKeymap, OnEnter, OnLeave, OnKey, OnModifiers, OnRepeatInfo};

Keyboard::Keyboard(wl_keyboard* keyboard)
    : keyboard_(keyboard), context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS))
{
    wl_keyboard_add_listener(keyboard_, &Listener, this);
}

Keyboard::~Keyboard()
{
    if (state_ != nullptr)
        xkb_state_unref(state_);
    if (keymap_ != nullptr)
        xkb_keymap_unref(keymap_);
    if (context_ != nullptr)
        xkb_context_unref(context_);
    // The release request tells the compositor that the object is gone. Older versions lack it, so
    // only the client's side can be freed.
    if (wl_keyboard_get_version(keyboard_) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
        wl_keyboard_release(keyboard_);
    else
        wl_keyboard_destroy(keyboard_);
}

// Clears the focus only if it is this window; OnKey then drops keys until the next enter, instead
// of using a dead pointer.
void Keyboard::Forget(const Window* window)
{
    if (focus_ == window)
        focus_ = nullptr;
}

void Keyboard::OnKeymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size)
{
    auto* keyboard = static_cast<Keyboard*>(data);
    // MAP_FAILED also stands for an unknown format or a missing context, so each case reaches the
    // close() below and the descriptor does not leak.
    void* text = format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && keyboard->context_ != nullptr
                     ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0)
                     : MAP_FAILED;
    close(fd);
    if (text == MAP_FAILED)
        return;
    xkb_keymap* keymap = xkb_keymap_new_from_string(keyboard->context_, static_cast<const char*>(text),
                                                    XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    // A keymap that does not compile leaves the previous one in use.
    if (keymap == nullptr)
        return;
    if (keyboard->state_ != nullptr)
        xkb_state_unref(keyboard->state_);
    if (keyboard->keymap_ != nullptr)
        xkb_keymap_unref(keyboard->keymap_);
    keyboard->keymap_ = keymap;
    // The new state has no modifiers set until OnModifiers next fills it.
    keyboard->state_ = xkb_state_new(keymap);
}

void Keyboard::OnEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*)
{
    auto* keyboard = static_cast<Keyboard*>(data);
    // The array of keys already held is ignored, so they produce no press events on entering.
    keyboard->focus_ = Window::FromSurface(surface);
    if (keyboard->focus_ != nullptr)
        QWindowSystemInterface::handleWindowActivated(keyboard->focus_->window(), Qt::ActiveWindowFocusReason);
}

void Keyboard::OnLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface)
{
    auto* keyboard = static_cast<Keyboard*>(data);
    // A leave for a window other than the focused one changes nothing. The null check keeps an
    // unknown surface from matching an absent focus.
    if (keyboard->focus_ != nullptr && keyboard->focus_ == Window::FromSurface(surface)) {
        keyboard->focus_ = nullptr;
        QWindowSystemInterface::handleWindowActivated(nullptr, Qt::ActiveWindowFocusReason);
    }
}

void Keyboard::OnKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t time, std::uint32_t key,
                     std::uint32_t state)
{
    auto* keyboard = static_cast<Keyboard*>(data);
    if (keyboard->focus_ == nullptr || keyboard->state_ == nullptr)
        return;
    // Key 30 becomes keycode 38, which is what the xkb calls below expect.
    const xkb_keycode_t code = key + 8;  // evdev's codes start 8 below X's
    // The lookup only reads the state: the compositor reports modifier changes separately, so the
    // key itself is not fed into it.
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(keyboard->state_, code);
    const int qtKey = QXkbCommon::keysymToQtKey(sym, keyboard->modifiers_, keyboard->state_, code);
    const QString text = QXkbCommon::lookupString(keyboard->state_, code);
    const auto type = state == WL_KEYBOARD_KEY_STATE_PRESSED ? QEvent::KeyPress : QEvent::KeyRelease;
    QWindowSystemInterface::handleExtendedKeyEvent(keyboard->focus_->window(), time, type, qtKey,
                                                   keyboard->modifiers_, code, sym, 0, text);
}

void Keyboard::OnModifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                           std::uint32_t latched, std::uint32_t locked, std::uint32_t group)
{
    auto* keyboard = static_cast<Keyboard*>(data);
    if (keyboard->state_ == nullptr)
        return;
    // The two zeros are the depressed and latched layouts; the compositor sends one effective
    // group, passed as the locked layout.
    xkb_state_update_mask(keyboard->state_, depressed, latched, locked, 0, 0, group);
    // Cached for OnKey and for Connection::modifiers().
    keyboard->modifiers_ = QXkbCommon::modifiers(keyboard->state_);
}

// The listener needs an entry for this event, as libwayland aborts on a null one. The rate and
// delay are unused: OnKey sends one Qt event per event received.
void Keyboard::OnRepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

}  // namespace wayland_platform
