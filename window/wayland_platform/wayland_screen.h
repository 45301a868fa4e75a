// One compositor output as a Qt screen: where it is in the compositor's
// layout and how large (in device-independent pixels), its integer scale
// (the device pixel ratio of the windows on it), its refresh rate and its
// physical size. The values take effect on the output's "done".
#pragma once

#include <qpa/qplatformscreen.h>

#include <QImage>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <functional>

#include <wayland-client.h>

namespace wayland_platform {

class Screen final : public QPlatformScreen
{
public:
    // `onDone` runs after each complete set of values, the first included.
    Screen(wl_output* output, std::function<void(Screen&)> onDone);
    ~Screen() override;

    wl_output* output() const { return output_; }
    // True once the first set of values came.
    bool ready() const { return ready_; }

    QRect geometry() const override { return geometry_; }
    int depth() const override { return 32; }
    QImage::Format format() const override { return QImage::Format_RGB32; }
    QSizeF physicalSize() const override { return physicalSize_; }
    // Scaling is the output's integer scale alone: text is sized in
    // device-independent pixels at the base 96 dpi, as on Qt's own plugin.
    QDpi logicalDpi() const override { return logicalBaseDpi(); }
    QDpi logicalBaseDpi() const override { return {96, 96}; }
    qreal devicePixelRatio() const override { return scale_; }
    qreal refreshRate() const override { return refreshMilliHz_ > 0 ? refreshMilliHz_ / 1000.0 : 60.0; }
    QString name() const override { return name_; }
    QString manufacturer() const override { return make_; }
    QString model() const override { return model_; }

private:
    static void OnGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t widthMm,
                           std::int32_t heightMm, std::int32_t subpixel, const char* make, const char* model,
                           std::int32_t transform);
    static void OnMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
                       std::int32_t refresh);
    static void OnDone(void* data, wl_output*);
    static void OnScale(void* data, wl_output*, std::int32_t factor);
    static void OnName(void* data, wl_output*, const char* name);
    static void OnDescription(void* data, wl_output*, const char* description);
    static const wl_output_listener Listener;

    wl_output* output_;
    std::function<void(Screen&)> onDone_;
    QPoint position_;
    QSize modePixels_;
    std::int32_t transform_ = WL_OUTPUT_TRANSFORM_NORMAL;
    int scale_ = 1;
    int refreshMilliHz_ = 0;
    QRect geometry_;
    QSizeF physicalSize_;
    QString name_, make_, model_;
    bool ready_ = false;
};

}  // namespace wayland_platform
