/*
 * Turns the events of a wl_pointer into Qt window-system events, hover callbacks or title bar
 * calls. libwayland calls Dispatch, which unpacks the arguments for the On... handler of the
 * opcode. Enter sets the surface under the pointer, motion only records a position, and
 * DeliverMove later passes that position on, at the frame or ahead of a button or leave, so that
 * Qt sees things in the order they happened. The held buttons and the grabbed window live in the
 * Pointer and decide the target; the hover handler is shared by the whole program.
 */
#include "wayland_pointer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <qpa/qwindowsysteminterface.h>

#include <cstddef>
#include <exception>

#include <linux/input-event-codes.h>

#include "hover_handler.h"
#include "title_bar.h"
#include "wayland_connection.h"
#include "wayland_window.h"

namespace wayland_platform {

namespace {

// Null means no handler: OfferHover then declines and moves go through Qt. The context is handed
// back to the handler untouched, so it has to stay valid for as long as the handler is set.
HoverHandler hoverHandler = nullptr;
void* hoverContext = nullptr;

Qt::MouseButton QtButton(std::uint32_t button)
{
    switch (button) {
    case BTN_LEFT: return Qt::LeftButton;
    case BTN_RIGHT: return Qt::RightButton;
    case BTN_MIDDLE: return Qt::MiddleButton;
    case BTN_SIDE: return Qt::BackButton;
    case BTN_EXTRA: return Qt::ForwardButton;
    // OnButton takes NoButton as "not for Qt" and drops the event, so a further button needs a
    // case here to reach a window.
    default: return Qt::NoButton;
    }
}

// A wheel's step is 15 degrees, 120 eighths of a degree, and about 10 units
// of Wayland's axis.
constexpr double AngleEighthsPerAxisUnit = 12.0;

QPointF GlobalOf(const Window& window, QPointF local)
{
    // Only the window's origin is mapped, as mapToGlobal on a QPoint works in whole pixels. Adding
    // the local point afterwards keeps its fraction: origin (100, 50) and local (3.25, 4.5) give
    // (103.25, 54.5).
    return QPointF(window.mapToGlobal(QPoint())) + local;
}

}  // namespace

void SetHoverHandler(HoverHandler handler, void* context)
{
    hoverHandler = handler;
    hoverContext = context;
}

namespace {

// The pointer's events by opcode: their order in the protocol, which is the
// order of the members of wl_pointer_listener.
enum PointerEvent : std::uint32_t {
    Enter, Leave, Motion, Button, Axis, Frame, AxisSource, AxisStop, AxisDiscrete,
    // axis_value120 is newer than the seat version bound.
};
constexpr std::uint32_t OpcodeOf(std::size_t listenerMember)
{
    // The listener is a struct of function pointers alone, so a member's offset divided by a
    // pointer's size is its index. With 8-byte pointers motion lies at offset 16, and 16 / 8 = 2,
    // the value of Motion.
    return static_cast<std::uint32_t>(listenerMember / sizeof(void (*)()));
}
// These stop the build if the enum's order and the protocol header's ever differ; otherwise
// Dispatch would read one event's arguments as another's.
static_assert(OpcodeOf(offsetof(wl_pointer_listener, enter)) == Enter);
static_assert(OpcodeOf(offsetof(wl_pointer_listener, leave)) == Leave);
static_assert(OpcodeOf(offsetof(wl_pointer_listener, motion)) == Motion);
static_assert(OpcodeOf(offsetof(wl_pointer_listener, button)) == Button);
static_assert(OpcodeOf(offsetof(wl_pointer_listener, axis)) == Axis);
static_assert(OpcodeOf(offsetof(wl_pointer_listener, frame)) == Frame);
static_assert(OpcodeOf(offsetof(wl_pointer_listener, axis_source)) == AxisSource);
static_assert(OpcodeOf(offsetof(wl_pointer_listener, axis_stop)) == AxisStop);
static_assert(OpcodeOf(offsetof(wl_pointer_listener, axis_discrete)) == AxisDiscrete);

}  // namespace

Pointer::Pointer(const Connection& connection, wl_pointer* pointer)
    : connection_(connection), pointer_(pointer),
      hasFrames_(wl_pointer_get_version(pointer) >= WL_POINTER_FRAME_SINCE_VERSION),
      cursor_(connection)
{
    // The first `this` comes back as Dispatch's implementation argument, the second is the proxy's
    // user data. libwayland keeps the bare address, so the Pointer must stay where it is while the
    // proxy lives.
    wl_proxy_add_dispatcher(reinterpret_cast<wl_proxy*>(pointer_), &Dispatch, this, this);
}

int Pointer::Dispatch(const void* implementation, void* target, std::uint32_t opcode, const wl_message*,
                      wl_argument* arguments)
{
    void* data = const_cast<void*>(implementation);  // the Pointer
    auto* pointer = static_cast<wl_pointer*>(target);
    const wl_argument* a = arguments;
    // On the client side an object argument carries the proxy itself, which is what a wl_surface
    // pointer is. It can be null, which Window::FromSurface accepts.
    const auto surface = [](const wl_argument& argument) { return reinterpret_cast<wl_surface*>(argument.o); };
    switch (opcode) {
    // The indexes follow the event's signature in the protocol, and the union member read must
    // match the type there: u for unsigned, i for signed, f for fixed point, o for an object.
    case Motion: OnMotion(data, pointer, a[0].u, a[1].f, a[2].f); break;
    case Frame: OnFrame(data, pointer); break;
    case Enter: OnEnter(data, pointer, a[0].u, surface(a[1]), a[2].f, a[3].f); break;
    case Leave: OnLeave(data, pointer, a[0].u, surface(a[1])); break;
    case Button: OnButton(data, pointer, a[0].u, a[1].u, a[2].u, a[3].u); break;
    case Axis: OnAxis(data, pointer, a[0].u, a[1].u, a[2].f); break;
    case AxisSource: OnAxisSource(data, pointer, a[0].u); break;
    case AxisStop: OnAxisStop(data, pointer, a[0].u, a[1].u); break;
    case AxisDiscrete: OnAxisDiscrete(data, pointer, a[0].u, a[1].i); break;
    default: break;
    }
    return 0;
}

Pointer::~Pointer()
{
    // The release request, which tells the compositor, exists only from a certain version on. For
    // an older object just the client's proxy can be destroyed.
    if (wl_pointer_get_version(pointer_) >= WL_POINTER_RELEASE_SINCE_VERSION)
        wl_pointer_release(pointer_);
    else
        wl_pointer_destroy(pointer_);
}

// Window's destructor calls this, so no later event reaches a dead window. With the grab gone the
// held buttons are cleared too: their releases then fail the test in OnButton and are dropped, and
// the next press starts a new grab.
void Pointer::Forget(const Window* window)
{
    if (focus_ == window)
        focus_ = nullptr;
    if (grab_ == window) {
        grab_ = nullptr;
        buttons_ = Qt::NoButton;
    }
}

// Window::DropRole calls this before it destroys the bar.
void Pointer::Forget(const TitleBar* titleBar)
{
    if (titleBar_ == titleBar)
        titleBar_ = nullptr;
}

void Pointer::OnEnter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
                      wl_fixed_t y)
{
    auto* pointer = static_cast<Pointer*>(data);
    pointer->movePending_ = false;  // the enter's place is where the pointer is
    pointer->position_ = QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y));
    pointer->focus_ = Window::FromSurface(surface);
    pointer->titleBar_ = TitleBar::FromSurface(surface);
    if (pointer->titleBar_ != nullptr) {
        // The compositor accepts a cursor only with the serial of the latest enter, so it is set
        // here on each enter, at the scale of the surface entered.
        pointer->cursor_.Show(pointer->pointer_, serial, pointer->titleBar_->scale());
        pointer->titleBar_->PointerMoved(pointer->position_);
        return;
    }
    if (pointer->focus_ == nullptr)
        return;
    pointer->cursor_.Show(pointer->pointer_, serial, pointer->focus_->Scale());
    QWindowSystemInterface::handleEnterEvent(pointer->focus_->window(), pointer->position_,
                                             GlobalOf(*pointer->focus_, pointer->position_));
}

