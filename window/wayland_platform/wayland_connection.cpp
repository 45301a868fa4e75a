#include "wayland_connection.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "display_exit.h"
#include "wayland_keyboard.h"
#include "wayland_pointer.h"
#include "wayland_screen.h"

#if MOUSE_RATE_FRACTIONAL_SCALE
#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#endif

namespace wayland_platform {

const wl_registry_listener Connection::RegistryListener = {OnGlobal, OnGlobalRemove};
const xdg_wm_base_listener Connection::WmBaseListener = {OnPing};
const wl_seat_listener Connection::SeatListener = {OnSeatCapabilities, OnSeatName};

std::unique_ptr<Connection> Connection::Open()
{
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr)
        return nullptr;
    std::unique_ptr<Connection> connection(new Connection(display));
    // The globals, then the first events of what was bound (outputs, seat),
    // then the keyboard's keymap, whose compiling takes tens of milliseconds:
    // at start, not in the first dispatch of a stream of motions.
    for (int trip = 0; trip < 3; ++trip)
        if (wl_display_roundtrip(display) < 0)
            return nullptr;
    // Subsurfaces carry the native child and, where the compositor draws no
    // decorations (GNOME), the title bar.
    if (connection->compositor_ == nullptr || connection->subcompositor_ == nullptr || connection->shm_ == nullptr ||
        connection->wmBase_ == nullptr)
        return nullptr;
    return connection;
}

Connection::Connection(wl_display* display) : display_(display)
{
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &RegistryListener, this);
}

Connection::~Connection()
{
    notifier_.reset();
    pointer_.reset();
    keyboard_.reset();
    // Screens Qt was told of are Qt's to delete; the others are ours.
    for (const Output& output : outputs_) {
        if (output.announced)
            QWindowSystemInterface::handleScreenRemoved(output.screen);
        else
            delete output.screen;
    }
    if (decorationManager_ != nullptr)
        zxdg_decoration_manager_v1_destroy(decorationManager_);
#if MOUSE_RATE_FRACTIONAL_SCALE
    if (fractionalScaleManager_ != nullptr)
        wp_fractional_scale_manager_v1_destroy(fractionalScaleManager_);
    if (viewporter_ != nullptr)
        wp_viewporter_destroy(viewporter_);
#endif
    if (seat_ != nullptr)
        wl_seat_destroy(seat_);
    if (wmBase_ != nullptr)
        xdg_wm_base_destroy(wmBase_);
    if (shm_ != nullptr)
        wl_shm_destroy(shm_);
    if (subcompositor_ != nullptr)
        wl_subcompositor_destroy(subcompositor_);
    if (compositor_ != nullptr)
        wl_compositor_destroy(compositor_);
    wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
}

void Connection::Start()
{
    started_ = true;
    for (Output& output : outputs_)
        if (output.screen->ready() && !output.announced) {
            output.announced = true;
            QWindowSystemInterface::handleScreenAdded(output.screen);
        }
    notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &Connection::ReadSocket);
    // What the program sent since (a commit after a repaint) goes out before
    // the loop sleeps, and on each turn of a loop that never sleeps (one
    // that only polls, as a test's wait does).
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &Connection::DispatchQueued);
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, &Connection::DispatchQueued);
}

void Connection::OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                          std::uint32_t version)
{
    auto* connection = static_cast<Connection*>(data);
    const auto bind = [&](const wl_interface* wanted, std::uint32_t newest) {
        return wl_registry_bind(registry, name, wanted, std::min(version, newest));
    };
    const auto is = [&](const wl_interface& wanted) { return std::strcmp(interface, wanted.name) == 0; };
    if (is(wl_compositor_interface)) {
        connection->compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (is(wl_subcompositor_interface)) {
        connection->subcompositor_ = static_cast<wl_subcompositor*>(bind(&wl_subcompositor_interface, 1));
    } else if (is(wl_shm_interface)) {
        connection->shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (is(xdg_wm_base_interface)) {
        connection->wmBase_ = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 2));
        xdg_wm_base_add_listener(connection->wmBase_, &WmBaseListener, connection);
    } else if (is(zxdg_decoration_manager_v1_interface)) {
        connection->decorationManager_ =
            static_cast<zxdg_decoration_manager_v1*>(bind(&zxdg_decoration_manager_v1_interface, 1));
#if MOUSE_RATE_FRACTIONAL_SCALE
    } else if (is(wp_viewporter_interface)) {
        connection->viewporter_ = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
    } else if (is(wp_fractional_scale_manager_v1_interface)) {
        connection->fractionalScaleManager_ = static_cast<wp_fractional_scale_manager_v1*>(
            bind(&wp_fractional_scale_manager_v1_interface, 1));
#endif
    } else if (is(wl_seat_interface) && connection->seat_ == nullptr) {
        connection->seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        wl_seat_add_listener(connection->seat_, &SeatListener, connection);
    } else if (is(wl_output_interface)) {
        connection->AddOutput(name, static_cast<wl_output*>(bind(&wl_output_interface, 3)));
    }
}

