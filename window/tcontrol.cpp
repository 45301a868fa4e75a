#include "tcontrol.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <optional>

#include "font_settings.h"
#include "legible_color.h"
#include "repaint_pacer.h"
#include "tform.h"

TControl::TControl(QWidget* parent, int padding)
    : QWidget(parent), form_(qobject_cast<TForm*>(parent)), padding_(padding)
{
    // Without tracking, moves with no button held never reach the control.
    setMouseTracking(true);
    // The control fills its whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (form_ != nullptr)
        connect(&form_->Pacer(), &RepaintPacer::Due, this, &TControl::ShowPending);
}

QString TControl::Caption() const
{
    return QString::fromLatin1(caption_, static_cast<qsizetype>(length_));
}

void TControl::setCaption(const QString& caption)
{
    const QByteArray latin1 = caption.toLatin1();
    setCaption(std::string_view(latin1.constData(), static_cast<std::size_t>(latin1.size())));
}

void TControl::setCaption(std::string_view caption)
{
    const std::size_t length = std::min(caption.size(), MaxCaptionLength);
    if (length == length_ && std::memcmp(caption_, caption.data(), length) == 0)
        return;
    std::memcpy(caption_, caption.data(), length);
    length_ = length;
    pending_ = true;
    // Until the window is on screen nothing paces: the layout sizes at once.
    if (form_ != nullptr && isVisible())
        form_->Pacer().Schedule();
    else
        ShowPending();
}

QString TControl::FontName() const
{
    return FontNameOf(*this);
}

void TControl::setFontName(const QString& name)
{
    ApplyFontName(*this, name);
}

int TControl::FontHeight() const
{
    return FontHeightOf(*this);
}

void TControl::setFontHeight(int height)
{
    ApplyFontHeight(*this, height);
}

QColor TControl::FontColor() const
{
    return FontColorOf(*this);
}

void TControl::setFontColor(const QColor& color)
{
    ApplyFontColor(*this, color);
}

void TControl::ShowPending()
{
    if (!pending_)
        return;
    pending_ = false;
    shown_ = Caption();
    AutoSize();
    update();
}

void TControl::AutoSize()
{
    // shown_ is the caption: its width is measured once for each text in this font.
    const QFontMetrics metrics = fontMetrics();
    std::optional<int> width = widths_.Find(CaptionText());
    if (!width) {
        width = metrics.horizontalAdvance(shown_);
        widths_.Add(CaptionText(), *width);
    }
    // Left and top stay; the control grows and shrinks to the right and down.
    resize(*width + padding_, metrics.height() + padding_);
}

void TControl::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // Opaque in the form's colour, so a shorter text leaves nothing of a longer one.
    const QBrush& background = palette().brush(backgroundRole());
    painter.fillRect(rect(), background);
    // The text, the layout's own colour or the palette's, in the colour group
    // the window is in (active, inactive, disabled: themes set them apart), is
    // kept where it is legible on that group's background and shaded where it
    // is not: the layout's navy on a dark theme, a theme's dimmed text in an
    // inactive window.
    const QColor& text = palette().color(QPalette::WindowText);
    if (text != penText_ || background.color() != penBackground_) {
        penText_ = text;
        penBackground_ = background.color();
        pen_ = LegibleTextColor(penText_, penBackground_, MinimumTextContrast);
    }
    painter.setPen(pen_);
    painter.drawText(0, fontMetrics().ascent(), shown_);
}

void TControl::mouseMoveEvent(QMouseEvent* event)
{
    // Accepted and not passed on: the form must not see the same move again.
    event->accept();
    if (form_ != nullptr && !form_->Reports(*this, *event))
        return;
    const QPoint position = event->position().toPoint();
    emit OnMouseMove(this, {event->buttons(), event->modifiers()}, position.x(), position.y());
}

void TControl::HoverMove(QPoint position, Qt::KeyboardModifiers modifiers)
{
    emit OnMouseMove(this, {Qt::NoButton, modifiers}, position.x(), position.y());
}

void TControl::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (form_ != nullptr && event->button() == Qt::LeftButton)
        form_->BeginCapture();
}

void TControl::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (form_ != nullptr && event->button() == Qt::LeftButton)
        form_->EndCapture();
}

void TControl::changeEvent(QEvent* event)
{
    // A font inherited from the form or set by the layout changes the text's extent.
    if (event->type() == QEvent::FontChange) {
        widths_.Clear();
        shown_ = Caption();
        AutoSize();
    }
    QWidget::changeEvent(event);
}
