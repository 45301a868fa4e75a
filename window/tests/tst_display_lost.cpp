// When its display server goes away while the window takes a stream of real
// pointer moves, the program ends within a second with exactly one line on
// stderr and exit status 1, every time: Qt's X11 reader thread alone
// sometimes leaves it running with no window, for good, so each case is tried
// several times. Every try starts a server of its own (Xvfb, or a headless
// sway through its harness), the executable on it and an injector streaming
// at 8 kHz over the window, then kills the server mid-stream.
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <initializer_list>
#include <memory>
#include <optional>

#include <sys/types.h>

#include "form_layout.h"
#include "xclose.h"

namespace {

constexpr int StartMs = 20'000;
constexpr int StreamBeforeKillMs = 300;
constexpr qint64 EndWithinMs = 1'000;
constexpr const char* Title = form_layout::Caption;
// The middle of the 1280 x 1024 screen each server has: inside the window,
// which is centred there on both.
constexpr const char* StreamArea[] = {"--x", "560", "--y", "440", "--width", "160", "--height", "120"};

// sway with the window on Qt's wayland plugin, or on the window's own platform.
enum class Server { Xvfb, Sway, SwayOwnPlatform };

QStringList Strings(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromLatin1(item);
    return list;
}

// A display server of the try's own, and the environment of its clients.
class Session
{
public:
    explicit Session(Server server) : server_(server) {}
    ~Session()
    {
        if (holderPid_ > 0)
            ::kill(static_cast<pid_t>(holderPid_), SIGTERM);  // the harness then cleans up
        if (!process_.waitForFinished(StartMs)) {
            process_.kill();
            process_.waitForFinished(StartMs);
        }
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Starts the server; false, with a message in Failure(), if it does not come up.
    bool Start()
    {
        environment_ = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                                 "XDG_SESSION_TYPE", "SWAYSOCK"})
            environment_.remove(QString::fromLatin1(name));
        if (server_ == Server::Xvfb) {
            // Xvfb picks a free display number and writes it on stdout; it
            // must not reset when the probe for the window disconnects.
            process_.start(QStringLiteral("Xvfb"),
                           Strings({"-displayfd", "1", "-screen", "0", "1280x1024x24", "-dpi", "96",
                                    "-nolisten", "tcp", "-noreset"}));
            const QByteArray number = ReadLine();
            if (number.isEmpty())
                return false;
            serverPid_ = process_.processId();
            environment_.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(number));
            environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        } else {
            // The harness runs sway as the tests' other sway clients see it; its
            // command reports what a client needs and holds the harness open.
            process_.start(QStringLiteral("bash"),
                           {QStringLiteral(RUN_WITH_SWAY), QStringLiteral("bash"), QStringLiteral("-c"),
                            QStringLiteral("echo \"$COMPOSITOR_PID $$ $WAYLAND_DISPLAY $SWAYSOCK "
                                           "$XDG_RUNTIME_DIR\"; exec sleep 600")});
            const QList<QByteArray> fields = ReadLine().split(' ');
            if (fields.size() != 5)
                return false;
            serverPid_ = fields[0].toLongLong();
            holderPid_ = fields[1].toLongLong();
            environment_.insert(QStringLiteral("WAYLAND_DISPLAY"), QString::fromLocal8Bit(fields[2]));
            environment_.insert(QStringLiteral("SWAYSOCK"), QString::fromLocal8Bit(fields[3]));
            environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromLocal8Bit(fields[4]));
            // The program's own platform is the one it chooses by itself.
            if (server_ == Server::SwayOwnPlatform)
                environment_.remove(QStringLiteral("QT_QPA_PLATFORM"));
            else
                environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        }
        return serverPid_ > 0;
    }

    const QProcessEnvironment& Environment() const { return environment_; }
    const QString& Failure() const { return failure_; }

    // True once a top-level window titled `Title` is on the server.
    bool WindowIsUp() const
    {
        if (server_ == Server::Xvfb) {
            const QByteArray name = environment_.value(QStringLiteral("DISPLAY")).toLatin1();
            Display* display = XOpenDisplay(name.constData());
            if (display == nullptr)
                return false;
            const bool up = xclose::FindMappedWindow(display, Title) != 0;
            XCloseDisplay(display);  // before the server goes: Xlib would end the test then
            return up;
        }
        QProcess swaymsg;
        swaymsg.setProcessEnvironment(environment_);
        swaymsg.start(QStringLiteral("swaymsg"), Strings({"-r", "-t", "get_tree"}));
        return swaymsg.waitForFinished(StartMs) && swaymsg.readAllStandardOutput().contains(Title);
    }

    // Streams real pointer motion over the middle of the screen.
    void StartStream(QProcess& injector) const
    {
        QStringList arguments = Strings({"--rate", "8000", "--count", "80000"});
        for (const char* argument : StreamArea)
            arguments << QString::fromLatin1(argument);
        injector.setProcessEnvironment(environment_);
        injector.setStandardOutputFile(QProcess::nullDevice());
        injector.setStandardErrorFile(QProcess::nullDevice());
        injector.start(QString::fromLocal8Bit(server_ == Server::Xvfb ? XINJECT : WLINJECT), arguments);
    }

    void KillServer() const { ::kill(static_cast<pid_t>(serverPid_), SIGKILL); }

