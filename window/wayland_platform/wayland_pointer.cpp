/*
 * Turns the seat pointer's Wayland events into Qt window-system events. A motion is stored and
 * goes out at the frame, or earlier when a known button or a leave arrives, so Qt gets them in
 * order. Moves, buttons and wheel steps go to Target(): the window grabbed by the first press, or
 * else the one last entered. With no button held, a move is first offered to the hover handler,
 * which is shared by the whole process, and reaches Qt only if that handler declines it.
 */
#include "wayland_pointer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <qpa/qwindowsysteminterface.h>

#include <exception>

#include <linux/input-event-codes.h>

#include "hover_handler.h"
#include "wayland_connection.h"
#include "wayland_window.h"

namespace wayland_platform {

namespace {

HoverHandler hoverHandler = nullptr;
void* hoverContext = nullptr;

// Maps evdev button codes to Qt's. NoButton marks a code with no mapping here, and OnButton drops
// such an event.
Qt::MouseButton QtButton(std::uint32_t button)
{
    switch (button) {
    case BTN_LEFT: return Qt::LeftButton;
    case BTN_RIGHT: return Qt::RightButton;
    case BTN_MIDDLE: return Qt::MiddleButton;
    case BTN_SIDE: return Qt::BackButton;
    case BTN_EXTRA: return Qt::ForwardButton;
    default: return Qt::NoButton;
    }
}

// A wheel's step is 15 degrees, 120 eighths of a degree, and about 10 units
// of Wayland's axis.
constexpr double AngleEighthsPerAxisUnit = 12.0;

// Only the window's origin goes through the integer mapToGlobal; adding `local` afterwards keeps
// the fraction of the pointer's position.
QPointF GlobalOf(const Window& window, QPointF local)
{
    return QPointF(window.mapToGlobal(QPoint())) + local;
}

}  // namespace

void SetHoverHandler(HoverHandler handler, void* context)
{
    hoverHandler = handler;
    hoverContext = context;
}

// The entries are matched by position to the events of wl_pointer, so their order must follow the
// protocol's.
const wl_pointer_listener Pointer::Listener = {
    OnEnter, OnLeave, OnMotion, OnButton, OnAxis, OnFrame, OnAxisSource, OnAxisStop, OnAxisDiscrete,
    nullptr,  // axis_value120: newer than the seat version bound
};

Pointer::Pointer(const Connection& connection, wl_pointer* pointer)
    : connection_(connection), pointer_(pointer), cursor_(connection.compositor(), connection.shm())
{
    wl_pointer_add_listener(pointer_, &Listener, this);
}

Pointer::~Pointer()
{
    // The release request tells the compositor that the pointer is gone, but older seats do not
    // know it; there only the client's proxy is destroyed.
    if (wl_pointer_get_version(pointer_) >= WL_POINTER_RELEASE_SINCE_VERSION)
        wl_pointer_release(pointer_);
    else
        wl_pointer_destroy(pointer_);
}

void Pointer::Forget(const Window* window)
{
    if (focus_ == window)
        focus_ = nullptr;
    // The held buttons go with the grab: their later releases then fail the testFlag check in
    // OnButton and are not sent to another window.
    if (grab_ == window) {
        grab_ = nullptr;
        buttons_ = Qt::NoButton;
    }
}

void Pointer::OnEnter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
                      wl_fixed_t y)
{
    auto* pointer = static_cast<Pointer*>(data);
    pointer->movePending_ = false;  // the enter's place is where the pointer is
    pointer->focus_ = Window::FromSurface(surface);
    // The surface may not be one of the program's windows. With no focus, moves and presses find
    // no target and are dropped.
    if (pointer->focus_ == nullptr)
        return;
    pointer->cursor_.Show(pointer->pointer_, serial, qRound(pointer->focus_->devicePixelRatio()));
    pointer->position_ = QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y));
    QWindowSystemInterface::handleEnterEvent(pointer->focus_->window(), pointer->position_,
                                             GlobalOf(*pointer->focus_, pointer->position_));
}

void Pointer::OnLeave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface)
{
    auto* pointer = static_cast<Pointer*>(data);
    // Must come before focus_ is cleared, or a pending move with no grab would lose its window.
    pointer->DeliverMove();
    Window* left = Window::FromSurface(surface);
    if (left != nullptr && left == pointer->focus_)
        QWindowSystemInterface::handleLeaveEvent(left->window());
    // grab_ stays as it is, so a button still held keeps sending its events, the release included,
    // to the window it was pressed in.
    pointer->focus_ = nullptr;
}