void Connection::OnGlobalRemove(void* data, wl_registry*, std::uint32_t name)
{
    auto* connection = static_cast<Connection*>(data);
    auto& outputs = connection->outputs_;
    const auto gone = std::find_if(outputs.begin(), outputs.end(),
                                   [name](const Output& output) { return output.name == name; });
    if (gone == outputs.end())
        return;
    if (gone->announced)
        QWindowSystemInterface::handleScreenRemoved(gone->screen);
    else
        delete gone->screen;
    outputs.erase(gone);
}

void Connection::AddOutput(std::uint32_t name, wl_output* output)
{
    outputs_.push_back({name, new Screen(output, [this](Screen& screen) { OnOutputDone(screen); }), false});
}

void Connection::OnOutputDone(Screen& screen)
{
    if (!started_)
        return;  // announced by Start
    for (Output& output : outputs_) {
        if (output.screen != &screen)
            continue;
        if (!output.announced) {
            output.announced = true;
            QWindowSystemInterface::handleScreenAdded(&screen);
        } else {
            QWindowSystemInterface::handleScreenGeometryChange(screen.screen(), screen.geometry(),
                                                               screen.availableGeometry());
            QWindowSystemInterface::handleScreenRefreshRateChange(screen.screen(), screen.refreshRate());
        }
    }
}

Screen* Connection::ScreenOf(wl_output* output) const
{
    for (const Output& known : outputs_)
        if (known.screen->output() == output)
            return known.screen;
    return nullptr;
}

// The compositor asks whether the program is alive: it is answered in the
// dispatch that reads the question.
void Connection::OnPing(void*, xdg_wm_base* wmBase, std::uint32_t serial)
{
    xdg_wm_base_pong(wmBase, serial);
}

void Connection::OnSeatCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities)
{
    auto* connection = static_cast<Connection*>(data);
    const bool hasPointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (hasPointer && connection->pointer_ == nullptr)
        connection->pointer_ = std::make_unique<Pointer>(*connection, wl_seat_get_pointer(seat));
    else if (!hasPointer)
        connection->pointer_.reset();
    const bool hasKeyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (hasKeyboard && connection->keyboard_ == nullptr)
        connection->keyboard_ = std::make_unique<Keyboard>(wl_seat_get_keyboard(seat));
    else if (!hasKeyboard)
        connection->keyboard_.reset();
}

Qt::KeyboardModifiers Connection::modifiers() const
{
    return keyboard_ != nullptr ? keyboard_->modifiers() : Qt::KeyboardModifiers();
}

void Connection::OnSeatName(void*, wl_seat*, const char*) {}

void Connection::ReadSocket()
{
    // Events already queued (by a round trip) go first: a read may start
    // only on an empty queue.
    while (wl_display_prepare_read(display_) != 0)
        ExitIfBroken(wl_display_dispatch_pending(display_));
    // Nothing to read (another wake-up took it) is not an error.
    ExitIfBroken(wl_display_read_events(display_));
    DispatchQueued();
}

void Connection::DispatchQueued()
{
    ExitIfBroken(wl_display_dispatch_pending(display_));
    Flush();
}

void Connection::Flush()
{
    // A full socket (EAGAIN) keeps the rest for the next flush.
    if (wl_display_flush(display_) < 0 && errno != EAGAIN)
        ExitIfBroken(-1);
}

void Connection::Roundtrip()
{
    ExitIfBroken(wl_display_roundtrip(display_));
}

void Connection::ExitIfBroken(int result) const
{
    // libwayland fails every call once the connection has an error: a call
    // that succeeded leaves nothing to ask (and no lock to take, on every wake-up).
    if (result >= 0)
        return;
    if (wl_display_get_error(display_) == EPROTO)
        ExitForDisplayProtocolError();
    ExitForLostDisplay();
}

}  // namespace wayland_platform