private:
    QByteArray ReadLine()
    {
        QElapsedTimer waited;
        waited.start();
        while (!process_.canReadLine() && waited.elapsed() < StartMs)
            if (!process_.waitForReadyRead(StartMs - static_cast<int>(waited.elapsed())))
                break;
        if (!process_.canReadLine()) {
            failure_ = QStringLiteral("the server did not start: ") +
                       QString::fromLocal8Bit(process_.readAllStandardError());
            return {};
        }
        return process_.readLine().trimmed();
    }

    Server server_;
    QProcess process_;
    QTemporaryDir runtime_;  // XDG_RUNTIME_DIR of the Xvfb clients: private, 0700
    QProcessEnvironment environment_;
    qint64 serverPid_ = 0;
    qint64 holderPid_ = 0;
    QString failure_;
};

}  // namespace

Q_DECLARE_METATYPE(Server)

class TestDisplayLost : public QObject
{
    Q_OBJECT

private slots:
    void serverGoneMidStreamIsOneLineAndStatusOne_data();
    void serverGoneMidStreamIsOneLineAndStatusOne();
};

void TestDisplayLost::serverGoneMidStreamIsOneLineAndStatusOne_data()
{
    QTest::addColumn<Server>("server");
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("tries");
    QTest::newRow("X server, hover moves read by the window")
        << Server::Xvfb << QStringLiteral(MOUSE_UPDATE_RATE_EXECUTABLE) << 10;
    QTest::newRow("X server, every move through Qt")
        << Server::Xvfb << QStringLiteral(NO_MOTION_SOURCE_PROGRAM) << 10;
    QTest::newRow("sway, Qt's wayland plugin")
        << Server::Sway << QStringLiteral(MOUSE_UPDATE_RATE_EXECUTABLE) << 10;
#ifdef MOUSE_RATE_WAYLAND_PLATFORM
    QTest::newRow("sway, the window's own Wayland platform")
        << Server::SwayOwnPlatform << QStringLiteral(MOUSE_UPDATE_RATE_EXECUTABLE) << 10;
#endif
}

void TestDisplayLost::serverGoneMidStreamIsOneLineAndStatusOne()
{
    QFETCH(Server, server);
    QFETCH(QString, program);
    QFETCH(int, tries);
    for (int attempt = 1; attempt <= tries; ++attempt) {
        const QByteArray attemptText = "try " + QByteArray::number(attempt) + ": ";
        Session session(server);
        QVERIFY2(session.Start(), qPrintable(session.Failure()));

        QProcess application;
        application.setProcessEnvironment(session.Environment());
        application.start(program, {});
        QVERIFY2(application.waitForStarted(), attemptText.constData());
        QTRY_VERIFY2_WITH_TIMEOUT(session.WindowIsUp() || application.state() != QProcess::Running,
                                  (attemptText + application.readAllStandardError()).constData(), StartMs);
        const QByteArray beforeLoss = application.readAllStandardError();

        QProcess injector;
        session.StartStream(injector);
        QVERIFY2(injector.waitForStarted(), attemptText.constData());
        QTest::qWait(StreamBeforeKillMs);
        QVERIFY2(application.state() == QProcess::Running, (attemptText + beforeLoss).constData());

        session.KillServer();
        QElapsedTimer sinceKill;
        sinceKill.start();
        const bool ended = application.waitForFinished(10 * EndWithinMs);
        const qint64 endedAfterMs = sinceKill.elapsed();
        if (!ended)
            application.kill();
        injector.waitForFinished(StartMs);

        const QByteArray errors = application.readAllStandardError();
        QVERIFY2(ended, (attemptText + "still running 10 s after the server went").constData());
        QVERIFY2(endedAfterMs <= EndWithinMs,
                 (attemptText + "ended after " + QByteArray::number(endedAfterMs) + " ms").constData());
        QCOMPARE(application.exitStatus(), QProcess::NormalExit);
        QCOMPARE(application.exitCode(), 1);
        QVERIFY2(beforeLoss.isEmpty(), (attemptText + "before: " + beforeLoss).constData());
        QVERIFY2(errors.count('\n') == 1 && errors.endsWith('\n'), (attemptText + errors).constData());
        QVERIFY2(errors.startsWith("mouse-update-rate: lost the connection to the display"),
                 (attemptText + errors).constData());
    }
}

QTEST_GUILESS_MAIN(TestDisplayLost)

#include "tst_display_lost.moc"
