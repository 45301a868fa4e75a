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

// The share of the pen's colour in the strongest pixel of a small text's
// antialiased strokes, with a little to spare: 0.92 to 0.95 measured for the
// window's 11-pixel captions ("ms", "/s"), whose strokes are never a whole
// pixel wide.
inline constexpr double StrokeCoverage = 0.9;

// The colour a text is painted in on `background`, so that its strokes as
// painted reach `minimumRatio`: `text` itself wherever a stroke pixel of it
// (StrokeCoverage of it over the background) does, elsewhere the shade of
// LegibleColor nearest to it whose stroke pixel does.
QColor LegibleTextColor(const QColor& text, const QColor& background, double minimumRatio);
