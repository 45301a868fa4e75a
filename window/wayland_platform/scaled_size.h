// Logical lengths and device pixels at a scale in 120ths, the unit of the
// compositor's preferred fractional scale (180 is 1.5; an integer scale N is
// N * 120). Integers throughout, so that a size and the place after it never
// drift apart by a rounding of their own.
#pragma once

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

namespace wayland_platform {

inline constexpr int ScaleUnit = 120;  // a scale of 1

// `length` at `scale`, rounded half away from zero: the size of the buffer
// the compositor shows at that length without resampling.
constexpr int Scaled(int length, int scale)
{
    const long long product = static_cast<long long>(length) * scale;
    const long long half = ScaleUnit / 2;
    return static_cast<int>(product >= 0 ? (product + half) / ScaleUnit : -((-product + half) / ScaleUnit));
}

// `pixels` of a buffer at `scale` as logical length, rounded the same way.
constexpr int Unscaled(int pixels, int scale)
{
    const long long product = static_cast<long long>(pixels) * ScaleUnit;
    return static_cast<int>(product >= 0 ? (product + scale / 2) / scale : -((-product + scale / 2) / scale));
}

inline QSize Scaled(QSize size, int scale)
{
    return {Scaled(size.width(), scale), Scaled(size.height(), scale)};
}

inline QPoint Scaled(QPoint point, int scale)
{
    return {Scaled(point.x(), scale), Scaled(point.y(), scale)};
}

// The device pixels that `rect` (logical) touches at `scale`, partly
// covered ones included: Qt's painting of a rectangle at a fractional scale
// reaches into them.
inline QRect Covering(const QRect& rect, int scale)
{
    const auto floor = [scale](int length) {
        const long long product = static_cast<long long>(length) * scale;
        return static_cast<int>(product >= 0 ? product / ScaleUnit : -((-product + ScaleUnit - 1) / ScaleUnit));
    };
    const auto ceil = [scale](int length) {
        const long long product = static_cast<long long>(length) * scale;
        return static_cast<int>(product >= 0 ? (product + ScaleUnit - 1) / ScaleUnit : -(-product / ScaleUnit));
    };
    const int left = floor(rect.x());
    const int top = floor(rect.y());
    return {left, top, ceil(rect.x() + rect.width()) - left, ceil(rect.y() + rect.height()) - top};
}

inline QRegion Covering(const QRegion& region, int scale)
{
    if (scale == ScaleUnit)
        return region;
    QRegion covered;
    for (const QRect& rect : region)
        covered += Covering(rect, scale);
    return covered;
}

}  // namespace wayland_platform
