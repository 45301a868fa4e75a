// Text colours that stay legible on the background they are painted on, by
// the WCAG 2 contrast ratio of relative luminances. Plain arithmetic on 8-bit
// sRGB colours, shared by both windows: the Qt window shades the layout's
// navy against its palette's button face, the Win32 window against
// COLOR_BTNFACE.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace form {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// WCAG AA for body text: 4.5:1; large text (18 points, or 14 bold): 3:1.
inline constexpr double MinimumTextContrast = 4.5;
inline constexpr double MinimumLargeTextContrast = 3.0;

// The contrast ratio of two opaque colours, from 1 (the same) to 21 (black on
// white); the order of the two does not matter.
inline double ContrastRatio(Rgb a, Rgb b);

// `color` itself wherever it reaches `minimumRatio` against `background`.
// Elsewhere the colour of the same hue and saturation whose lightness is the
// nearest to its own that reaches it: on a dark background a lighter shade,
// on a mid-grey one a darker. Where no lightness reaches it, the one with the
// most contrast.
inline Rgb LegibleColor(Rgb color, Rgb background, double minimumRatio);

// HSL as QColor keeps it for 8-bit colours (hue in degrees 0-359, or -1 for
// a grey; saturation and lightness 0-255), with QColor's own rounding, so
// that the Qt window's shades are exactly those it had when the rule lived
// in QColor's terms.
struct Hsl {
    int hue = -1, saturation = 0, lightness = 0;
    bool operator==(const Hsl&) const = default;
};
inline Hsl ToHsl(Rgb color);
inline Rgb FromHsl(Hsl color);

// --- The arithmetic --------------------------------------------------------------------

namespace contrast_detail {

inline constexpr int MaxLightness = 255;
// QColor keeps each component in 16 bits.
inline constexpr int Max16 = 65535;
inline constexpr int Grey16 = Max16;  // QColor's hue of a grey: undefined

// QColor's rounding on x86-64 (SSE2), the same as its portable one for the
// values here, which are never negative; kept on every processor, so that the
// rule gives one answer everywhere.
inline int Round(float value) { return static_cast<int>(value + 0.5f); }
inline bool FuzzyIsNull(float value) { return std::abs(value) <= 0.00001f; }
inline bool FuzzyCompare(float a, float b) { return std::abs(a - b) * 100000.f <= std::min(std::abs(a), std::abs(b)); }
// A 16-bit component as 8 bits, rounded as QColor rounds it.
inline int To8(int value16)
{
    const int x = value16 + 128;
    return (x - (x >> 8)) >> 8;
}

// One sRGB channel, 0-255, as linear light.
inline double LinearChannel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double RelativeLuminance(Rgb color)
{
    return 0.2126 * LinearChannel(color.r) + 0.7152 * LinearChannel(color.g) + 0.0722 * LinearChannel(color.b);
}

}  // namespace contrast_detail

inline Hsl ToHsl(Rgb color)
{
    using namespace contrast_detail;
    // As QColor::toHsl() converts its 16-bit components, then read back as
    // hslHue(), hslSaturation() and lightness() read them.
    const float r = static_cast<float>(color.r * 0x101) / static_cast<float>(Max16);
    const float g = static_cast<float>(color.g * 0x101) / static_cast<float>(Max16);
    const float b = static_cast<float>(color.b * 0x101) / static_cast<float>(Max16);
    const float max = std::max(r, std::max(g, b));
    const float min = std::min(r, std::min(g, b));
    const float delta = max - min;
    const float delta2 = max + min;
    const float lightness = 0.5f * delta2;
    const int lightness16 = Round(lightness * Max16);
    int hue16 = Grey16;
    int saturation16 = 0;
    if (!FuzzyIsNull(delta)) {
        saturation16 = lightness < 0.5f ? Round((delta / delta2) * Max16)
                                        : Round((delta / (2.0f - delta2)) * Max16);
        float hue = 0.0f;
        if (FuzzyCompare(r, max))
            hue = (g - b) / delta;
        else if (FuzzyCompare(g, max))
            hue = 2.0f + (b - r) / delta;
        else
            hue = 4.0f + (r - g) / delta;
        hue *= 60.0f;
        if (hue < 0.0f)
            hue += 360.0f;
        hue16 = Round(hue * 100.0f);
    }
    // Stored in 16 bits, as QColor stores them: a saturation rounded up to
    // 65536 (a near-white with a trace of colour) wraps round to 0.
    saturation16 &= 0xFFFF;
    return Hsl{hue16 == Grey16 ? -1 : hue16 / 100, To8(saturation16), To8(lightness16 & 0xFFFF)};
}

