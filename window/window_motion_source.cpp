/*
 * Takes mouse moves with no button held off the form's native windows and hands them to the form.
 * Watch pairs each window with its widget in windows_; eventFilter passes a move to Deliver, which
 * finds the window there and maps the position. Show, window-id and child events run Watch again
 * to keep the pairs current.
 */
#include "window_motion_source.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "tform.h"

std::unique_ptr<WindowMotionSource> WindowMotionSource::Start(TForm& form)
{
    std::unique_ptr<WindowMotionSource> source(new WindowMotionSource(form));
    source->Watch();
    return source;
}

WindowMotionSource::WindowMotionSource(TForm& form) : form_(&form) {}

WindowMotionSource::~WindowMotionSource()
{
    // The pairs hold QPointers, which turn null when the object is deleted, so windows already
    // gone are skipped.
    for (const auto& [window, widget] : windows_) {
        if (window != nullptr)
            window->removeEventFilter(this);
        if (widget != nullptr)
            widget->removeEventFilter(this);
    }
}

void WindowMotionSource::Watch()
{
    if (form_ == nullptr)
        return;
    std::vector<QWidget*> widgets{form_.data()};
    for (QWidget* child : form_->findChildren<QWidget*>())
        widgets.push_back(child);
    // Rebuilt from nothing, so a replaced window leaves no stale pair.
    windows_.clear();
    // Installing a filter again only moves it to the front.
    for (QWidget* widget : widgets) {
        widget->installEventFilter(this);
        if (QWindow* window = widget->windowHandle()) {
            window->installEventFilter(this);
            windows_.emplace_back(window, widget);
        }
    }
}

bool WindowMotionSource::Deliver(const QObject* window, QPoint position, Qt::KeyboardModifiers modifiers)
{
    if (form_ == nullptr || form_->Capturing())
        return false;
    // With a child at (10, 20) in the form, a move at (3, 4) in its window becomes (13, 24).
    for (const auto& [watched, widget] : windows_) {
        if (watched != window || widget == nullptr)
            continue;
        // In the window's widget; the form finds the control under it.
        form_->HoverMove(widget == form_ ? position : widget->mapTo(form_, position), modifiers);
        return true;
    }
    return false;
}

bool WindowMotionSource::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto* move = static_cast<const QMouseEvent*>(event);
        // True ends the event here; false leaves the move to Qt.
        return move->buttons() == Qt::NoButton &&
               Deliver(watched, move->position().toPoint(), move->modifiers());
    }
    case QEvent::WinIdChange:
    case QEvent::Show:
    case QEvent::ChildAdded:
        // Qt may have made a new window for a widget: watch what is there now.
        if (watched->isWidgetType())
            Watch();
        return false;
    default:
        return false;
    }
}
