// What draws a surface at the compositor's preferred fractional scale, where
// it offers one (wp_fractional_scale_v1 with wp_viewporter): the surface's
// viewport, which shows a buffer of any number of pixels at the surface's
// logical size, and, for a top-level surface, the scale the compositor
// prefers for it, which follows the window from output to output. Without
// them the windows draw at the output's integer scale (wl_surface's buffer
// scale). Nothing here runs per pointer motion.
#pragma once

#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>

#include <wayland-client.h>

struct wp_fractional_scale_v1;
struct wp_viewport;

namespace wayland_platform {

class Connection;

class SurfaceViewport
{
public:
    // Null where the compositor does not draw at fractional scales.
    static std::unique_ptr<SurfaceViewport> Create(const Connection& connection, wl_surface* surface);
    ~SurfaceViewport();
    SurfaceViewport(const SurfaceViewport&) = delete;
    SurfaceViewport& operator=(const SurfaceViewport&) = delete;

    // The surface's logical size from its next commit on, whatever the
    // buffer's; sent when it changed.
    void SetSize(QSize logical);
    // Back to the buffer's own size (at its buffer scale).
    void Clear();

private:
    explicit SurfaceViewport(wp_viewport* viewport) : viewport_(viewport) {}

    wp_viewport* viewport_;
    QSize size_;
};

class PreferredScale
{
public:
    // `changed` gets each new scale, in 120ths. Null where the compositor
    // does not draw at fractional scales.
    static std::unique_ptr<PreferredScale> Create(const Connection& connection, wl_surface* surface,
                                                  std::function<void(int)> changed);
    ~PreferredScale();
    PreferredScale(const PreferredScale&) = delete;
    PreferredScale& operator=(const PreferredScale&) = delete;

    // In 120ths; 0 until the compositor said.
    int scale() const { return scale_; }

private:
    PreferredScale(wp_fractional_scale_v1* object, std::function<void(int)> changed);
    static void OnPreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale);

    wp_fractional_scale_v1* object_;
    std::function<void(int)> changed_;
    int scale_ = 0;
};

}  // namespace wayland_platform
