/*
 * Looks up a window by title among the root's direct children and asks it to close with a client
 * message. Both public functions work on the caller's open Display and keep no state between
 * calls, so a caller can poll the lookup until it returns something other than None.
 */
#include "xclose.h"

#include <X11/Xatom.h>

namespace xclose {

namespace {

std::string WindowTitle(Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length is in 32-bit units, so 256 reads up to 1024 bytes of title.
    if (XGetWindowProperty(display, window, property, 0, 256, False, AnyPropertyType, &type, &format,
                           &count, &remaining, &data) == Success &&
        data != nullptr) {
        if (format == 8)
            title.assign(reinterpret_cast<const char*>(data), count);
        // Xlib allocated the data whatever its format, so it is freed outside the format check.
        XFree(data);
    }
    // Empty when the property is missing, so an empty `wanted` would match an untitled window;
    // main refuses an empty title.
    return title;
}

}  // namespace

Window FindMappedWindow(Display* display, const std::string& wanted)
{
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    Window root = DefaultRootWindow(display);
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = None;
    if (XQueryTree(display, root, &root, &parent, &children, &count) == 0)
        return None;
    for (unsigned i = 0; i < count && found == None; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
            attributes.map_state != IsViewable)
            continue;
        if (WindowTitle(display, children[i], netWmName) == wanted ||
            WindowTitle(display, children[i], XA_WM_NAME) == wanted)
            found = children[i];
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

void SendDeleteWindow(Display* display, Window window)
{
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the message to the client that created the
    // window.
    XSendEvent(display, window, False, NoEventMask, &message);
    // Waits until the server has processed the message, so the caller may close the display right
    // afterwards.
    XSync(display, False);
}

}  // namespace xclose
