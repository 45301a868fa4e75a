#include "xcb_motion_source.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWidget>
#include <QWindow>

#include <utility>

#include "display_exit.h"
#include "tform.h"
#include "xcb_own_connection.h"

namespace {

constexpr std::uint32_t MotionMask = XCB_EVENT_MASK_POINTER_MOTION;
// Moves with one of these held belong to Qt's connection, which also reports
// them while its press holds the pointer; Qt's buttons come from the same bits.
constexpr std::uint16_t HeldButtons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3;

bool Succeeded(xcb_connection_t* connection, xcb_void_cookie_t cookie)
{
    return XcbPtr<xcb_generic_error_t>(xcb_request_check(connection, cookie)) == nullptr;
}

// Turns the pointer-motion bit of one client's mask on a window on or off.
bool SetPointerMotion(xcb_connection_t* connection, xcb_window_t window, bool on)
{
    const XcbPtr<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    if (!attributes)
        return false;
    const std::uint32_t mask = attributes->your_event_mask;
    const std::uint32_t wanted = on ? mask | MotionMask : mask & ~MotionMask;
    return wanted == mask ||
           Succeeded(connection, xcb_change_window_attributes_checked(connection, window,
                                                                      XCB_CW_EVENT_MASK, &wanted));
}

Qt::KeyboardModifiers ModifiersOf(std::uint16_t state)
{
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ShiftModifier, (state & XCB_MOD_MASK_SHIFT) != 0);
    modifiers.setFlag(Qt::ControlModifier, (state & XCB_MOD_MASK_CONTROL) != 0);
    modifiers.setFlag(Qt::AltModifier, (state & XCB_MOD_MASK_1) != 0);
    modifiers.setFlag(Qt::MetaModifier, (state & XCB_MOD_MASK_4) != 0);
    return modifiers;
}

}  // namespace

std::unique_ptr<XcbMotionSource> XcbMotionSource::Start(TForm& form)
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr || WindowOf(form) == XCB_NONE)
        return nullptr;
    xcb_connection_t* own = ConnectToQtsXServer();
    if (own == nullptr)
        return nullptr;
    std::unique_ptr<XcbMotionSource> source(new XcbMotionSource(form, x11->connection(), own));
    if (!source->Watch()) {
        source->FallBack();
        return nullptr;
    }
    return source;
}

XcbMotionSource::XcbMotionSource(TForm& form, xcb_connection_t* qtConnection, xcb_connection_t* own)
    : form_(&form), qtConnection_(qtConnection), own_(own),
      notifier_(std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(own),
                                                  QSocketNotifier::Read))
{
    connect(notifier_.get(), &QSocketNotifier::activated, this, &XcbMotionSource::ReadSocket);
    connect(&form, &TForm::HoverMoveOnUnwatchedWindow, this, &XcbMotionSource::RewatchSoon);
}

XcbMotionSource::~XcbMotionSource()
{
    FallBack();
}

bool XcbMotionSource::Watch()
{
    if (form_ == nullptr || own_ == nullptr)
        return false;
    WatchForNewWindows();
    const xcb_window_t window = WindowOf(*form_);
    if (window == XCB_NONE)
        return true;  // between two windows: the next one is watched when Qt makes it
    if (window != watched_) {
        if (watched_ != XCB_NONE) {  // usually gone already: the error is read and dropped
            const std::uint32_t none = 0;
            xcb_change_window_attributes(own_, watched_, XCB_CW_EVENT_MASK, &none);
        }
        watched_ = XCB_NONE;
        if (!Succeeded(own_, xcb_change_window_attributes_checked(own_, window, XCB_CW_EVENT_MASK,
                                                                  &MotionMask)))
            return false;
        watched_ = window;
    }
    if (!SetPointerMotion(qtConnection_, window, false))
        return false;
    // A child window that is already gone has no mask to cut; its successor
    // is cut when Qt makes it.
    for (const QWidget* child : form_->findChildren<QWidget*>())
        if (const xcb_window_t native = WindowOf(*child); native != XCB_NONE)
            SetPointerMotion(qtConnection_, native, false);
    form_->SetMotionSourceWindow(window);
    // Waiting for the replies may have queued events that the socket no longer signals.
    QMetaObject::invokeMethod(this, &XcbMotionSource::DrainQueued, Qt::QueuedConnection);
    return true;
}

