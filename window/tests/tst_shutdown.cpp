// Closing the main window ends the process with exit code 0: the real
// executable on the test's X server, closed the way a window manager's close
// button does it, by a WM_DELETE_WINDOW message.
#include <QProcess>
#include <QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

namespace {

constexpr const char* Title = "mouse update rate";

// The mapped top-level window with the given title, or 0.
Window FindWindow(Display* display, const char* title)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes;
        char* name = nullptr;
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable && XFetchName(display, children[i], &name) != 0) {
            if (std::strcmp(name, title) == 0)
                found = children[i];
            XFree(name);
        }
    }
    XFree(children);
    return found;
}

void SendDeleteWindow(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

}  // namespace

class TestShutdown : public QObject
{
    Q_OBJECT

private slots:
    void closingEndsTheProcessWithZero();
};

void TestShutdown::closingEndsTheProcessWithZero()
{
    Display* display = XOpenDisplay(nullptr);
    QVERIFY2(display != nullptr, "needs an X server (run through run-with-xvfb.sh)");
    const auto closeDisplay = qScopeGuard([display] { XCloseDisplay(display); });

    QProcess application;
    application.setProcessChannelMode(QProcess::ForwardedChannels);
    application.start(QStringLiteral(MOUSE_UPDATE_RATE_EXECUTABLE), {});
    QVERIFY(application.waitForStarted());

    Window window = 0;
    QTRY_VERIFY_WITH_TIMEOUT((window = FindWindow(display, Title)) != 0, 20'000);
    SendDeleteWindow(display, window);

    QVERIFY(application.waitForFinished(20'000));
    QCOMPARE(application.exitStatus(), QProcess::NormalExit);
    QCOMPARE(application.exitCode(), 0);
    XSync(display, False);
    QCOMPARE(FindWindow(display, Title), Window(0));
}

QTEST_GUILESS_MAIN(TestShutdown)

#include "tst_shutdown.moc"
