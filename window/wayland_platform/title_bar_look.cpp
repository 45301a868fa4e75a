#include "title_bar_look.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

#include "legible_color.h"

namespace wayland_platform {

namespace {

constexpr int BarDarkerPercent = 108;
constexpr int NearBlack = 32;
constexpr int NearBlackLift = 20;
constexpr int SeparatorStep = 32;
constexpr double HoverAlpha = 0.12;
constexpr double PressedAlpha = 0.25;

// The close button: a round mark inside its square, a cross on it.
constexpr int CloseMarkInset = 6;
constexpr qreal CrossHalf = 4.0;
constexpr qreal CrossPenWidth = 1.5;
constexpr int TitleMargin = 12;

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

QRect TitleBarCloseButton(int width)
{
    return QRect(width - TitleBarHeight, 0, TitleBarHeight, TitleBarHeight);
}

void PaintTitleBar(QPainter& painter, int width, const QString& title, const TitleBarState& state)
{
    const TitleBarColors colors = TitleBarColorsFor(QGuiApplication::palette(), state.active);
    painter.setRenderHint(QPainter::Antialiasing);
    // At a fractional scale the bar's right end and bottom fall inside a
    // device pixel: what the device has beyond them takes the bar's colour,
    // not what the buffer held before.
    if (const QPaintDevice* device = painter.device()) {
        const qreal ratio = device->devicePixelRatio();
        painter.fillRect(QRectF(0, 0, std::max<qreal>(width, device->width() / ratio),
                                std::max<qreal>(TitleBarHeight, device->height() / ratio)),
                         colors.bar);
    }
    painter.fillRect(QRect(0, 0, width, TitleBarHeight), colors.bar);
    painter.fillRect(QRect(0, TitleBarHeight - 1, width, 1), colors.separator);

    const QRectF mark =
        QRectF(TitleBarCloseButton(width)).adjusted(CloseMarkInset, CloseMarkInset, -CloseMarkInset, -CloseMarkInset);
    if (state.overClose) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(state.closePressed ? colors.pressed : colors.hover);
        painter.drawEllipse(mark);
    }
    painter.setPen(QPen(colors.text, CrossPenWidth, Qt::SolidLine, Qt::RoundCap));
    const QPointF centre = mark.center();
    painter.drawLine(centre + QPointF(-CrossHalf, -CrossHalf), centre + QPointF(CrossHalf, CrossHalf));
    painter.drawLine(centre + QPointF(-CrossHalf, CrossHalf), centre + QPointF(CrossHalf, -CrossHalf));

    // The title in the middle, as far from both ends as the button is wide.
    QFont font = QGuiApplication::font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(colors.text);
    const QRect titleArea(TitleBarHeight + TitleMargin, 0, width - 2 * (TitleBarHeight + TitleMargin),
                          TitleBarHeight);
    const QString shown = QFontMetrics(font).elidedText(title, Qt::ElideRight, titleArea.width());
    painter.drawText(titleArea, Qt::AlignCenter, shown);
}

}  // namespace wayland_platform
