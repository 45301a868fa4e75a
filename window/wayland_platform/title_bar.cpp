/*
 * Draws a title bar on a subsurface of its own and turns pointer events over it into close, move
 * and window-menu requests. Setters and pointer handlers update the remembered state and call
 * Redraw, which paints a free shared-memory buffer and commits it. PointerButton relies on the
 * hover state that PointerMoved last set, so motion must be reported before a button.
 */
#include "title_bar.h"

#include <QGuiApplication>
#include <QPainter>

#include <utility>

#include <linux/input-event-codes.h>

#include "scaled_size.h"
#include "wayland_connection.h"

namespace wayland_platform {

namespace {

// Tells the title bars' surfaces from the windows' and any other proxy.
const char* const SurfaceTag = "mouse-update-rate title bar";

}  // namespace

TitleBar::TitleBar(const Connection& connection, wl_surface* parent, xdg_toplevel* toplevel,
                   std::function<void()> close)
    : shm_(connection.shm()), surface_(wl_compositor_create_surface(connection.compositor())),
      subsurface_(wl_subcompositor_get_subsurface(connection.subcompositor(), surface_, parent)),
      viewport_(SurfaceViewport::Create(connection, surface_)), toplevel_(toplevel), close_(std::move(close))
{
    wl_proxy_set_tag(reinterpret_cast<wl_proxy*>(surface_), &SurfaceTag);
    wl_surface_set_user_data(surface_, this);
    // Above the parent's client area; a place is the parent's state, which
    // its next commit applies. Its own pictures show at once.
    wl_subsurface_set_position(subsurface_, 0, -TitleBarHeight);
    wl_subsurface_set_desync(subsurface_);
}

TitleBar::~TitleBar()
{
    buffers_.clear();
    viewport_.reset();
    wl_subsurface_destroy(subsurface_);
    wl_surface_destroy(surface_);
}

TitleBar* TitleBar::FromSurface(wl_surface* surface)
{
    // The tag is compared by address, and before the user data is read, since another surface's
    // user data may point to a different type.
    if (surface == nullptr || wl_proxy_get_tag(reinterpret_cast<wl_proxy*>(surface)) != &SurfaceTag)
        return nullptr;
    return static_cast<TitleBar*>(wl_surface_get_user_data(surface));
}

void TitleBar::Show(int width, int scale, bool active)
{
    const qint64 palette = QGuiApplication::palette().cacheKey();
    if (width == width_ && scale == scale_ && active == active_ && palette == paletteKey_)
        return;
    width_ = width;
    scale_ = scale;
    active_ = active;
    paletteKey_ = palette;
    Redraw();
}

void TitleBar::SetTitle(const QString& title)
{
    if (title == title_)
        return;
    title_ = title;
    Redraw();
}

void TitleBar::PointerMoved(QPointF position)
{
    // At width 400 the button spans x 364 to 399; 363.6 rounds to 364 and counts as over it.
    const bool over = TitleBarCloseButton(width_).contains(position.toPoint());
    if (over == overClose_)
        return;
    overClose_ = over;
    Redraw();
}

void TitleBar::PointerLeft()
{
    // Dropping the press here means a release after leaving and coming back does not close. The
    // point (-1, -1) lies above the button at any width.
    closePressed_ = false;
    PointerMoved(QPointF(-1, -1));
}

void TitleBar::PointerButton(wl_seat* seat, std::uint32_t serial, std::uint32_t button, bool pressed)
{
    if (button == BTN_LEFT && overClose_) {
        // Read before closePressed_ is overwritten: only a release that follows a press on the
        // button is a click.
        const bool clicked = closePressed_ && !pressed;
        closePressed_ = pressed;
        Redraw();
        if (clicked)
            close_();  // last: the window may go away with it
        return;
    }
    closePressed_ = false;
    if (!pressed || seat == nullptr)
        return;
    if (button == BTN_LEFT)
        xdg_toplevel_move(toplevel_, seat, serial);
    else if (button == BTN_RIGHT)
        xdg_toplevel_show_window_menu(toplevel_, seat, serial, 0, 0);
}

ShmBuffer* TitleBar::FreeBuffer(QSize pixels)
{
    // All buffers share one size, so the first one speaks for the rest.
    if (!buffers_.empty() && buffers_.front()->size() != pixels)
        buffers_.clear();
    for (const auto& buffer : buffers_)
        if (!buffer->busy())
            return buffer.get();
    if (buffers_.size() == MostBuffers)
        return nullptr;  // the compositor holds them all: the next change redraws
    auto buffer = std::make_unique<ShmBuffer>(shm_, pixels, QImage::Format_RGB32);
    if (!buffer->valid())
        return nullptr;
    buffers_.push_back(std::move(buffer));
    return buffers_.back().get();
}

void TitleBar::Redraw()
{
    if (width_ <= 0 || scale_ <= 0)
        return;
    // Width 401 at scale 180 gives 602 by 54 pixels: 601.5 rounds up.
    ShmBuffer* target = FreeBuffer(Scaled(QSize(width_, TitleBarHeight), scale_));
    if (target == nullptr)
        return;
    QImage& image = target->image();
    image.setDevicePixelRatio(scale_ / qreal(ScaleUnit));
    {
        // The block ends the painter before the buffer goes to the compositor.
        QPainter painter(&image);
        PaintTitleBar(painter, width_, title_, TitleBarState{active_, overClose_, closePressed_});
    }
    if (viewport_ != nullptr)
        viewport_->SetSize(QSize(width_, TitleBarHeight));
    else
        wl_surface_set_buffer_scale(surface_, scale_ / ScaleUnit);
    wl_surface_attach(surface_, target->buffer(), 0, 0);
    // Damage is counted in logical surface units, not buffer pixels, so this covers the whole bar.
    wl_surface_damage(surface_, 0, 0, width_, TitleBarHeight);
    wl_surface_commit(surface_);
    target->SetBusy();
}

}  // namespace wayland_platform
