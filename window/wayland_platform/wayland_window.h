// A QWindow on the compositor. A top-level window is an xdg_toplevel with the
// window's title, the application's desktop entry as app id, its minimum and
// maximum size, its transient parent, and decorations drawn by the
// compositor where it offers them (xdg-decoration), or else a title bar of
// the program's own above the client area (title_bar.h). A native child window is
// a subsurface of its parent's surface with its own input region (the whole
// surface), so the pointer's events over it name it. Its pixels go to the
// compositor through two shared-memory buffers: only what changed is copied
// and damaged. A top-level draws at the scale the compositor prefers for it,
// fractional ones too, where the compositor offers that (surface_scale.h),
// and otherwise at its output's integer scale; a native child and the title
// bar draw at their top-level's.
#pragma once

#include <qpa/qplatformwindow.h>

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <wayland-client.h>

#include "shm_buffer.h"
#include "surface_scale.h"
#include "title_bar.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace wayland_platform {

class Connection;

class Window final : public QPlatformWindow
{
public:
    Window(QWindow* window, Connection& connection);
    ~Window() override;

    // The window of one of the program's surfaces.
    static Window* FromSurface(wl_surface* surface);

    void setGeometry(const QRect& rect) override;
    void setVisible(bool visible) override;
    WId winId() const override { return reinterpret_cast<WId>(surface_); }
    void setWindowTitle(const QString& title) override;
    void propagateSizeHints() override;
    QMargins frameMargins() const override;
    bool isExposed() const override;
    qreal devicePixelRatio() const override;
    void requestActivateWindow() override {}  // the compositor decides

    // Shows `region` (this window's coordinates) of `source`, where this
    // window's contents start at `offset` (device-independent pixels).
    void Present(const QImage& source, const QRegion& region, QPoint offset);
    // The scale it draws at, in 120ths (scaled_size.h).
    int Scale() const;
    // The device pixels of a buffer of `logical` size at that scale.
    QSize BufferSize(QSize logical) const;

private:
    bool IsTopLevel() const { return subsurface_ == nullptr; }
    void ShowTopLevel();
    // Sends the window geometry, the title bar's and the client area's, where
    // it changed; it takes effect with the next commit.
    void CommitWindowGeometry();
    // The size the window takes when the compositor asks for `asked`: that,
    // if the window's limits allow it.
    QSize SizeFor(QSize asked) const;
    // Takes `size` and exposes the window on its first configure.
    void ApplyConfigure(QSize size);
    // Unmaps the window and tells Qt; DropRole alone, as the window goes.
    void HideTopLevel();
    void DropRole();
    // Native children are exposed while their top-level is.
    void ExposeChildren();
    void SendExpose();
    // A buffer the compositor does not hold, of `pixels`, in `format`.
    ShmBuffer* FreeBuffer(QSize pixels, QImage::Format format);
    // The compositor prefers another scale: Qt is told, and the window and
    // its native children are drawn again at it.
    void OnPreferredScale();

    static void OnSurfaceEnter(void* data, wl_surface*, wl_output* output);
    static void OnSurfaceLeave(void* data, wl_surface*, wl_output* output);
    static void OnXdgSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial);
    static void OnToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                                    wl_array* states);
    static void OnToplevelClose(void* data, xdg_toplevel*);
    static const wl_surface_listener SurfaceListener;
    static const xdg_surface_listener XdgSurfaceListener;
    static const xdg_toplevel_listener ToplevelListener;

    Connection& connection_;
    wl_surface* surface_ = nullptr;
    wl_subsurface* subsurface_ = nullptr;  // for a native child
    xdg_surface* xdgSurface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    zxdg_toplevel_decoration_v1* decoration_ = nullptr;
    std::unique_ptr<TitleBar> titleBar_;  // where the compositor draws no decorations
    QSize configuredSize_;
    bool configuredActive_ = false;
    bool active_ = false;
    QSize sentGeometrySize_;  // the client area's size the geometry was sent for
    bool configured_ = false;
    bool visible_ = false;
    bool exposed_ = false;
    std::unique_ptr<SurfaceViewport> viewport_;   // where fractional scales are drawn
    std::unique_ptr<PreferredScale> preferredScale_;  // a top-level's, there
    int appliedScale_ = 120;  // the buffer scale sent, in 120ths
    bool damageAll_ = true;  // nothing of ours is on screen yet
    static constexpr std::size_t MostBuffers = 4;  // two, unless the compositor holds both
    std::vector<std::unique_ptr<ShmBuffer>> buffers_;
    ShmBuffer* onScreen_ = nullptr;
};

}  // namespace wayland_platform
