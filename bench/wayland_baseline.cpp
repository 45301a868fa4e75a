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
// coordinates, so that the driver, which knows where it put the pointer, knows
// where the window is.
#include "bench_report.h"
#include "form_layout.h"
#include "wayland_bare_window.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using bare_wayland::Height;
using bare_wayland::Width;
constexpr std::uint32_t ButtonFace = 0xFF000000 | form_layout::FaceColorRgb;  // ARGB, opaque

struct Client {
    bare_wayland::Window window;
    wl_buffer* buffer = nullptr;
};

// Every motion counts.
void OnMotion(void*) { RecordHandledMove(MonotonicNs()); }

// One buffer attached once.
void OnFirstConfigure(void* owner)
{
    auto* client = static_cast<Client*>(owner);
    wl_surface* surface = client->window.surface;
    wl_surface_attach(surface, client->buffer, 0, 0);
    wl_surface_damage(surface, 0, 0, Width, Height);
    bare_wayland::WatchFirstPaint(client->window);
    wl_surface_commit(surface);
}

// One shared-memory buffer in the form's button-face grey.
wl_buffer* MakeBuffer(wl_shm* shm)
{
    constexpr int stride = Width * 4;
    constexpr int size = stride * Height;
    const int fd = memfd_create("wayland-baseline", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0)
        return nullptr;
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    auto* argb = static_cast<std::uint32_t*>(pixels);
    for (int i = 0; i < Width * Height; ++i)
        argb[i] = ButtonFace;
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, Width, Height, stride, WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

}  // namespace

int main()
{
    OpenBenchReport(TermHandling::SnapshotOnTerm);

    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr)
        return 1;
    Client client;
    client.window.owner = &client;
    client.window.onMotion = OnMotion;
    client.window.onFirstConfigure = OnFirstConfigure;
    if (!bare_wayland::BindGlobals(display, client.window))
        return 1;
    client.buffer = MakeBuffer(client.window.shm);
    if (client.buffer == nullptr)
        return 1;
    bare_wayland::OpenToplevel(client.window, "wayland baseline", "wayland-baseline");
    return bare_wayland::RunEventLoop(
        display, client.window, [] { return std::int64_t{-1}; }, [] {});
}
