#include "title_bar_colors.h"

#include "legible_color.h"

namespace wayland_platform {

namespace {

constexpr int BarDarkerPercent = 108;
constexpr int NearBlack = 32;
constexpr int NearBlackLift = 20;
constexpr int SeparatorStep = 32;
constexpr double HoverAlpha = 0.12;
constexpr double PressedAlpha = 0.25;

QColor Tinted(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

}  // namespace

TitleBarColors TitleBarColorsFor(const QPalette& palette, bool active)
{
    TitleBarColors colors;
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    // Near black no darker shade is left: the bar is lifted a little instead.
    const int lightness = window.lightness();
    colors.bar = lightness < NearBlack
                     ? QColor::fromHsl(window.hslHue(), window.hslSaturation(), lightness + NearBlackLift)
                     : window.darker(BarDarkerPercent);
    // A step of lightness towards the middle: a percentage of near black is none.
    const int barLightness = colors.bar.lightness();
    colors.separator = QColor::fromHsl(colors.bar.hslHue(), colors.bar.hslSaturation(),
                                       barLightness < 128 ? barLightness + SeparatorStep
                                                          : barLightness - SeparatorStep);
    const QColor wanted = palette.color(active ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    colors.text = LegibleColor(wanted, colors.bar, MinimumTextContrast);
    colors.hover = Tinted(colors.text, HoverAlpha);
    colors.pressed = Tinted(colors.text, PressedAlpha);
    return colors;
}

}  // namespace wayland_platform
