/*
 * Each setter copies the widget's font or palette, changes one attribute and sets the copy back,
 * so the other attributes stay as they were; the getters read the same font and palette.
 */
#include "font_settings.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <cstdlib>

void ApplyFontName(QWidget& widget, const QString& name)
{
    QFont font = widget.font();
    font.setFamilies({name});
    widget.setFont(font);
}

void ApplyFontHeight(QWidget& widget, int height)
{
    QFont font = widget.font();
    font.setPixelSize(std::abs(height));
    widget.setFont(font);
}

void ApplyFontColor(QWidget& widget, const QColor& color)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    widget.setPalette(palette);
}

QString FontNameOf(const QWidget& widget)
{
    return widget.font().family();
}

int FontHeightOf(const QWidget& widget)
{
    // The sign given to ApplyFontHeight is not kept: 13 and -13 both set 13 pixels and read back
    // as -13.
    return -widget.font().pixelSize();
}

QColor FontColorOf(const QWidget& widget)
{
    return widget.palette().color(QPalette::WindowText);
}
