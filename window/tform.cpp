#include "tform.h"

#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

#include <utility>

#include "font_settings.h"
#include "tcontrol.h"

namespace {

constexpr qreal LayoutDpi = 96.0;

void ScaleFont(QWidget& widget, qreal factor)
{
    QFont font = widget.font();
    font.setPixelSize(qRound(font.pixelSize() * factor));
    widget.setFont(font);
}

}  // namespace

TForm::TForm(QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                  Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      pacer_(this)
{
    setMouseTracking(true);
    // The client area has the colour of button faces, taken by role at every
    // paint, so it follows the palette when the desktop's theme changes; the
    // controls inherit the role.
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
}

QString TForm::FontName() const
{
    return FontNameOf(*this);
}

void TForm::setFontName(const QString& name)
{
    ApplyFontName(*this, name);
}

int TForm::FontHeight() const
{
    return FontHeightOf(*this);
}

void TForm::setFontHeight(int height)
{
    ApplyFontHeight(*this, height);
}

QColor TForm::FontColor() const
{
    return FontColorOf(*this);
}

void TForm::setFontColor(const QColor& color)
{
    ApplyFontColor(*this, color);
}

bool TForm::Reports(const QWidget& receiver, const QMouseEvent& event)
{
    if (event.buttons() == Qt::NoButton) {
        if (motionSourceWindow_ == 0)
            return true;
        // A native child's moves reach the source through the form's window;
        // Qt makes up one of its own where the pointer enters the child.
        if (&receiver != this && receiver.internalWinId() != 0)
            return false;
        const QWindow* window = windowHandle();
        if (window == nullptr || window->handle() == nullptr || window->winId() == motionSourceWindow_)
            return false;  // the source has it too
        emit HoverMoveOnUnwatchedWindow();
        return true;
    }
    if (capturing_)
        return true;
    return rect().contains(mapFromGlobal(event.globalPosition()).toPoint());
}

void TForm::HoverMove(QPoint position, Qt::KeyboardModifiers modifiers)
{
    if (const QWidget* modal = QApplication::activeModalWidget();
        (modal != nullptr && modal != this) || !isEnabled())
        return;
    if (auto* control = qobject_cast<TControl*>(childAt(position))) {
        control->HoverMove(control->mapFrom(this, position), modifiers);
        return;
    }
    emit OnMouseMove(this, {Qt::NoButton, modifiers}, position.x(), position.y());
}

void TForm::CancelCapture()
{
    cancelledPress_ = cancelledPress_ || capturing_;
    capturing_ = false;
    if (QWidget* grabber = mouseGrabber(); grabber != nullptr && grabber->window() == this)
        grabber->releaseMouse();
}

void TForm::ResumeCancelledPress()
{
    if (!std::exchange(cancelledPress_, false) ||
        !QGuiApplication::mouseButtons().testFlag(Qt::LeftButton) || !isVisible())
        return;
    // The press again, where the pointer is, as Qt itself would deliver it:
    // Qt then brings the drag's moves to the widget under it, and the X
    // server's grab of the real press still ends with its release.
    const QPointF global = QCursor::pos();
    const QPointF local = mapFromGlobal(global);
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton,
                      Qt::LeftButton, QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(windowHandle(), &press);
    capturing_ = false;  // the capture stays cancelled
}

void TForm::ScaleToScreen()
{
    if (const QScreen* screen = this->screen()) {
        const qreal factor = screen->logicalDotsPerInch() / LayoutDpi;
        if (!qFuzzyCompare(factor, 1.0))
            ScaleBy(factor);
    }
}

void TForm::ScaleBy(qreal factor)
{
    // The form's font reaches every control without a font of its own;
    // AutoSize then gives each control the size of its text in the new font.
    ScaleFont(*this, factor);
    for (TControl* control : findChildren<TControl*>(Qt::FindDirectChildrenOnly)) {
        if (control->testAttribute(Qt::WA_SetFont))
            ScaleFont(*control, factor);
        control->move(qRound(control->x() * factor), qRound(control->y() * factor));
    }
    const QSize client(qRound(width() * factor), qRound(height() * factor));
    setMinimumSize(client);
    setMaximumSize(client);
    resize(client);
}

void TForm::DoCreate()
{
    emit OnCreate(this);
}

void TForm::ShowDesktopCentred()
{
    // The frame's extent is known only once a window manager has framed the
    // window: until then the frame is the client area, which is what it stays
    // without a window manager. When the frame turns up, the form moves once
    // to centre it.
    CentreFrameOnDesktop();
    awaitingFrame_ = true;
    show();
}

void TForm::CentreFrameOnDesktop()
{
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->virtualGeometry().center());
        move(frame.topLeft());  // a window's position is that of its frame
    }
}

void TForm::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (awaitingFrame_ && frameGeometry().size() != size()) {
        awaitingFrame_ = false;
        CentreFrameOnDesktop();
    }
}

void TForm::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!Reports(*this, *event))
        return;
    const QPoint position = event->position().toPoint();
    emit OnMouseMove(this, {event->buttons(), event->modifiers()}, position.x(), position.y());
}

void TForm::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        BeginCapture();
}

void TForm::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        EndCapture();
}

void TForm::wheelEvent(QWheelEvent* event)
{
    bool handled = false;
    emit OnMouseWheel(this, {event->buttons(), event->modifiers()}, event->angleDelta().y(),
                      event->position().toPoint(), handled);
    // Unhandled, the turn goes nowhere: the form has no parent and nothing scrolls.
    event->setAccepted(handled);
}
