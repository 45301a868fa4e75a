// The title bar the program draws above a top-level window where the
// compositor draws no decorations (GNOME): a subsurface of the window's
// surface right above its client area, inside the window's geometry, that
// shows the window's title and a close button in the application's palette
// and font. Its pointer events come through the window's one pointer: a
// frame library's pointer of its own would make the compositor send every
// motion twice, which a busy compositor cannot afford at 8 kHz.
// A left press on the close button and its release there close the window;
// a left press elsewhere starts the compositor's move, a right press opens
// the compositor's window menu. It is drawn at its window's scale, through
// a viewport of its own where that scale may be fractional.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <wayland-client.h>

#include "shm_buffer.h"
#include "surface_scale.h"
#include "title_bar_look.h"
#include "xdg-shell-client-protocol.h"

namespace wayland_platform {

class Connection;

class TitleBar
{
public:
    // Above `parent`, the surface of `toplevel`; `close` asks the window to close.
    TitleBar(const Connection& connection, wl_surface* parent, xdg_toplevel* toplevel, std::function<void()> close);
    ~TitleBar();
    TitleBar(const TitleBar&) = delete;
    TitleBar& operator=(const TitleBar&) = delete;

    // The title bar of one of the program's surfaces, or null.
    static TitleBar* FromSurface(wl_surface* surface);

    // Redrawn where anything it shows changed, the application's palette
    // among it; `width` is the window's, `scale` its scale in 120ths.
    void Show(int width, int scale, bool active);
    void SetTitle(const QString& title);
    int scale() const { return scale_; }  // in 120ths

    // The pointer over it, at `position` in its own coordinates.
    void PointerMoved(QPointF position);
    void PointerLeft();
    // A button of the pointer's seat; `serial` is the press's, for the move
    // and the menu that the compositor runs.
    void PointerButton(wl_seat* seat, std::uint32_t serial, std::uint32_t button, bool pressed);

private:
    void Redraw();
    ShmBuffer* FreeBuffer(QSize pixels);

    wl_shm* shm_;
    wl_surface* surface_;
    wl_subsurface* subsurface_;
    std::unique_ptr<SurfaceViewport> viewport_;  // where fractional scales are drawn
    xdg_toplevel* toplevel_;
    std::function<void()> close_;
    QString title_;
    int width_ = 0;
    int scale_ = 0;
    bool active_ = true;
    qint64 paletteKey_ = 0;
    bool overClose_ = false;
    bool closePressed_ = false;  // the press began on the close button
    static constexpr std::size_t MostBuffers = 3;
    std::vector<std::unique_ptr<ShmBuffer>> buffers_;
};

}  // namespace wayland_platform