void XcbMotionSource::Rewatch()
{
    rewatchDue_ = false;
    if (own_ != nullptr && !Watch())
        FallBack();
}

void XcbMotionSource::RewatchSoon()
{
    // Showing a form alone brings a dozen of the events that ask for it.
    if (!std::exchange(rewatchDue_, true))
        QMetaObject::invokeMethod(this, &XcbMotionSource::Rewatch, Qt::QueuedConnection);
}

void XcbMotionSource::FallBack()
{
    if (own_ == nullptr)
        return;
    notifier_->setEnabled(false);  // it may be the caller: kept until the source goes
    if (form_ != nullptr) {
        form_->SetMotionSourceWindow(0);
        for (QWidget* widget : WidgetsOfForm()) {
            if (const xcb_window_t native = WindowOf(*widget); native != XCB_NONE)
                SetPointerMotion(qtConnection_, native, true);
            widget->removeEventFilter(this);
            if (QWindow* handle = widget->windowHandle())
                handle->removeEventFilter(this);
        }
    }
    xcb_disconnect(own_);
    own_ = nullptr;
}

std::vector<QWidget*> XcbMotionSource::WidgetsOfForm() const
{
    std::vector<QWidget*> widgets{form_.data()};
    for (QWidget* child : form_->findChildren<QWidget*>())
        widgets.push_back(child);
    return widgets;
}

void XcbMotionSource::WatchForNewWindows()
{
    // Installing a filter again only moves it to the front.
    for (QWidget* widget : WidgetsOfForm()) {
        widget->installEventFilter(this);
        if (QWindow* handle = widget->windowHandle())
            handle->installEventFilter(this);
    }
}

xcb_window_t XcbMotionSource::WindowOf(const QWidget& widget)
{
    // The window's own id: Qt can make a new X window for a widget's QWindow
    // (a change of flags) without telling the widget.
    const QWindow* handle = widget.windowHandle();
    return handle != nullptr && handle->handle() != nullptr ? static_cast<xcb_window_t>(handle->winId())
                                                            : XCB_NONE;
}

bool XcbMotionSource::eventFilter(QObject* watched, QEvent* event)
{
    bool newWindow = false;
    switch (event->type()) {
    case QEvent::WinIdChange:
    case QEvent::ParentChange:
    case QEvent::Show:
        newWindow = true;
        break;
    case QEvent::PlatformSurface:
        newWindow = static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                    QPlatformSurfaceEvent::SurfaceCreated;
        break;
    case QEvent::Expose:  // Qt can make a QWindow a new X window as it shows it, and say nothing else
        newWindow = true;
        break;
    default:
        break;
    }
    if (newWindow)
        RewatchSoon();
    return QObject::eventFilter(watched, event);
}

void XcbMotionSource::ReadSocket()
{
    // xcb_poll_for_event reads the socket once when its queue is empty; one
    // read takes in every event the server has sent so far.
    Drain(XcbPtr<xcb_generic_event_t>(xcb_poll_for_event(own_)));
}

void XcbMotionSource::DrainQueued()
{
    if (own_ != nullptr)
        Drain(XcbPtr<xcb_generic_event_t>(xcb_poll_for_queued_event(own_)));
}

void XcbMotionSource::Drain(XcbPtr<xcb_generic_event_t> event)
{
    try {
        for (; event != nullptr; event.reset(xcb_poll_for_queued_event(own_)))
            Handle(*event);
    } catch (...) {
        // The handler's exception goes on to the application's error box; the
        // moves still queued are handled on a later turn of the event loop.
        QMetaObject::invokeMethod(this, &XcbMotionSource::DrainQueued, Qt::QueuedConnection);
        throw;
    }
    // The server went away: the window went with it, and Qt may not notice.
    if (xcb_connection_has_error(own_) != 0)
        ExitForLostDisplay();
}

void XcbMotionSource::Handle(const xcb_generic_event_t& event)
{
    if ((event.response_type & ~0x80) != XCB_MOTION_NOTIFY || form_ == nullptr)
        return;  // errors of requests made without a check, on windows already gone
    const auto& motion = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
    if (motion.event != watched_ || (motion.state & HeldButtons) != 0)
        return;
    const qreal ratio = form_->devicePixelRatio();
    form_->HoverMove(QPointF(motion.event_x / ratio, motion.event_y / ratio).toPoint(),
                     ModifiersOf(motion.state));
}
