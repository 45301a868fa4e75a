#include "xcb_own_connection.h"

#include <QGuiApplication>

namespace {

// The name of the display that Qt's connection was opened on.
const char* DisplayNameOf(Display* display);

}  // namespace

xcb_connection_t* ConnectToQtsXServer()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return nullptr;
    Display* display = x11->display();
    xcb_connection_t* own = xcb_connect(display != nullptr ? DisplayNameOf(display) : nullptr, nullptr);
    if (xcb_connection_has_error(own) != 0) {
        xcb_disconnect(own);
        return nullptr;
    }
    return own;
}

// Last, as Xlib's macros (Expose, None, Bool...) clash with names in Qt and above.
#include <X11/Xlib.h>

namespace {

const char* DisplayNameOf(Display* display)
{
    return DisplayString(display);
}

}  // namespace
