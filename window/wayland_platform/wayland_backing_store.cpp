#include "wayland_backing_store.h"

#include <QPainter>
#include <QWindow>

#include <qpa/qplatformwindow.h>

#include "wayland_window.h"

namespace wayland_platform {

void BackingStore::resize(const QSize& size, const QRegion&)
{
    // The window's buffers' size, which the image is copied into as it is.
    const auto* target = static_cast<const Window*>(window()->handle());
    const qreal ratio = target != nullptr ? target->devicePixelRatio() : 1.0;
    const QSize pixels = target != nullptr ? target->BufferSize(size) : size;
    size_ = size;
    const QImage::Format format =
        window()->format().hasAlpha() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image_.size() == pixels && image_.format() == format && image_.devicePixelRatio() == ratio)
        return;
    image_ = QImage(pixels, format);
    image_.setDevicePixelRatio(ratio);
}

void BackingStore::beginPaint(const QRegion& region)
{
    // The window's scale changed (the compositor prefers another): its
    // expose paints the whole window again at the new one. A part painted
    // before that shows among the old picture, enlarged or shrunk.
    if (const QPlatformWindow* target = window()->handle();
        target != nullptr && target->devicePixelRatio() != image_.devicePixelRatio()) {
        const QImage before = image_;
        resize(size_, QRegion());
        if (!before.isNull()) {
            QPainter painter(&image_);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QRectF(QPointF(), before.deviceIndependentSize()), before);
        }
    }
    if (!image_.hasAlphaChannel())
        return;
    // A translucent window's painting starts from nothing, not from the last frame.
    QPainter painter(&image_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rect : region)
        painter.fillRect(rect, Qt::transparent);
}

void BackingStore::flush(QWindow* window, const QRegion& region, const QPoint& offset)
{
    // The cast relies on Integration::createPlatformWindow making the platform windows.
    if (auto* target = static_cast<Window*>(window->handle()))
        target->Present(image_, region, offset);
}

}  // namespace wayland_platform
