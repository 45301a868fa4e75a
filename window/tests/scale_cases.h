// The output scales the HiDPI tests run through on sway (run-with-sway.sh
// --scale 2 --mode 1200x960): 2, and the fractional 1.5 and 1.25 where the
// compositor offers them to the window (wp_fractional_scale_v1 with
// wp_viewporter). A test sets each on sway's output in turn, so the window
// also follows a change of scale, and keeps the window's corner on a device
// pixel, where the compositor shows a buffer of the scaled size as it is.
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cmath>

#include "sway_tree.h"

namespace scale_cases {

// In 120ths, as the compositor gives them.
struct ScaleCase {
    const char* name;
    int units;
};
inline constexpr ScaleCase Scales[] = {{"2", 240}, {"1.5", 180}, {"1.25", 150}};
// The harness's scale at the start.
inline constexpr int StartUnits = 240;

inline double Ratio(int units)
{
    return units / 120.0;
}

inline bool IsFractional(int units)
{
    return units % 120 != 0;
}

inline const char* const NotOfferedReason =
    "the compositor offers no wp_fractional_scale_v1 with wp_viewporter (sway before 1.8): a fractional "
    "output scale is drawn at the integer scale above it, and the compositor shrinks it";

// `length` at `units`, rounded half away from zero, as the protocol has it.
inline int Scaled(int length, int units)
{
    return static_cast<int>(std::lround(length * Ratio(units)));
}

inline QSize Scaled(QSize size, int units)
{
    return {Scaled(size.width(), units), Scaled(size.height(), units)};
}

// A logical rectangle's device pixels at `units`: its edges at their scaled places.
inline QRect Scaled(QRect rect, int units)
{
    const int left = Scaled(rect.left(), units);
    const int top = Scaled(rect.top(), units);
    return {left, top, Scaled(rect.left() + rect.width(), units) - left,
            Scaled(rect.top() + rect.height(), units) - top};
}

// Sets sway's output to `units`; false when sway refused.
inline bool SetOutputScale(int units)
{
    const QList<SwayOutput> outputs = SwayOutputs();
    return !outputs.isEmpty() &&
           SwayCommand(QStringLiteral("output %1 scale %2").arg(outputs.first().name).arg(Ratio(units)));
}

// Moves the window titled `title` until its client area's corner is on a
// multiple of 4 logical pixels, a whole device pixel at each scale of the
// table; false when it cannot.
inline bool AlignOnDevicePixels(const QString& title)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::optional<SwayWindow> window =
            FindSwayWindow([&title](const SwayWindow& window) { return window.title == title; });
        if (!window)
            return false;
        const int right = (4 - window->clientArea.x() % 4) % 4;
        const int down = (4 - window->clientArea.y() % 4) % 4;
        if (right == 0 && down == 0)
            return true;
        if (!SwayCommand(QStringLiteral("[con_id=%1] move right %2 px").arg(window->id).arg(right)) ||
            !SwayCommand(QStringLiteral("[con_id=%1] move down %2 px").arg(window->id).arg(down)))
            return false;
    }
    return false;
}

}  // namespace scale_cases
