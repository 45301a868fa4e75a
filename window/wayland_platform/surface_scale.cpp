/*
 * Wraps the compositor's viewport and fractional-scale objects for one surface; a build without
 * those protocols gets stubs that do nothing. Both factories return null where the connection does
 * not draw at fractional scales, so a caller tests the pointer and falls back to integer scales.
 * Each wrapper destroys its protocol object with itself and remembers the last value, so a
 * repeated size or scale causes no request or callback.
 */
#include "surface_scale.h"

#include <utility>

#include "wayland_connection.h"

#if MOUSE_RATE_FRACTIONAL_SCALE
#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#endif

namespace wayland_platform {

#if MOUSE_RATE_FRACTIONAL_SCALE

std::unique_ptr<SurfaceViewport> SurfaceViewport::Create(const Connection& connection, wl_surface* surface)
{
    if (!connection.DrawsAtFractionalScales())
        return nullptr;
    return std::unique_ptr<SurfaceViewport>(
        new SurfaceViewport(wp_viewporter_get_viewport(connection.viewporter(), surface)));
}

SurfaceViewport::~SurfaceViewport()
{
    wp_viewport_destroy(viewport_);
}

void SurfaceViewport::SetSize(QSize logical)
{
    // An empty size is kept back: the protocol takes only positive sizes here, or -1 for both to
    // unset, and anything else is a protocol error.
    if (logical == size_ || logical.isEmpty())
        return;
    size_ = logical;
    wp_viewport_set_destination(viewport_, logical.width(), logical.height());
}

void SurfaceViewport::Clear()
{
    if (!size_.isValid())
        return;
    size_ = QSize();
    wp_viewport_set_destination(viewport_, -1, -1);
}

std::unique_ptr<PreferredScale> PreferredScale::Create(const Connection& connection, wl_surface* surface,
                                                       std::function<void(int)> changed)
{
    if (!connection.DrawsAtFractionalScales())
        return nullptr;
    return std::unique_ptr<PreferredScale>(new PreferredScale(
        wp_fractional_scale_manager_v1_get_fractional_scale(connection.fractionalScaleManager(), surface),
        std::move(changed)));
}

PreferredScale::PreferredScale(wp_fractional_scale_v1* object, std::function<void(int)> changed)
    : object_(object), changed_(std::move(changed))
{
    static const wp_fractional_scale_v1_listener listener = {OnPreferredScale};
    // libwayland keeps both pointers without copying, hence the static listener and an object that
    // stays at one address.
    wp_fractional_scale_v1_add_listener(object_, &listener, this);
}

PreferredScale::~PreferredScale()
{
    wp_fractional_scale_v1_destroy(object_);
}

void PreferredScale::OnPreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale)
{
    auto* preferred = static_cast<PreferredScale*>(data);
    const int units = scale > 0 ? static_cast<int>(scale) : 0;
    if (units == 0 || units == preferred->scale_)
        return;
    // Stored before the call, so scale() read inside the callback already gives the new value.
    preferred->scale_ = units;
    preferred->changed_(units);
}

#else  // built without the protocols: integer scales only

std::unique_ptr<SurfaceViewport> SurfaceViewport::Create(const Connection&, wl_surface*)
{
    return nullptr;
}
SurfaceViewport::~SurfaceViewport() = default;
void SurfaceViewport::SetSize(QSize) {}
void SurfaceViewport::Clear() {}

std::unique_ptr<PreferredScale> PreferredScale::Create(const Connection&, wl_surface*, std::function<void(int)>)
{
    return nullptr;
}
PreferredScale::~PreferredScale() = default;

#endif

}  // namespace wayland_platform