void Pointer::OnLeave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface)
{
    auto* pointer = static_cast<Pointer*>(data);
    // Must run before the focus and the title bar are cleared, or the last motion would have no
    // target.
    pointer->DeliverMove();
    if (pointer->titleBar_ != nullptr) {
        pointer->titleBar_->PointerLeft();
        pointer->titleBar_ = nullptr;
    }
    Window* left = Window::FromSurface(surface);
    if (left != nullptr && left == pointer->focus_)
        QWindowSystemInterface::handleLeaveEvent(left->window());
    pointer->focus_ = nullptr;
}

void Pointer::OnMotion(void* data, wl_pointer*, std::uint32_t time, wl_fixed_t x, wl_fixed_t y)
{
    auto* pointer = static_cast<Pointer*>(data);
    pointer->position_ = QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y));
    pointer->moveTime_ = time;
    pointer->movePending_ = true;
    // Without frames (an older seat) each motion stands alone.
    if (!pointer->hasFrames_)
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
    // Cleared before the move is handed on, so a button event that has already delivered it leaves
    // nothing for the frame to repeat.
    movePending_ = false;
    if (titleBar_ != nullptr) {
        titleBar_->PointerMoved(position_);
        return;
    }
    // With a button held the handler is not asked, so drags reach Qt and the grabbed window.
    if (buttons_ == Qt::NoButton && OfferHover())
        return;
    SendToQt(moveTime_, Qt::NoButton, QEvent::MouseMove);
}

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
        // Counts the move as taken, so it does not also go to Qt.
        return true;
    }
}

