// Closing a top-level window as a window manager's close button does, for the
// tests, the packaging check and the benchmarks.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace xclose {

// The mapped child of the root whose UTF-8 or legacy title is `title`, or None.
Window FindMappedWindow(Display* display, const std::string& title);

// Asks the window to close: a WM_DELETE_WINDOW client message, synced out.
void SendDeleteWindow(Display* display, Window window);

}  // namespace xclose
