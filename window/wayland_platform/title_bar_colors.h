// The colours of the program's own title bar, from the application's palette:
// a shade off the window's colour, as desktops tell a header from the
// contents, on dark palettes and light ones alike; the title and the close
// mark kept legible on it by the rule the form's texts follow
// (legible_color.h), dimmer while the window is inactive, yet still legible.
#pragma once

#include <QColor>
#include <QPalette>

namespace wayland_platform {

struct TitleBarColors {
    QColor bar;
    QColor separator;  // the line between the bar and the client area
    QColor text;       // the title and the close mark
    QColor hover;      // the close button's disc under the pointer
    QColor pressed;    // the same while pressed
};

TitleBarColors TitleBarColorsFor(const QPalette& palette, bool active);

}  // namespace wayland_platform
