/*
 * Hands QColors to the form namespace's contrast rule as 8-bit RGB and turns its answer back into
 * a QColor.
 */
#include "legible_color.h"

namespace {

form::Rgb ToRgb(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return form::Rgb{static_cast<std::uint8_t>(rgb.red()), static_cast<std::uint8_t>(rgb.green()),
                     static_cast<std::uint8_t>(rgb.blue())};
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    return form::ContrastRatio(ToRgb(a), ToRgb(b));
}

QColor LegibleColor(const QColor& color, const QColor& background, double minimumRatio)
{
    const form::Rgb legible = form::LegibleColor(ToRgb(color), ToRgb(background), minimumRatio);
    // An unchanged result returns the caller's own QColor, with its colour spec and any precision
    // beyond 8 bits.
    if (legible == ToRgb(color))
        return color;
    return QColor(legible.r, legible.g, legible.b, color.alpha());
}
