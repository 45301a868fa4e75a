// The pointer's image over the program's windows: the arrow of the user's
// cursor theme (XCURSOR_THEME, XCURSOR_SIZE; libwayland-cursor's own arrow
// when there is none), drawn at the window's integer scale. The window asks
// for no other shape.
#pragma once

#include <cstdint>

#include <wayland-client.h>
#include <wayland-cursor.h>

namespace wayland_platform {

class Cursor
{
public:
    explicit Cursor(wl_compositor* compositor, wl_shm* shm);
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // Shows the arrow at `scale` for the pointer's enter of `serial`.
    void Show(wl_pointer* pointer, std::uint32_t serial, int scale);

private:
    bool Load(int scale);

    wl_shm* shm_;
    wl_surface* surface_;
    wl_cursor_theme* theme_ = nullptr;
    wl_cursor* arrow_ = nullptr;
    int loadedScale_ = 0;
};

}  // namespace wayland_platform
