// A window's pixels as Qt's raster engine paints them, in an image of the
// program's own at the window's device pixel ratio; a flush hands the changed
// part of it to the window's shared-memory buffers (Window::Present). A native
// child has no store of its own: its part of its top-level's image is flushed
// to its own surface.
#pragma once

#include <qpa/qplatformbackingstore.h>

#include <QImage>

namespace wayland_platform {

class BackingStore final : public QPlatformBackingStore
{
public:
    using QPlatformBackingStore::QPlatformBackingStore;

    QPaintDevice* paintDevice() override { return &image_; }
    void resize(const QSize& size, const QRegion& staticContents) override;
    void beginPaint(const QRegion& region) override;
    void flush(QWindow* window, const QRegion& region, const QPoint& offset) override;
    QImage toImage() const override { return image_; }

private:
    QImage image_;
    QSize size_;  // in device-independent pixels
};

}  // namespace wayland_platform
