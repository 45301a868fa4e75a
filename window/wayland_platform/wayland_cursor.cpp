/*
 * Puts the theme's arrow on a surface of its own and hands that surface to the pointer. The
 * constructor settles the logical size and loads a theme for it; Show works out the pixel size for
 * a window's scale, has Load swap the theme if that size differs, and commits the image before
 * setting the cursor. One theme is held at a time, so moving between windows of different scales
 * loads again.
 */
#include "wayland_cursor.h"

#include <QByteArray>
#include <QSize>
#include <QtGlobal>

#include <algorithm>

#include "scaled_size.h"
#include "wayland_connection.h"

namespace wayland_platform {

namespace {

constexpr int DefaultSize = 24;  // the size desktops default to

}  // namespace

Cursor::Cursor(const Connection& connection)
    : shm_(connection.shm()), surface_(wl_compositor_create_surface(connection.compositor())),
      viewport_(SurfaceViewport::Create(connection, surface_))
{
    bool sized = false;
    size_ = qEnvironmentVariableIntValue("XCURSOR_SIZE", &sized);
    if (!sized || size_ <= 0)
        size_ = DefaultSize;
    // A theme's files take tens of milliseconds to load: at start, not in
    // the dispatch of the pointer's first enter, while motions pile up.
    Load(size_);
}

Cursor::~Cursor()
{
    if (theme_ != nullptr)
        wl_cursor_theme_destroy(theme_);
    // Reset by hand: members are destroyed after this body, when the surface the viewport belongs
    // to would already be gone.
    viewport_.reset();
    wl_surface_destroy(surface_);
}

bool Cursor::Load(int pixels)
{
    if (pixels == loadedPixels_)
        return arrow_ != nullptr;
    if (theme_ != nullptr)
        wl_cursor_theme_destroy(theme_);
    const QByteArray name = qgetenv("XCURSOR_THEME");
    // The theme's images of the size nearest `pixels`.
    theme_ = wl_cursor_theme_load(name.isEmpty() ? nullptr : name.constData(), pixels, shm_);
    arrow_ = nullptr;
    if (theme_ != nullptr)
        for (const char* shape : {"left_ptr", "default", "arrow"})
            if (arrow_ == nullptr)
                arrow_ = wl_cursor_theme_get_cursor(theme_, shape);
    // Recorded on failure too, so a theme without an arrow is not loaded again at each Show of the
    // same size.
    loadedPixels_ = pixels;
    return arrow_ != nullptr;
}

void Cursor::Show(wl_pointer* pointer, std::uint32_t serial, int scale)
{
    const bool fractional = scale % ScaleUnit != 0 && viewport_ != nullptr;
    // At size 24, a scale of 240 gives integer 2 and asks for 48 pixels; 180 with a viewport gives
    // integer 1 and asks for 36. Without a viewport, 180 rounds down to 1.
    const int integer = fractional ? 1 : std::max(1, scale / ScaleUnit);
    if (!Load(fractional ? Scaled(size_, scale) : size_ * integer))
        return;
    wl_cursor_image* image = arrow_->images[0];
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (buffer == nullptr)
        return;
    const int width = static_cast<int>(image->width);
    const int height = static_cast<int>(image->height);
    int hotspotX = static_cast<int>(image->hotspot_x) / integer;
    int hotspotY = static_cast<int>(image->hotspot_y) / integer;
    if (fractional) {
        viewport_->SetSize(QSize(std::max(1, Unscaled(width, scale)), std::max(1, Unscaled(height, scale))));
        hotspotX = Unscaled(static_cast<int>(image->hotspot_x), scale);
        hotspotY = Unscaled(static_cast<int>(image->hotspot_y), scale);
    } else if (viewport_ != nullptr) {
        // A size left by an earlier fractional Show would otherwise still apply to this buffer.
        viewport_->Clear();
    }
    wl_surface_set_buffer_scale(surface_, integer);
    wl_surface_attach(surface_, buffer, 0, 0);
    wl_surface_damage_buffer(surface_, 0, 0, width, height);
    wl_surface_commit(surface_);
    wl_pointer_set_cursor(pointer, serial, surface_, hotspotX, hotspotY);
}

}  // namespace wayland_platform
