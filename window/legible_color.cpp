#include "legible_color.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int MaxLightness = 255;

// One sRGB channel, 0-255, as linear light.
double LinearChannel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * LinearChannel(rgb.red()) + 0.7152 * LinearChannel(rgb.green()) +
           0.0722 * LinearChannel(rgb.blue());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor LegibleColor(const QColor& color, const QColor& background, double minimumRatio)
{
    if (ContrastRatio(color, background) >= minimumRatio)
        return color;

    const int hue = color.hslHue();
    const int saturation = color.hslSaturation();
    const int own = color.lightness();
    const auto shade = [&](int lightness) {
        return QColor::fromHsl(hue, saturation, lightness, color.alpha()).toRgb();
    };
    const auto reaches = [&](int lightness) {
        return ContrastRatio(shade(lightness), background) >= minimumRatio;
    };

    // Luminance grows with lightness, so above the colour's own the shades
    // that reach the ratio are those from some lightness up to white, and
    // below it those from black up to some lightness: the nearest of each is
    // found by bisection.
    int lighter = -1;
    if (reaches(MaxLightness)) {
        int fails = own, passes = MaxLightness;
        while (passes - fails > 1) {
            const int middle = (fails + passes) / 2;
            (reaches(middle) ? passes : fails) = middle;
        }
        lighter = passes;
    }
    int darker = -1;
    if (reaches(0)) {
        int passes = 0, fails = own;
        while (fails - passes > 1) {
            const int middle = (fails + passes) / 2;
            (reaches(middle) ? passes : fails) = middle;
        }
        darker = passes;
    }

    if (lighter >= 0 && (darker < 0 || lighter - own <= own - darker))
        return shade(lighter);
    if (darker >= 0)
        return shade(darker);
    return ContrastRatio(shade(MaxLightness), background) >= ContrastRatio(shade(0), background)
               ? shade(MaxLightness)
               : shade(0);
}
