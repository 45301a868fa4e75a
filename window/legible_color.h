// Text colours that stay legible on the background they are painted on, by
// the WCAG 2 contrast ratio of relative luminances: the shared rule of
// form/text_contrast.h in QColor's terms.
#pragma once

#include <QColor>

#include "text_contrast.h"

// WCAG AA for body text: 4.5:1; large text (18 points, or 14 bold): 3:1.
inline constexpr double MinimumTextContrast = form::MinimumTextContrast;
inline constexpr double MinimumLargeTextContrast = form::MinimumLargeTextContrast;

// The contrast ratio of two opaque colours, from 1 (the same) to 21 (black on
// white); the order of the two does not matter.
double ContrastRatio(const QColor& a, const QColor& b);

// `color` itself wherever it reaches `minimumRatio` against `background`.
// Elsewhere the colour of the same hue and saturation whose lightness is the
// nearest to its own that reaches it: on a dark background a lighter shade,
// on a mid-grey one a darker. Where no lightness reaches it, the one with the
// most contrast. The colours are taken at 8 bits a channel, and the result
// keeps `color`'s alpha.
QColor LegibleColor(const QColor& color, const QColor& background, double minimumRatio);
