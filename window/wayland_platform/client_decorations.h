// Window frames the program draws itself, through libdecor, where the
// compositor draws none (GNOME). libdecor's objects live on the program's
// own connection, so their events are dispatched with every other event on
// the GUI thread; its plugin (cairo) binds globals of its own, a second
// pointer among them, and answers the compositor's pings of its frames.
// An error libdecor reports once the program runs ends it with one line on
// stderr and exit status 1.
#pragma once

#include <memory>

#include <wayland-client.h>

struct libdecor;

namespace wayland_platform {

class ClientDecorations
{
public:
    // Null when libdecor finds no plugin that draws a frame (it would show
    // the window bare) or reports an error while it starts. Waits for the
    // compositor: call it before the connection is read anywhere else.
    static std::unique_ptr<ClientDecorations> Open(wl_display* display);
    ~ClientDecorations();
    ClientDecorations(const ClientDecorations&) = delete;
    ClientDecorations& operator=(const ClientDecorations&) = delete;

    libdecor* context() const { return context_; }

private:
    explicit ClientDecorations(libdecor* context) : context_(context) {}

    libdecor* context_;
};

}  // namespace wayland_platform
