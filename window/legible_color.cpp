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

QColor LegibleTextColor(const QColor& text, const QColor& background, double minimumRatio)
{
    const QColor back = background.toRgb();
    const auto strokeReaches = [&](const QColor& pen) {
        const QColor rgb = pen.toRgb();
        const auto mix = [](int ink, int paper) {
            return qRound(StrokeCoverage * ink + (1.0 - StrokeCoverage) * paper);
        };
        const QColor stroke(mix(rgb.red(), back.red()), mix(rgb.green(), back.green()), mix(rgb.blue(), back.blue()));
        return ContrastRatio(stroke, back) >= minimumRatio;
    };
    if (strokeReaches(text))
        return text;
    // The shades for rising ratios move away from the background, so the
    // first whose stroke reaches the minimum is the nearest. Once a ratio is
    // out of every shade's reach, LegibleColor gives the shade with the most
    // contrast for it and every higher one: that is the answer.
    constexpr double Step = 0.05;
    for (double aim = minimumRatio;; aim += Step) {
        const QColor shade = LegibleColor(text, background, aim);
        if (strokeReaches(shade) || ContrastRatio(shade, background) < aim)
            return shade;
    }
}
