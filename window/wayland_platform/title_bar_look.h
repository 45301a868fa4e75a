// How the program's own title bar looks, apart from the surface it shows on:
// its colours, from the application's palette (a shade off the window's
// colour, as desktops tell a header from the contents, on dark palettes and
// light ones alike; the title and the close mark kept legible on it by the
// rule the form's texts follow, legible_color.h, dimmer while the window is
// inactive, yet still legible), its close button, and its painting.
#pragma once

#include <QColor>
#include <QPalette>
#include <QRect>
#include <QString>

class QPainter;

namespace wayland_platform {

inline constexpr int TitleBarHeight = 36;  // device-independent pixels

struct TitleBarColors {
    QColor bar;
    QColor separator;  // the line between the bar and the client area
    QColor text;       // the title and the close mark
    QColor hover;      // the close button's disc under the pointer
    QColor pressed;    // the same while pressed
};

TitleBarColors TitleBarColorsFor(const QPalette& palette, bool active);

struct TitleBarState {
    bool active = true;
    bool overClose = false;
    bool closePressed = false;
};

// The close button of a bar `width` wide: the square at its right end.
QRect TitleBarCloseButton(int width);

// Paints a bar `width` wide at the painter's origin, in the application's
// palette and font.
void PaintTitleBar(QPainter& painter, int width, const QString& title, const TitleBarState& state);

}  // namespace wayland_platform
