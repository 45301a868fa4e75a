// The xdg-shell window both bare Wayland clients make (wayland-baseline and
// wayland-meter-floor): the globals they bind, a pointer whose every motion
// goes to the owner's handler, pings answered as soon as they are read, a
// toplevel of the program's fixed client size, and the event loop that reads
// the socket on the one thread. Facts through bench_report.h: "pointer_enter
// X Y" at the first enter (surface coordinates) and "first_paint_ms" once the
// compositor has shown the first frame.
#pragma once

#include "bench_report.h"
#include "form_layout.h"

#include <wayland-client.h>

#include "xdg-shell-client-protocol.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <poll.h>

namespace bare_wayland {

constexpr int Width = form_layout::ClientWidth;  // the program's client size
constexpr int Height = form_layout::ClientHeight;

struct Window {
    // The owner's: called for every pointer motion, and once the surface may
    // take its first buffer.
    void* owner = nullptr;
    void (*onMotion)(void* owner) = nullptr;
    void (*onFirstConfigure)(void* owner) = nullptr;

    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_surface* surface = nullptr;
    bool configured = false;
    bool painted = false;
    bool entered = false;
    bool closed = false;
};

// --- Pointer and seat ------------------------------------------------------------

inline void OnPointerEnter(void* data, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y)
{
    auto* window = static_cast<Window*>(data);
    if (!window->entered) {
        window->entered = true;
        WriteBenchFact("pointer_enter %d %d", wl_fixed_to_int(x), wl_fixed_to_int(y));
    }
}
inline void OnPointerLeave(void*, wl_pointer*, std::uint32_t, wl_surface*) {}
inline void OnPointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t)
{
    auto* window = static_cast<Window*>(data);
    window->onMotion(window->owner);
}
inline void OnPointerButton(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
inline void OnPointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
inline void OnPointerFrame(void*, wl_pointer*) {}
inline void OnPointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
inline void OnPointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
inline void OnPointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
inline constexpr wl_pointer_listener PointerListener = {
    OnPointerEnter, OnPointerLeave, OnPointerMotion, OnPointerButton, OnPointerAxis,
    OnPointerFrame, OnPointerAxisSource, OnPointerAxisStop, OnPointerAxisDiscrete,
    nullptr,  // axis_value120: newer than the seat version bound
};

inline void OnSeatCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities)
{
    auto* window = static_cast<Window*>(data);
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) != 0 && window->pointer == nullptr) {
        window->pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(window->pointer, &PointerListener, window);
    }
}
inline void OnSeatName(void*, wl_seat*, const char*) {}
inline constexpr wl_seat_listener SeatListener = {OnSeatCapabilities, OnSeatName};

// --- Shell -------------------------------------------------------------------------

inline void OnPing(void*, xdg_wm_base* wmBase, std::uint32_t serial) { xdg_wm_base_pong(wmBase, serial); }
inline constexpr xdg_wm_base_listener WmBaseListener = {OnPing};

inline void OnFrameDone(void* data, wl_callback* callback, std::uint32_t)
{
    wl_callback_destroy(callback);
    auto* window = static_cast<Window*>(data);
    if (!window->painted) {
        window->painted = true;
        WriteBenchFact("first_paint_ms %.1f", MsSinceLaunch());
    }
}
inline constexpr wl_callback_listener FrameListener = {OnFrameDone};

// Asks for the frame callback that reports the first paint; call before the
// commit of a buffer while the window is not yet painted.
inline void WatchFirstPaint(Window& window)
{
    wl_callback_add_listener(wl_surface_frame(window.surface), &FrameListener, &window);
}

inline void OnSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial)
{
    auto* window = static_cast<Window*>(data);
    xdg_surface_ack_configure(surface, serial);
    if (window->configured)
        return;
    window->configured = true;
    window->onFirstConfigure(window->owner);
}
inline constexpr xdg_surface_listener SurfaceListener = {OnSurfaceConfigure};

// The window keeps its size whatever the compositor suggests.
inline void OnToplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
inline void OnToplevelClose(void* data, xdg_toplevel*) { static_cast<Window*>(data)->closed = true; }
// configure_bounds and wm_capabilities are newer than the shell version bound.
inline constexpr xdg_toplevel_listener ToplevelListener = {OnToplevelConfigure, OnToplevelClose, nullptr,
                                                           nullptr};

inline void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version)
{
    auto* window = static_cast<Window*>(data);
    const auto bind = [&](const wl_interface* wanted, std::uint32_t newest) {
        return wl_registry_bind(registry, name, wanted, version < newest ? version : newest);
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        window->compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        window->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        window->wmBase = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 2));
        xdg_wm_base_add_listener(window->wmBase, &WmBaseListener, window);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && window->seat == nullptr) {
        window->seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        wl_seat_add_listener(window->seat, &SeatListener, window);
    }
}
inline void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
inline constexpr wl_registry_listener RegistryListener = {OnGlobal, OnGlobalRemove};

// Binds the compositor, shared memory, the shell and a seat; false when the
// compositor lacks one of them.
inline bool BindGlobals(wl_display* display, Window& window)
{
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &RegistryListener, &window);
    wl_display_roundtrip(display);
    return window.compositor != nullptr && window.shm != nullptr && window.wmBase != nullptr &&
           window.seat != nullptr;
}

// The surface and its toplevel, of a fixed size as the program's window has
// (compositors float it); the first configure calls the owner.
inline void OpenToplevel(Window& window, const char* title, const char* appId)
{
    window.surface = wl_compositor_create_surface(window.compositor);
    xdg_surface* shellSurface = xdg_wm_base_get_xdg_surface(window.wmBase, window.surface);
    xdg_surface_add_listener(shellSurface, &SurfaceListener, &window);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(shellSurface);
    xdg_toplevel_add_listener(toplevel, &ToplevelListener, &window);
    xdg_toplevel_set_title(toplevel, title);
    xdg_toplevel_set_app_id(toplevel, appId);
    xdg_toplevel_set_min_size(toplevel, Width, Height);
    xdg_toplevel_set_max_size(toplevel, Width, Height);
    wl_surface_commit(window.surface);
}

// Reads and dispatches events until the window closes or the connection
// fails, one read per wake-up; a snapshot signal interrupting the wait is not
// an error. `nsUntilDue()` is how long the owner's paced work may wait (-1:
// none is wanted), `due()` does it.
template <class NsUntilDue, class Due>
int RunEventLoop(wl_display* display, const Window& window, NsUntilDue&& nsUntilDue, Due&& due)
{
    pollfd socket{wl_display_get_fd(display), POLLIN, 0};
    while (!window.closed) {
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0)
                return 1;
        }
        wl_display_flush(display);
        const std::int64_t waitNs = nsUntilDue();
        const timespec wait{static_cast<time_t>(waitNs / 1'000'000'000), static_cast<long>(waitNs % 1'000'000'000)};
        const int ready = ppoll(&socket, 1, waitNs < 0 ? nullptr : &wait, nullptr);
        if (ready < 0) {
            wl_display_cancel_read(display);
            if (errno == EINTR)
                continue;
            return 1;
        }
        if (ready == 0)
            wl_display_cancel_read(display);
        else if (wl_display_read_events(display) < 0)
            return 1;
        if (wl_display_dispatch_pending(display) < 0)
            return 1;
        if (nsUntilDue() == 0)
            due();
    }
    return 0;
}

}  // namespace bare_wayland
