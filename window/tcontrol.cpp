#include "tcontrol.h"

#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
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

namespace {

// Whether a picture of the control drawn apart, at the same scale, comes out
// the same as drawing on `painter` and can be copied in its place: onto 32-bit
// pixels at a whole device pixel, so that every glyph falls on the same
// fraction of a pixel, and on an opaque, plain background, whatever lies
// under it.
bool CopiesExactly(QPainter& painter, const QBrush& background)
{
    const QTransform& toDevice = painter.deviceTransform();
    const QPaintDevice* target = painter.paintEngine()->paintDevice();
    if (background.style() != Qt::SolidPattern || background.color().alpha() != 255 ||
        toDevice.type() > QTransform::TxScale || toDevice.m11() != toDevice.m22() || toDevice.m11() <= 0 ||
        toDevice.dx() != std::floor(toDevice.dx()) || toDevice.dy() != std::floor(toDevice.dy()) ||
        target == nullptr || target->devType() != QInternal::Image)
        return false;
    const QImage::Format format = static_cast<const QImage*>(target)->format();
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

void TControl::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QBrush& background = palette().brush(backgroundRole());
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
    if (!CopiesExactly(painter, background)) {
        Draw(painter, background);
        return;
    }
    const qreal ratio = painter.deviceTransform().m11();
    const CaptionPictures::Look look{font(), pen_, background.color(), ratio};
    const QImage* picture = pictures_.Find(shown_, size(), look);
    if (picture == nullptr) {
        // One device pixel more than the control covers: what the control
        // does not paint stays transparent and is not copied.
        const QSize pixels(static_cast<int>(std::ceil(width() * ratio)) + 1,
                           static_cast<int>(std::ceil(height() * ratio)) + 1);
        QImage& image = pictures_.Place(shown_, size(), look, pixels);
        image.setDevicePixelRatio(ratio);
        {
            QPainter apart(&image);
            Draw(apart, background);
        }
        image.setDevicePixelRatio(1.0);
        picture = &image;
    }
    // Device pixel for device pixel, over what lies under the control.
    painter.setWorldTransform(QTransform::fromScale(1.0 / ratio, 1.0 / ratio));
    painter.drawImage(QPointF(), *picture);
}

void TControl::Draw(QPainter& painter, const QBrush& background) const
{
    // Opaque in the form's colour, so a shorter text leaves nothing of a longer one.
    painter.fillRect(rect(), background);
    painter.setFont(font());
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
