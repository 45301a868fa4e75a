// The font a control of the layout is drawn in at the form's dpi. MS Sans
// Serif is a bitmap face with a few sizes made for 96 and 120 dpi: where
// none has the character height the dpi asks for (as at 144 dpi) the mapper
// hands back a smaller one, and the texts would not grow with the dpi. Then
// its outline twin, Microsoft Sans Serif, draws them at that height.
#pragma once

#include <windows.h>

#include "form_layout.h"

// `measuring` is a DC the candidate face is realised on; the caller owns the font.
HFONT CreateLayoutFont(const form_layout::Font& font, UINT dpi, HDC measuring);
