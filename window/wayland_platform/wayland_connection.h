// The program's connection to the compositor, read on the GUI thread: a
// socket notifier on the display's descriptor reads whatever the compositor
// has sent and dispatches it at once, so a batch of events costs one wake-up
// of the one thread; requests go out before the event loop sleeps. The
// globals the transport uses are bound here, and each output is a screen.
// A connection that breaks, or a protocol error, ends the program with one
// line on stderr and exit status 1.
#pragma once

#include <QObject>

#include <cstdint>
#include <memory>
#include <vector>

#include <wayland-client.h>

#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

class QSocketNotifier;
struct wp_fractional_scale_manager_v1;
struct wp_viewporter;

namespace wayland_platform {

class Keyboard;
class Pointer;
class Screen;

class Connection final : public QObject
{
    Q_OBJECT

public:
    // Null when there is no compositor or it lacks what the transport needs
    // (a compositor, subsurfaces, shared memory and xdg-shell); Qt then tries
    // the next platform.
    static std::unique_ptr<Connection> Open();
    ~Connection() override;

    // Starts reading on the GUI thread and announces the screens to Qt; the
    // event dispatcher exists by now.
    void Start();

    // Sends what is queued; the compositor answers any round trip.
    void Flush();
    // Waits for the compositor to handle every request sent so far.
    void Roundtrip();

    wl_display* display() const { return display_; }
    wl_compositor* compositor() const { return compositor_; }
    wl_subcompositor* subcompositor() const { return subcompositor_; }
    wl_shm* shm() const { return shm_; }
    xdg_wm_base* wmBase() const { return wmBase_; }
    zxdg_decoration_manager_v1* decorationManager() const { return decorationManager_; }
    // Null where the compositor offers none, or the build has no bindings.
    wp_viewporter* viewporter() const { return viewporter_; }
    wp_fractional_scale_manager_v1* fractionalScaleManager() const { return fractionalScaleManager_; }
    // Surfaces are drawn at the compositor's preferred scale, fractional or
    // not, through viewports; otherwise at the output's integer scale.
    bool DrawsAtFractionalScales() const { return viewporter_ != nullptr && fractionalScaleManager_ != nullptr; }
    wl_seat* seat() const { return seat_; }
    Pointer* pointer() const { return pointer_.get(); }
    Keyboard* keyboard() const { return keyboard_.get(); }
    // The modifiers held, as the keyboard last reported them.
    Qt::KeyboardModifiers modifiers() const;
    // The screen of an output, or null.
    Screen* ScreenOf(wl_output* output) const;

private:
    explicit Connection(wl_display* display);

    static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                         std::uint32_t version);
    static void OnGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
    static void OnPing(void* data, xdg_wm_base* wmBase, std::uint32_t serial);
    static void OnSeatCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities);
    static void OnSeatName(void* data, wl_seat* seat, const char* name);
    static const wl_registry_listener RegistryListener;
    static const xdg_wm_base_listener WmBaseListener;
    static const wl_seat_listener SeatListener;

    void AddOutput(std::uint32_t name, wl_output* output);
    void OnOutputDone(Screen& screen);

    // One read of the socket, then everything queued; at most one wake-up a batch.
    void ReadSocket();
    void DispatchQueued();
    // Ends the program when the connection broke or the compositor sent an error.
    void ExitIfBroken(int result) const;

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_subcompositor* subcompositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    xdg_wm_base* wmBase_ = nullptr;
    zxdg_decoration_manager_v1* decorationManager_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    wp_fractional_scale_manager_v1* fractionalScaleManager_ = nullptr;
    wl_seat* seat_ = nullptr;
    std::unique_ptr<Pointer> pointer_;
    std::unique_ptr<Keyboard> keyboard_;
    struct Output {
        std::uint32_t name;
        Screen* screen;  // Qt owns it once announced
        bool announced;
    };
    std::vector<Output> outputs_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool started_ = false;
};

}  // namespace wayland_platform
