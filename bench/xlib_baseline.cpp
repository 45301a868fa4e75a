// The yardstick for the whole-program benchmark: a bare Xlib window of the
// program's client size that only counts motion events and notes the time of
// each, read as it handles the event. What it costs per move is what any X
// client pays on this machine; the program is judged against it side by side.
//
// Reports through bench_report.h: SIGUSR1 writes a snapshot, SIGTERM a last
// one before exiting 0. The window sits at the top-left corner of the screen,
// clear of the program, which centres itself.
#include "bench_report.h"
#include "form_layout.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int BaselineLeft = 0;
constexpr int BaselineTop = 0;
constexpr unsigned BaselineWidth = form_layout::ClientWidth;  // the program's client size
constexpr unsigned BaselineHeight = form_layout::ClientHeight;

}  // namespace

int main()
{
    OpenBenchReport(TermHandling::SnapshotOnTerm);

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 1;
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const Window window =
        XCreateSimpleWindow(display, root, BaselineLeft, BaselineTop, BaselineWidth, BaselineHeight, 0,
                            BlackPixel(display, screen), WhitePixel(display, screen));

    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = BaselineLeft;
    hints.y = BaselineTop;
    hints.width = static_cast<int>(BaselineWidth);
    hints.height = static_cast<int>(BaselineHeight);
    XSetWMNormalHints(display, window, &hints);
    XStoreName(display, window, "xlib baseline");
    XSelectInput(display, window, PointerMotionMask | ExposureMask);
    XMapWindow(display, window);

    bool painted = false;
    XEvent event;
    for (;;) {
        XNextEvent(display, &event);
        if (event.type == MotionNotify) {
            RecordHandledMove(MonotonicNs());
        } else if (event.type == Expose && !painted) {
            painted = true;
            WriteBenchFact("first_paint_ms %.1f", MsSinceLaunch());
            Window child;
            int x = 0;
            int y = 0;
            XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
            WriteBenchFact("geometry %d %d %u %u", x, y, BaselineWidth, BaselineHeight);
        }
    }
}