void Pointer::OnButton(void* data, wl_pointer*, std::uint32_t serial, std::uint32_t time, std::uint32_t button,
                       std::uint32_t state)
{
    auto* pointer = static_cast<Pointer*>(data);
    if (pointer->titleBar_ != nullptr) {
        pointer->DeliverMove();
        // The bar gets the raw button code, and neither buttons_ nor the grab changes.
        pointer->titleBar_->PointerButton(pointer->connection_.seat(), serial, button,
                                          state == WL_POINTER_BUTTON_STATE_PRESSED);
        return;
    }
    const Qt::MouseButton qtButton = QtButton(button);
    if (qtButton == Qt::NoButton)
        return;
    pointer->DeliverMove();  // a move before the press in the same frame comes first
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) {
        // Only the first button sets the grab. Left down, right down, left up leaves right held
        // and the grab in place; right up then ends it.
        if (pointer->buttons_ == Qt::NoButton)
            pointer->grab_ = pointer->focus_;
        pointer->buttons_ |= qtButton;
        pointer->SendToQt(time, qtButton, QEvent::MouseButtonPress);
        return;
    }
    if (!pointer->buttons_.testFlag(qtButton))
        return;  // pressed before the pointer came in
    // Qt expects the state after the change: a released button is already missing from buttons_, a
    // pressed one already in it. The grab is cleared only after the send, so the last release
    // still goes to the window that was pressed.
    pointer->buttons_ &= ~qtButton;
    pointer->SendToQt(time, qtButton, QEvent::MouseButtonRelease);
    if (pointer->buttons_ == Qt::NoButton)
        pointer->grab_ = nullptr;
}

// For a move the button is NoButton, and buttons_ alone tells what is held. With neither grab nor
// focus the event is dropped.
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
    const QPoint angleDelta = axis == WL_POINTER_AXIS_VERTICAL_SCROLL ? QPoint(0, angle) : QPoint(angle, 0);
    // The pixel delta stays empty, so receivers work from the angle. The position is the latest
    // motion's, even if that move is still pending.
    QWindowSystemInterface::handleWheelEvent(target->window(), time, pointer->position_,
                                             GlobalOf(*target, pointer->position_), QPoint(), angleDelta,
                                             pointer->connection_.modifiers());
}

// Scrolling is computed from the axis value alone, so these three need no action.
void Pointer::OnAxisSource(void*, wl_pointer*, std::uint32_t) {}
void Pointer::OnAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void Pointer::OnAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

}  // namespace wayland_platform
