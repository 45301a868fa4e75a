// Without a display to open, the real executable says so in one line on
// stderr and exits with status 1 (Qt on its own aborts); when Qt does find a
// platform, its start-up warnings still reach stderr.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

constexpr int WaitMs = 20'000;

// The environment of a desktop session with every display setting removed,
// then the given NAME=value settings.
QProcessEnvironment SessionWith(const QStringList& settings)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                             "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(name));
    for (const QString& setting : settings) {
        const qsizetype equals = setting.indexOf(QLatin1Char('='));
        environment.insert(setting.left(equals), setting.mid(equals + 1));
    }
    return environment;
}

}  // namespace

class TestNoDisplay : public QObject
{
    Q_OBJECT

private slots:
    void noDisplayIsOneLineAndStatusOne_data();
    void noDisplayIsOneLineAndStatusOne();
    void startupWarningsStillShowWhenAPlatformStarts();
};

void TestNoDisplay::noDisplayIsOneLineAndStatusOne_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::newRow("no display set at all") << QStringList{};
    QTest::newRow("DISPLAY names no X server") << QStringList{QStringLiteral("DISPLAY=:4321")};
    QTest::newRow("WAYLAND_DISPLAY names no compositor")
        << QStringList{QStringLiteral("WAYLAND_DISPLAY=/nonexistent/wayland-0"),
                       QStringLiteral("XDG_SESSION_TYPE=wayland")};
    QTest::newRow("Wayland session, no display named, no compositor")
        << QStringList{QStringLiteral("XDG_SESSION_TYPE=wayland"),
                       QStringLiteral("XDG_RUNTIME_DIR=/nonexistent/runtime")};
    QTest::newRow("Wayland asked for, no compositor")
        << QStringList{QStringLiteral("QT_QPA_PLATFORM=wayland"),
                       QStringLiteral("WAYLAND_DISPLAY=/nonexistent/wayland-0")};
    QTest::newRow("neither reachable")
        << QStringList{QStringLiteral("DISPLAY=:4321"),
                       QStringLiteral("WAYLAND_DISPLAY=/nonexistent/wayland-0")};
}

void TestNoDisplay::noDisplayIsOneLineAndStatusOne()
{
    QFETCH(QStringList, settings);
    QProcess application;
    application.setProcessEnvironment(SessionWith(settings));
    application.start(QStringLiteral(MOUSE_UPDATE_RATE_EXECUTABLE), {});
    QVERIFY(application.waitForFinished(WaitMs));

    const QByteArray errors = application.readAllStandardError();
    QCOMPARE(application.exitStatus(), QProcess::NormalExit);
    QCOMPARE(application.exitCode(), 1);
    QCOMPARE(errors.count('\n'), 1);
    QVERIFY2(errors.endsWith('\n'), errors.constData());
    QVERIFY2(errors.startsWith("mouse-update-rate: cannot open a display"), errors.constData());
    QCOMPARE(application.readAllStandardOutput(), QByteArray());
}

void TestNoDisplay::startupWarningsStillShowWhenAPlatformStarts()
{
    // Wayland fails, the offscreen platform starts: Qt's warning about the
    // first is held during start-up and must come out, and nothing ends.
    QProcess application;
    application.setProcessEnvironment(SessionWith(
        {QStringLiteral("QT_QPA_PLATFORM=wayland;offscreen"),
         QStringLiteral("WAYLAND_DISPLAY=/nonexistent/wayland-0")}));
    application.start(QStringLiteral(MOUSE_UPDATE_RATE_EXECUTABLE), {});
    QVERIFY(application.waitForStarted());
    QByteArray errors;
    QTRY_VERIFY_WITH_TIMEOUT((errors += application.readAllStandardError())
                                 .contains("Could not load the Qt platform plugin \"wayland\""),
                             WaitMs);
    QVERIFY(!application.waitForFinished(300));
    QVERIFY2(!errors.contains("cannot open a display"), errors.constData());
    application.kill();
    QVERIFY(application.waitForFinished(WaitMs));
}

QTEST_GUILESS_MAIN(TestNoDisplay)

#include "tst_no_display.moc"
