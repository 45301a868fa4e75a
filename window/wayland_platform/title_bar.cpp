#include "title_bar.h"

#include "title_bar_colors.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <utility>

#include <linux/input-event-codes.h>

namespace wayland_platform {

namespace {

// Tells the title bars' surfaces from the windows' and any other proxy.
const char* const SurfaceTag = "mouse-update-rate title bar";

// The close button: a round mark in the square at the bar's right end,
// the whole square taking the click.
constexpr int CloseMarkInset = 6;
constexpr qreal CrossHalf = 4.0;
constexpr qreal CrossPenWidth = 1.5;
constexpr int TitleMargin = 12;

}  // namespace

TitleBar::TitleBar(wl_compositor* compositor, wl_subcompositor* subcompositor, wl_shm* shm, wl_surface* parent,
                   xdg_toplevel* toplevel, std::function<void()> close)
    : shm_(shm), surface_(wl_compositor_create_surface(compositor)),
      subsurface_(wl_subcompositor_get_subsurface(subcompositor, surface_, parent)), toplevel_(toplevel),
      close_(std::move(close))
{
    wl_proxy_set_tag(reinterpret_cast<wl_proxy*>(surface_), &SurfaceTag);
    wl_surface_set_user_data(surface_, this);
    // Above the parent's client area; a place is the parent's state, which
    // its next commit applies. Its own pictures show at once.
    wl_subsurface_set_position(subsurface_, 0, -Height);
    wl_subsurface_set_desync(subsurface_);
}

TitleBar::~TitleBar()
{
    buffers_.clear();
    wl_subsurface_destroy(subsurface_);
    wl_surface_destroy(surface_);
}

TitleBar* TitleBar::FromSurface(wl_surface* surface)
{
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

QRect TitleBar::CloseButton() const
{
    return QRect(width_ - Height, 0, Height, Height);
}

void TitleBar::PointerMoved(QPointF position)
{
    const bool over = CloseButton().contains(position.toPoint());
    if (over == overClose_)
        return;
    overClose_ = over;
    Redraw();
}

void TitleBar::PointerLeft()
{
    closePressed_ = false;
    PointerMoved(QPointF(-1, -1));
}

void TitleBar::PointerButton(wl_seat* seat, std::uint32_t serial, std::uint32_t button, bool pressed)
{
    if (button == BTN_LEFT && overClose_) {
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
    ShmBuffer* target = FreeBuffer(QSize(width_, Height) * scale_);
    if (target == nullptr)
        return;
    QImage& image = target->image();
    image.setDevicePixelRatio(scale_);
    const TitleBarColors colors = TitleBarColorsFor(QGuiApplication::palette(), active_);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRect(0, 0, width_, Height), colors.bar);
        painter.fillRect(QRect(0, Height - 1, width_, 1), colors.separator);

        const QRect button = CloseButton();
        const QRectF mark = QRectF(button).adjusted(CloseMarkInset, CloseMarkInset, -CloseMarkInset, -CloseMarkInset);
        if (overClose_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(closePressed_ ? colors.pressed : colors.hover);
            painter.drawEllipse(mark);
        }
        painter.setPen(QPen(colors.text, CrossPenWidth, Qt::SolidLine, Qt::RoundCap));
        const QPointF centre = mark.center();
        painter.drawLine(centre + QPointF(-CrossHalf, -CrossHalf), centre + QPointF(CrossHalf, CrossHalf));
        painter.drawLine(centre + QPointF(-CrossHalf, CrossHalf), centre + QPointF(CrossHalf, -CrossHalf));

        // The title in the middle, as far from both ends as the button is wide.
        QFont font = QGuiApplication::font();
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(colors.text);
        const QRect titleArea(Height + TitleMargin, 0, width_ - 2 * (Height + TitleMargin), Height);
        const QString shown = QFontMetrics(font).elidedText(title_, Qt::ElideRight, titleArea.width());
        painter.drawText(titleArea, Qt::AlignCenter, shown);
    }
    wl_surface_set_buffer_scale(surface_, scale_);
    wl_surface_attach(surface_, target->buffer(), 0, 0);
    wl_surface_damage(surface_, 0, 0, width_, Height);
    wl_surface_commit(surface_);
    target->SetBusy();
}

}  // namespace wayland_platform
