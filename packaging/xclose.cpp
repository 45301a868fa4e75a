// xclose: waits until a top-level window with the given title is mapped,
// then asks it to close as a window manager's close button does (a
// WM_DELETE_WINDOW client message). Exits 0 once the message is sent, 1 when
// no such window appears within the timeout, 2 on a usage error.
//   xclose --title TITLE [--timeout SECONDS]
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Returns an empty string when the property is missing or is not made of bytes. The length of 256
// counts 32-bit units, so at most 1024 bytes of a title are read.
std::string WindowTitle(Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, property, 0, 256, False, AnyPropertyType, &type, &format,
                           &count, &remaining, &data) == Success &&
        data != nullptr) {
        // Only in format 8 is count a number of bytes; in formats 16 and 32 it counts wider items.
        if (format == 8)
            title.assign(reinterpret_cast<const char*>(data), count);
        // Xlib allocated the data, so it is released here whatever its format was.
        XFree(data);
    }
    return title;
}

// The mapped child of the root whose UTF-8 or legacy title matches.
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
    // Ends at the first match through the loop condition rather than a return, so that the list of
    // children is still freed below.
    for (unsigned i = 0; i < count && found == None; ++i) {
        XWindowAttributes attributes;
        // IsViewable means that the window and all its ancestors are mapped; a window that exists
        // but is not shown yet is passed over, and main looks again later.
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

}  // namespace

int main(int argc, char** argv)
{
    std::string title;
    double timeoutSeconds = 10.0;
    // Options come in pairs, and the bound i + 1 < argc guarantees that the value exists.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--title") == 0)
            title = argv[i + 1];
        else if (std::strcmp(argv[i], "--timeout") == 0)
            timeoutSeconds = std::atof(argv[i + 1]);
    }
    // An even argc means an option without its value: "xclose --title" has argc 2, the loop reads
    // nothing, and the usage text follows.
    if (title.empty() || argc % 2 == 0) {
        std::fprintf(stderr, "usage: xclose --title TITLE [--timeout SECONDS]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "xclose: cannot open the X display\n");
        return 1;
    }

    // The steady clock keeps the timeout right when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    Window window = None;
    // The search comes before the deadline check, so even a timeout of 0 looks once.
    while ((window = FindMappedWindow(display, title)) == None) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "xclose: no window titled \"%s\" appeared\n", title.c_str());
            XCloseDisplay(display);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 selects the data.l view of the message, whose elements are longs even where a long
    // has 64 bits.
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected.
    XSendEvent(display, window, False, NoEventMask, &message);
    // The event may still sit in Xlib's buffer; this sends it and waits until the server has
    // processed it. The window's own client then decides when to close.
    XSync(display, False);
    std::printf("closed window 0x%lx\n", window);
    XCloseDisplay(display);
    return 0;
}
