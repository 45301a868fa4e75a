// Closing the main window ends the process with exit code 0: the real
// executable on the test's X server, closed the way a window manager's close
// button does it, by a WM_DELETE_WINDOW message.
#include <QProcess>
#include <QTest>

#include "form_layout.h"
#include "xclose.h"

namespace {

constexpr const char* Title = form_layout::Caption;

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
    QTRY_VERIFY_WITH_TIMEOUT((window = xclose::FindMappedWindow(display, Title)) != 0, 20'000);
    xclose::SendDeleteWindow(display, window);

    QVERIFY(application.waitForFinished(20'000));
    QCOMPARE(application.exitStatus(), QProcess::NormalExit);
    QCOMPARE(application.exitCode(), 0);
    XSync(display, False);
    QCOMPARE(xclose::FindMappedWindow(display, Title), Window(0));
}

QTEST_GUILESS_MAIN(TestShutdown)

#include "tst_shutdown.moc"
