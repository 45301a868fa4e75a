// The pointer's image over the program's windows: the arrow of the user's
// cursor theme (XCURSOR_THEME, XCURSOR_SIZE; libwayland-cursor's own arrow
// when there is none), drawn at the scale of the window it is over. At an
// integer scale the theme's image of that many times the size shows at that
// buffer scale; at a fractional one, the theme's size nearest the scaled size
// shows through a viewport at its logical size. The window asks for no other
// shape.
#pragma once

#include <cstdint>
#include <memory>

#include <wayland-client.h>
#include <wayland-cursor.h>

#include "surface_scale.h"

namespace wayland_platform {

class Connection;

class Cursor
{
public:
    explicit Cursor(const Connection& connection);
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // Shows the arrow at `scale` (in 120ths) for the pointer's enter of `serial`.
    void Show(wl_pointer* pointer, std::uint32_t serial, int scale);

private:
    // The theme at `pixels` a side; false without an arrow.
    bool Load(int pixels);

    wl_shm* shm_;
    wl_surface* surface_;
    std::unique_ptr<SurfaceViewport> viewport_;  // where fractional scales are drawn
    wl_cursor_theme* theme_ = nullptr;
    wl_cursor* arrow_ = nullptr;
    int loadedPixels_ = 0;
    int size_ = 0;  // XCURSOR_SIZE, in logical pixels
};

}  // namespace wayland_platform
