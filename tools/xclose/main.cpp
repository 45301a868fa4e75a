// xclose: waits until a top-level window with the given title is mapped,
// then asks it to close as a window manager's close button does (a
// WM_DELETE_WINDOW client message). The title is the main window's own
// unless --title names another. Exits 0 once the message is sent, 1 when no
// such window appears within the timeout, 2 on a usage error.
//   xclose [--title TITLE] [--timeout SECONDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "form_layout.h"
#include "xclose.h"

int main(int argc, char** argv)
{
    std::string title = form_layout::Caption;
    double timeoutSeconds = 10.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--title") == 0)
            title = argv[i + 1];
        else if (std::strcmp(argv[i], "--timeout") == 0)
            timeoutSeconds = std::atof(argv[i + 1]);
    }
    if (title.empty() || argc % 2 == 0) {
        std::fprintf(stderr, "usage: xclose [--title TITLE] [--timeout SECONDS]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "xclose: cannot open the X display\n");
        return 1;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    Window window = None;
    while ((window = xclose::FindMappedWindow(display, title)) == None) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "xclose: no window titled \"%s\" appeared\n", title.c_str());
            XCloseDisplay(display);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    xclose::SendDeleteWindow(display, window);
    std::printf("closed window 0x%lx\n", window);
    XCloseDisplay(display);
    return 0;
}
