// A client's connection to a Wayland compositor, as the injectors that speak
// a Wayland protocol (wlinject, kwininject) hold it: connect, write out what
// is queued without losing it to a full socket, and wait until the compositor
// has handled everything sent.
#pragma once

struct wl_display;

namespace pointer_pacing {

class WaylandConnection
{
public:
    // Connects to `display` (a socket name or absolute path), or to the one
    // WAYLAND_DISPLAY names when null. Throws std::runtime_error when there is
    // no compositor.
    explicit WaylandConnection(const char* display);
    // Writes out what is still queued, then disconnects.
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_display* Display() const { return display_; }

    // Writes out every queued request; a full socket means the compositor is
    // behind, and it waits until the compositor reads. Throws
    // std::runtime_error when the connection is lost.
    void Flush();

    // Returns once the compositor has handled every request sent so far.
    // Throws std::runtime_error when the connection is lost.
    void Sync();

private:
    wl_display* display_;
};

}  // namespace pointer_pacing
