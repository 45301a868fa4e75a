/*
 * Wraps one libwayland display connection and turns a failed connect, flush or round trip into
 * std::runtime_error. Flush only empties the outgoing buffer, while Sync also waits for the
 * compositor's answer.
 */
#include "wayland_connection.h"

#include <wayland-client.h>

#include <poll.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace pointer_pacing {

WaylandConnection::WaylandConnection(const char* display) : display_(wl_display_connect(display))
{
    if (display_ == nullptr)
        throw std::runtime_error(std::string("cannot connect to the Wayland compositor: ") +
                                 std::strerror(errno));
}

WaylandConnection::~WaylandConnection()
{
    wl_display_flush(display_);
    wl_display_disconnect(display_);
}

void WaylandConnection::Flush()
{
    while (wl_display_flush(display_) == -1) {
        if (errno != EAGAIN)
            throw std::runtime_error(std::string("lost the compositor: ") + std::strerror(errno));
        // The wait has no timeout. The result of poll is not looked at, because the next flush
        // attempt decides: an interrupted wait simply tries again.
        pollfd writable{wl_display_get_fd(display_), POLLOUT, 0};
        poll(&writable, 1, -1);
    }
}

void WaylandConnection::Sync()
{
    if (wl_display_roundtrip(display_) == -1)
        throw std::runtime_error(std::string("lost the compositor: ") +
                                 std::strerror(wl_display_get_error(display_)));
}

}  // namespace pointer_pacing
