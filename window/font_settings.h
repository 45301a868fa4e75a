// The font settings a stored layout gives a form or a control: a family name,
// a character height in pixels and a colour, applied the Qt way (the font and
// the palette), so that controls without settings of their own inherit them.
#pragma once

class QColor;
class QString;
class QWidget;

// The family is kept as asked for; fontconfig picks a substitute when it is missing.
void ApplyFontName(QWidget& widget, const QString& name);
// A negative height is the character height without internal leading, a
// positive one the whole cell; Qt's pixel size covers both closely enough
// for fixed-size screen fonts.
void ApplyFontHeight(QWidget& widget, int height);
void ApplyFontColor(QWidget& widget, const QColor& color);

QString FontNameOf(const QWidget& widget);
int FontHeightOf(const QWidget& widget);
QColor FontColorOf(const QWidget& widget);
