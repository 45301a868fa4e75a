// The Wayland yardstick for the whole-program figures: a bare xdg-shell
// window of the program's client size that only counts pointer motion events
// and notes the time of each, read as it handles the event. It answers the
// compositor's liveness pings as soon as it reads them, between motions, as
// any plain client does. What it costs per motion is what any Wayland client
// pays on this machine; the program is judged against it side by side.
//
// Reports through bench_report.h: SIGUSR1 writes a snapshot, SIGTERM a last
// one before exiting 0. Facts: "first_paint_ms" once the compositor has shown
// the first frame, and "pointer_enter X Y" at the first enter, in surface
// coordinates, so that a script that knows where it put the pointer knows
// where the window is.
#include "bench_report.h"
#include "form_layout.h"

#include <wayland-client.h>

#include "xdg-shell-client-protocol.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr int BaselineWidth = form_layout::ClientWidth;  // the program's client size
constexpr int BaselineHeight = form_layout::ClientHeight;
constexpr std::uint32_t ButtonFace = 0xFFF0F0F0;  // ARGB, opaque light grey

struct Client {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_surface* surface = nullptr;
    wl_buffer* buffer = nullptr;
    bool configured = false;
    bool painted = false;
    bool entered = false;
    bool closed = false;
};

// --- Pointer: every motion counts ------------------------------------------

void OnPointerEnter(void* data, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y)
{
    auto* client = static_cast<Client*>(data);
    if (!client->entered) {
        client->entered = true;
        WriteBenchFact("pointer_enter %d %d", wl_fixed_to_int(x), wl_fixed_to_int(y));
    }
}
void OnPointerLeave(void*, wl_pointer*, std::uint32_t, wl_surface*) {}
void OnPointerMotion(void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t)
{
    RecordHandledMove(MonotonicNs());
}
void OnPointerButton(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void OnPointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void OnPointerFrame(void*, wl_pointer*) {}
void OnPointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void OnPointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void OnPointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

constexpr wl_pointer_listener PointerListener = {
    OnPointerEnter, OnPointerLeave, OnPointerMotion, OnPointerButton, OnPointerAxis,
    OnPointerFrame, OnPointerAxisSource, OnPointerAxisStop, OnPointerAxisDiscrete,
    nullptr,  // axis_value120: newer than the seat version bound
};

void OnSeatCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities)
{
    auto* client = static_cast<Client*>(data);
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) != 0 && client->pointer == nullptr) {
        client->pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(client->pointer, &PointerListener, client);
    }
}
void OnSeatName(void*, wl_seat*, const char*) {}
constexpr wl_seat_listener SeatListener = {OnSeatCapabilities, OnSeatName};

// --- Shell: pings answered at once, one buffer attached once -----------------

void OnPing(void*, xdg_wm_base* wmBase, std::uint32_t serial) { xdg_wm_base_pong(wmBase, serial); }
constexpr xdg_wm_base_listener WmBaseListener = {OnPing};

void OnFrameDone(void* data, wl_callback* callback, std::uint32_t)
{
    wl_callback_destroy(callback);
    auto* client = static_cast<Client*>(data);
    if (!client->painted) {
        client->painted = true;
        WriteBenchFact("first_paint_ms %.1f", MsSinceLaunch());
    }
}
constexpr wl_callback_listener FrameListener = {OnFrameDone};

void OnSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial)
{
    auto* client = static_cast<Client*>(data);
    xdg_surface_ack_configure(surface, serial);
    if (client->configured)
        return;
    client->configured = true;
    wl_surface_attach(client->surface, client->buffer, 0, 0);
    wl_surface_damage(client->surface, 0, 0, BaselineWidth, BaselineHeight);
    wl_callback_add_listener(wl_surface_frame(client->surface), &FrameListener, client);
    wl_surface_commit(client->surface);
}
constexpr xdg_surface_listener SurfaceListener = {OnSurfaceConfigure};

// The window keeps its size whatever the compositor suggests.
void OnToplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
void OnToplevelClose(void* data, xdg_toplevel*) { static_cast<Client*>(data)->closed = true; }
// configure_bounds and wm_capabilities are newer than the shell version bound.
constexpr xdg_toplevel_listener ToplevelListener = {OnToplevelConfigure, OnToplevelClose, nullptr, nullptr};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version)
{
    auto* client = static_cast<Client*>(data);
    const auto bind = [&](const wl_interface* wanted, std::uint32_t newest) {
        return wl_registry_bind(registry, name, wanted, version < newest ? version : newest);
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        client->compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        client->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        client->wmBase = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 2));
        xdg_wm_base_add_listener(client->wmBase, &WmBaseListener, client);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && client->seat == nullptr) {
        client->seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        wl_seat_add_listener(client->seat, &SeatListener, client);
    }
}
void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener RegistryListener = {OnGlobal, OnGlobalRemove};

// One shared-memory buffer in the form's button-face grey.
wl_buffer* MakeBuffer(wl_shm* shm)
{
    constexpr int stride = BaselineWidth * 4;
    constexpr int size = stride * BaselineHeight;
    const int fd = memfd_create("wayland-baseline", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0)
        return nullptr;
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    auto* argb = static_cast<std::uint32_t*>(pixels);
    for (int i = 0; i < BaselineWidth * BaselineHeight; ++i)
        argb[i] = ButtonFace;
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, BaselineWidth, BaselineHeight, stride, WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

// Reads and dispatches events until the window closes or the connection
// fails; a snapshot signal interrupting the wait is not an error.
int RunEventLoop(wl_display* display, const Client& client)
{
    pollfd socket{wl_display_get_fd(display), POLLIN, 0};
    while (!client.closed) {
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0)
                return 1;
        }
        wl_display_flush(display);
        if (poll(&socket, 1, -1) < 0) {
            wl_display_cancel_read(display);
            if (errno == EINTR)
                continue;
            return 1;
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0)
            return 1;
    }
    return 0;
}

}  // namespace

int main()
{
    OpenBenchReport(TermHandling::SnapshotOnTerm);

    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr)
        return 1;
    Client client;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &RegistryListener, &client);
    wl_display_roundtrip(display);
    if (client.compositor == nullptr || client.shm == nullptr || client.wmBase == nullptr ||
        client.seat == nullptr)
        return 1;
    client.buffer = MakeBuffer(client.shm);
    if (client.buffer == nullptr)
        return 1;

    client.surface = wl_compositor_create_surface(client.compositor);
    xdg_surface* shellSurface = xdg_wm_base_get_xdg_surface(client.wmBase, client.surface);
    xdg_surface_add_listener(shellSurface, &SurfaceListener, &client);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(shellSurface);
    xdg_toplevel_add_listener(toplevel, &ToplevelListener, &client);
    xdg_toplevel_set_title(toplevel, "wayland baseline");
    xdg_toplevel_set_app_id(toplevel, "wayland-baseline");
    // A fixed size, as the program's window has: compositors float it.
    xdg_toplevel_set_min_size(toplevel, BaselineWidth, BaselineHeight);
    xdg_toplevel_set_max_size(toplevel, BaselineWidth, BaselineHeight);
    wl_surface_commit(client.surface);

    return RunEventLoop(display, client);
}
