/*
 * A small surface of its own carries the arrow, and Show() gives that surface to the pointer.
 * Load() keeps one theme at a time, for the last scale asked for, so repeated calls at one scale
 * read no files. The theme owns the arrow and its pixel buffers, so both are fetched again after a
 * reload.
 */
#include "wayland_cursor.h"

#include <QByteArray>
#include <QtGlobal>

namespace wayland_platform {

namespace {

constexpr int DefaultSize = 24;  // the size desktops default to

}  // namespace

Cursor::Cursor(wl_compositor* compositor, wl_shm* shm)
    : shm_(shm), surface_(wl_compositor_create_surface(compositor))
{
    // A theme's files take tens of milliseconds to load: at start, not in
    // the dispatch of the pointer's first enter, while motions pile up.
    Load(1);
}

Cursor::~Cursor()
{
    if (theme_ != nullptr)
        wl_cursor_theme_destroy(theme_);
    wl_surface_destroy(surface_);
}

bool Cursor::Load(int scale)
{
    // loadedScale_ starts at 0, so the constructor's Load(1) does load. A failed load is
    // remembered too and not retried until the scale changes.
    if (scale == loadedScale_)
        return arrow_ != nullptr;
    if (theme_ != nullptr)
        wl_cursor_theme_destroy(theme_);
    bool sized = false;
    int size = qEnvironmentVariableIntValue("XCURSOR_SIZE", &sized);
    // An unset, non-numeric or non-positive XCURSOR_SIZE falls back to 24, which at scale 2 loads
    // a 48 pixel theme.
    if (!sized || size <= 0)
        size = DefaultSize;
    const QByteArray name = qgetenv("XCURSOR_THEME");
    theme_ = wl_cursor_theme_load(name.isEmpty() ? nullptr : name.constData(), size * scale, shm_);
    // The old arrow went with the old theme.
    arrow_ = nullptr;
    if (theme_ != nullptr)
        for (const char* shape : {"left_ptr", "default", "arrow"})
            if (arrow_ == nullptr)
                arrow_ = wl_cursor_theme_get_cursor(theme_, shape);
    loadedScale_ = scale;
    return arrow_ != nullptr;
}

void Cursor::Show(wl_pointer* pointer, std::uint32_t serial, int scale)
{
    if (!Load(scale))
        return;
    // Only the first image is used, so an animated cursor stands still.
    wl_cursor_image* image = arrow_->images[0];
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (buffer == nullptr)
        return;
    wl_surface_set_buffer_scale(surface_, scale);
    wl_surface_attach(surface_, buffer, 0, 0);
    wl_surface_damage_buffer(surface_, 0, 0, static_cast<std::int32_t>(image->width),
                             static_cast<std::int32_t>(image->height));
    wl_surface_commit(surface_);
    // The hotspot is given in surface units, not buffer pixels: 8 at scale 2 becomes 4.
    wl_pointer_set_cursor(pointer, serial, surface_, static_cast<std::int32_t>(image->hotspot_x) / scale,
                          static_cast<std::int32_t>(image->hotspot_y) / scale);
}

}  // namespace wayland_platform
