// The output scales the HiDPI tests run through: 2, and the fractional 1.5
// and 1.25 where the compositor offers them to the window
// (wp_fractional_scale_v1 with wp_viewporter). On sway (run-with-sway.sh
// --scale 2 --mode 1200x960) a test sets each on the output in turn, so the
// window also follows a change of scale; on kwin the harness gives the output
// one of them (run-with-kwin.sh --scale), and the test runs that one. It
// keeps the window's corner on a device pixel, where the compositor shows a
// buffer of the scaled size as it is.
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cmath>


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

}  // namespace scale_cases
