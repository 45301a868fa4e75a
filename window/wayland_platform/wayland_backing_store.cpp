/*
 * Qt sizes the image through resize(), has beginPaint() clear what a translucent window is about
 * to repaint, paints, and then calls flush() to pass the result to the platform window.
 */
#include "wayland_backing_store.h"

#include <QPainter>
#include <QWindow>

#include <qpa/qplatformwindow.h>

#include "wayland_window.h"

namespace wayland_platform {

void BackingStore::resize(const QSize& size, const QRegion&)
{
    // Without a platform window the ratio is 1; at 1.5, a size of 200 by 100 gives 300 by 150
    // pixels.
    const qreal ratio = window()->handle() != nullptr ? window()->handle()->devicePixelRatio() : 1.0;
    const QSize pixels = size * ratio;
    const QImage::Format format =
        window()->format().hasAlpha() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    // Returning here keeps the painted pixels; a new QImage starts uninitialised.
    if (image_.size() == pixels && image_.format() == format && image_.devicePixelRatio() == ratio)
        return;
    image_ = QImage(pixels, format);
    image_.setDevicePixelRatio(ratio);
}

void BackingStore::beginPaint(const QRegion& region)
{
    if (!image_.hasAlphaChannel())
        return;
    // A translucent window's painting starts from nothing, not from the last frame.
    QPainter painter(&image_);
    // Under the default SourceOver mode a transparent fill would change nothing.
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