void Pointer::OnMotion(void* data, wl_pointer*, std::uint32_t time, wl_fixed_t x, wl_fixed_t y)
{
    auto* pointer = static_cast<Pointer*>(data);
    pointer->position_ = QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y));
    pointer->moveTime_ = time;
    pointer->movePending_ = true;
    // Without frames (an older seat) each motion stands alone.
    if (wl_pointer_get_version(pointer->pointer_) < WL_POINTER_FRAME_SINCE_VERSION)
        pointer->DeliverMove();
}

// The motions of one frame are one move, at the last position, as on Qt's
// own plugin: the compositor groups what happened at one instant.
void Pointer::OnFrame(void* data, wl_pointer*)
{
    static_cast<Pointer*>(data)->DeliverMove();
}

void Pointer::DeliverMove()
{
    if (!movePending_)
        return;
    // Cleared before the handler or Qt runs, so a nested call cannot deliver the same motion
    // twice.
    movePending_ = false;
    if (buttons_ == Qt::NoButton && OfferHover())
        return;
    SendToQt(moveTime_, Qt::NoButton, QEvent::MouseMove);
}

// Returns true when the move is used up, and DeliverMove then sends nothing to Qt. Without a
// handler or a focus window it returns false, and the move takes the normal way.
bool Pointer::OfferHover()
{
    if (hoverHandler == nullptr || focus_ == nullptr)
        return false;
    try {
        return hoverHandler(hoverContext, focus_->window(), position_, connection_.modifiers());
    } catch (...) {
        // Not through the Wayland library: the event loop throws it again,
        // through the application's notify, once this dispatch is over.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [error = std::current_exception()] { std::rethrow_exception(error); },
            Qt::QueuedConnection);
        // A handler that threw counts as having taken the move, so Qt does not get it as well.
        return true;
    }
}

void Pointer::OnButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t time, std::uint32_t button,
                       std::uint32_t state)
{
    auto* pointer = static_cast<Pointer*>(data);
    const Qt::MouseButton qtButton = QtButton(button);
    if (qtButton == Qt::NoButton)
        return;
    pointer->DeliverMove();  // a move before the press in the same frame comes first
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) {
        // Only the first press sets the grab. Press left in A, then right, then release left: the
        // grab stays on A until right is released too.
        if (pointer->buttons_ == Qt::NoButton)
            pointer->grab_ = pointer->focus_;
        // Updated before sending, because Qt expects the button state as it is after the event: a
        // press includes its own button, a release does not.
        pointer->buttons_ |= qtButton;
        pointer->SendToQt(time, qtButton, QEvent::MouseButtonPress);
        return;
    }
    if (!pointer->buttons_.testFlag(qtButton))
        return;  // pressed before the pointer came in
    pointer->buttons_ &= ~qtButton;
    pointer->SendToQt(time, qtButton, QEvent::MouseButtonRelease);
    // Cleared only after the release was sent, since SendToQt still needs the grab to find the
    // window.
    if (pointer->buttons_ == Qt::NoButton)
        pointer->grab_ = nullptr;
}

void Pointer::SendToQt(std::uint32_t time, Qt::MouseButton button, int type)
{
    Window* target = Target();
    if (target == nullptr)
        return;
    QWindowSystemInterface::handleMouseEvent(target->window(), time, position_, GlobalOf(*target, position_),
                                             buttons_, button, static_cast<QEvent::Type>(type),
                                             connection_.modifiers());
}

void Pointer::OnAxis(void* data, wl_pointer*, std::uint32_t time, std::uint32_t axis, wl_fixed_t value)
{
    auto* pointer = static_cast<Pointer*>(data);
    Window* target = pointer->Target();
    if (target == nullptr)
        return;
    // Wayland's positive axis runs down and right; Qt's positive angle, up and left.
    const int angle = qRound(-wl_fixed_to_double(value) * AngleEighthsPerAxisUnit);
    // An axis value of 10 gives -120, one wheel step down. The event goes out at once, without
    // waiting for the frame; position_ already holds any motion that came before it.
    const QPoint angleDelta = axis == WL_POINTER_AXIS_VERTICAL_SCROLL ? QPoint(0, angle) : QPoint(angle, 0);
    QWindowSystemInterface::handleWheelEvent(target->window(), time, pointer->position_,
                                             GlobalOf(*target, pointer->position_), QPoint(), angleDelta,
                                             pointer->connection_.modifiers());
}

// These stay as empty functions because libwayland aborts when an event arrives whose listener
// entry is null.
void Pointer::OnAxisSource(void*, wl_pointer*, std::uint32_t) {}
void Pointer::OnAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void Pointer::OnAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

}  // namespace wayland_platform
