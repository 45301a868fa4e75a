#include "display_exit.h"

#ifdef MOUSE_RATE_XCB_MOTION
#include "xcb_display_watch.h"
#endif

#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// Qt's Wayland plugin can find the broken connection on its event thread and
// on the GUI thread at once: the first to come here writes the line and ends
// the process; any other waits for that end.
[[noreturn]] void ExitWithLine(const char* line)
{
    static std::atomic_flag ending;
    if (!ending.test_and_set()) {
        std::fputs(line, stderr);
        std::fflush(stderr);
        std::_Exit(DisplayExitCode);
    }
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

// The warnings of Qt 6.4's xcb and wayland plugins on a broken connection.
constexpr const char* QtLostConnectionWarnings[] = {
    "The X11 connection broke",
    "The Wayland connection broke",
    "The Wayland connection experienced a fatal error",
};

QtMessageHandler qtMessageHandler = nullptr;

void EndOnLostConnectionWarning(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg)
        for (const char* warning : QtLostConnectionWarnings)
            if (text.startsWith(QLatin1String(warning)))
                ExitForLostDisplay();
    qtMessageHandler(type, context, text);
}

}  // namespace

void ExitForNoDisplay()
{
    ExitWithLine("mouse-update-rate: cannot open a display: no X server at DISPLAY and no Wayland "
                 "compositor at WAYLAND_DISPLAY\n");
}

void ExitForLostDisplay()
{
    ExitWithLine("mouse-update-rate: lost the connection to the display: the display server went away\n");
}

void ExitForDisplayProtocolError()
{
    ExitWithLine("mouse-update-rate: lost the connection to the display: the display server reported a "
                 "protocol error\n");
}

void ExitForLostDisplayOnQtsWarning()
{
    qtMessageHandler = qInstallMessageHandler(EndOnLostConnectionWarning);
}

std::unique_ptr<QObject> WatchForLostDisplay()
{
#ifdef MOUSE_RATE_XCB_MOTION
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return XcbDisplayWatch::Start();
#endif
    return nullptr;
}
