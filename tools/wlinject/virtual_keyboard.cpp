/*
 * Opens its own Wayland connection, puts one virtual keyboard on a seat, gives it a keymap and
 * then sends key events through it. The constructor runs in a fixed order: connect, collect the
 * globals in one round trip, create the keyboard, upload the keymap. Key events come after that,
 * and every one waits for a round trip, so a lost connection shows up as an exception from the
 * call that met it.
 */
#include "virtual_keyboard.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "deadline_clock.h"

namespace wlinject {

namespace {

struct Globals {
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* manager = nullptr;

    // Runs inside the constructor's first round trip, once per global the compositor offers. The
    // first seat is kept and later ones are ignored.
    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t)
    {
        auto* globals = static_cast<Globals*>(data);
        const std::string_view offered = interface;
        if (offered == wl_seat_interface.name && globals->seat == nullptr)
            globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        else if (offered == zwp_virtual_keyboard_manager_v1_interface.name)
            globals->manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
    // Has nothing to do, but libwayland needs a handler for each event a listener can receive.
    static void GlobalRemove(void*, wl_registry*, uint32_t) {}
};

// The default keymap (XKB_DEFAULT_LAYOUT and its kin, else "us") as the text
// a keymap request carries, with its terminating NUL.
std::string DefaultKeymapText()
{
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
        xkb_context_new(XKB_CONTEXT_NO_FLAGS), &xkb_context_unref);
    if (!context)
        throw std::runtime_error("cannot make an xkb context");
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
        xkb_keymap_new_from_names(context.get(), nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS), &xkb_keymap_unref);
    if (!keymap)
        throw std::runtime_error("cannot compile the default xkb keymap");
    // The caller owns the returned text, which comes from malloc, hence free as the deleter.
    std::unique_ptr<char, decltype(&free)> text(xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1),
                                                &free);
    // The added NUL counts in size(), so the size sent with the keymap covers it: 5 characters of
    // text give 6 bytes.
    return std::string(text.get()) + '\0';
}

// The protocol's timestamps: milliseconds, wrapping.
std::uint32_t NowMs()
{
    const timespec t = pointer_pacing::Now();
    // 5 s and 250,000,000 ns give 5250. The sum is made in 64 bits and only then cut to 32, so it
    // wraps after about 49.7 days.
    return static_cast<std::uint32_t>(static_cast<unsigned long long>(t.tv_sec) * 1000U +
                                      static_cast<unsigned long long>(t.tv_nsec) / 1'000'000U);
}

}  // namespace

VirtualKeyboard::VirtualKeyboard(const char* display)
{
    display_ = wl_display_connect(display);
    if (display_ == nullptr)
        throw std::runtime_error(std::string("cannot connect to the Wayland compositor: ") +
                                 std::strerror(errno));
    Globals globals;
    static const wl_registry_listener registryListener = {Globals::Global, Globals::GlobalRemove};
    wl_registry* registry = wl_display_get_registry(display_);
    wl_registry_add_listener(registry, &registryListener, &globals);
    // The callbacks fill `globals` during this call. The registry is destroyed right after it, so
    // no later event can write to this local.
    wl_display_roundtrip(display_);
    wl_registry_destroy(registry);
    // The destructor does not run when a constructor throws, so the connection is closed here.
    if (globals.manager == nullptr || globals.seat == nullptr) {
        if (globals.seat != nullptr)
            wl_seat_destroy(globals.seat);
        wl_display_disconnect(display_);
        throw std::runtime_error("the compositor offers no zwp_virtual_keyboard_manager_v1");
    }
    keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.manager, globals.seat);
    zwp_virtual_keyboard_manager_v1_destroy(globals.manager);
    wl_seat_destroy(globals.seat);

    // The compositor maps the keymap from a file: a memory file of our own.
    const std::string keymap = DefaultKeymapText();
    const int fd = memfd_create("wlinject-keymap", MFD_CLOEXEC);
    // A short write counts as a failure too, since the compositor would map a cut-off keymap.
    const bool written = fd >= 0 && write(fd, keymap.data(), keymap.size()) == static_cast<ssize_t>(keymap.size());
    if (written)
        zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                       static_cast<uint32_t>(keymap.size()));
    if (fd >= 0)
        close(fd);  // the request has sent its own copy of the descriptor
    // The round trip makes sure the compositor has processed the keymap before a key event can
    // follow.
    if (!written || wl_display_roundtrip(display_) == -1) {
        zwp_virtual_keyboard_v1_destroy(keyboard_);
        wl_display_disconnect(display_);
        throw std::runtime_error("cannot hand the keymap to the compositor");
    }
}

VirtualKeyboard::~VirtualKeyboard()
{
    // The destroy request is only queued here; the flush sends it before the connection closes.
    zwp_virtual_keyboard_v1_destroy(keyboard_);
    wl_display_flush(display_);
    wl_display_disconnect(display_);
}

void VirtualKeyboard::Tap(std::uint32_t key)
{
    Send(key, true);
    Send(key, false);
}

// `key` goes out as the plain evdev code, without the offset of 8 that xkb keycodes carry:
// KEY_ENTER is sent as 28, not 36.
void VirtualKeyboard::Send(std::uint32_t key, bool pressed)
{
    zwp_virtual_keyboard_v1_key(keyboard_, NowMs(), key,
                                pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    if (wl_display_roundtrip(display_) == -1)
        throw std::runtime_error(std::string("lost the compositor: ") +
                                 std::strerror(wl_display_get_error(display_)));
}

}  // namespace wlinject