inline Rgb FromHsl(Hsl color)
{
    using namespace contrast_detail;
    // As QColor::fromHsl() stores the values and toRgb() converts them.
    const int hue16 = color.hue == -1 ? Grey16 : (color.hue % 360) * 100;
    const int saturation16 = color.saturation * 0x101;
    const int lightness16 = color.lightness * 0x101;
    int rgb16[3] = {0, 0, 0};
    if (saturation16 == 0 || hue16 == Grey16) {
        rgb16[0] = rgb16[1] = rgb16[2] = lightness16;
    } else if (lightness16 != 0) {
        const float h = hue16 == 36000 ? 0.0f : static_cast<float>(hue16) / 36000.0f;
        const float s = static_cast<float>(saturation16) / static_cast<float>(Max16);
        const float l = static_cast<float>(lightness16) / static_cast<float>(Max16);
        const float temp2 = l < 0.5f ? l * (1.0f + s) : l + s - (l * s);
        const float temp1 = (2.0f * l) - temp2;
        float temp3[3] = {h + (1.0f / 3.0f), h, h - (1.0f / 3.0f)};
        for (int i = 0; i != 3; ++i) {
            if (temp3[i] < 0.0f)
                temp3[i] += 1.0f;
            else if (temp3[i] > 1.0f)
                temp3[i] -= 1.0f;
            const float sixtemp3 = temp3[i] * 6.0f;
            if (sixtemp3 < 1.0f)
                rgb16[i] = Round((temp1 + (temp2 - temp1) * sixtemp3) * Max16);
            else if ((temp3[i] * 2.0f) < 1.0f)
                rgb16[i] = Round(temp2 * Max16);
            else if ((temp3[i] * 3.0f) < 2.0f)
                rgb16[i] = Round((temp1 + (temp2 - temp1) * (2.0f / 3.0f - temp3[i]) * 6.0f) * Max16);
            else
                rgb16[i] = Round(temp1 * Max16);
        }
        for (int& component : rgb16)
            component = component == 1 ? 0 : component;
    }
    return Rgb{static_cast<std::uint8_t>(To8(rgb16[0])), static_cast<std::uint8_t>(To8(rgb16[1])),
               static_cast<std::uint8_t>(To8(rgb16[2]))};
}

inline double ContrastRatio(Rgb a, Rgb b)
{
    using namespace contrast_detail;
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline Rgb LegibleColor(Rgb color, Rgb background, double minimumRatio)
{
    using namespace contrast_detail;
    if (ContrastRatio(color, background) >= minimumRatio)
        return color;

    const Hsl own = ToHsl(color);
    const auto shade = [&](int lightness) { return FromHsl(Hsl{own.hue, own.saturation, lightness}); };
    const auto reaches = [&](int lightness) { return ContrastRatio(shade(lightness), background) >= minimumRatio; };

    // Luminance grows with lightness, so above the colour's own the shades
    // that reach the ratio are those from some lightness up to white, and
    // below it those from black up to some lightness: the nearest of each is
    // found by bisection.
    int lighter = -1;
    if (reaches(MaxLightness)) {
        int fails = own.lightness, passes = MaxLightness;
        while (passes - fails > 1) {
            const int middle = (fails + passes) / 2;
            (reaches(middle) ? passes : fails) = middle;
        }
        lighter = passes;
    }
    int darker = -1;
    if (reaches(0)) {
        int passes = 0, fails = own.lightness;
        while (fails - passes > 1) {
            const int middle = (fails + passes) / 2;
            (reaches(middle) ? passes : fails) = middle;
        }
        darker = passes;
    }

    if (lighter >= 0 && (darker < 0 || lighter - own.lightness <= own.lightness - darker))
        return shade(lighter);
    if (darker >= 0)
        return shade(darker);
    return ContrastRatio(shade(MaxLightness), background) >= ContrastRatio(shade(0), background)
               ? shade(MaxLightness)
               : shade(0);
}

}  // namespace form
