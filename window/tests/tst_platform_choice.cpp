// The platform the window asks Qt for, from the session's settings: the
// program's own Wayland platform first wherever a Wayland display is in
// reach, on every desktop, and nothing of ours where the user or an X11
// session decides.
#include <QTest>

#include "platform_choice.h"

namespace {

// Checks the choice at two levels. PlatformListFor is handed a filled-in PlatformSettings and its
// answer compared, row by row; ChoosePlatform is run against the process's real environment and
// judged by what it leaves in QT_QPA_PLATFORM. The environment tests set up their variables
// through ScopedVariable before the call, so one row's outcome doesn't leak into the next. What
// ChoosePlatform must do depends on MOUSE_RATE_WAYLAND_PLATFORM: built without it, the variable
// has to stay unset. Qt tries the names in such a list from left to right, so xcb is the last
// resort.
constexpr const char* OwnFirst = "mouse-rate-wayland;wayland;xcb";

// An environment variable set (or removed, for a null value) for a scope.
class ScopedVariable
{
public:
    // The members are initialised before the body runs, so they hold the state from before the
    // change. wasSet_ keeps a variable that was absent apart from one set to an empty text.
    ScopedVariable(const char* name, const char* value)
        : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), saved_(qgetenv(name))
    {
        if (value != nullptr)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    // Restores the saved state whatever the variable holds by now, so it also undoes a value that
    // ChoosePlatform wrote during the scope.
    ~ScopedVariable()
    {
        if (wasSet_)
            qputenv(name_, saved_);
        else
            qunsetenv(name_);
    }
    // A copy would restore the same variable a second time, at the end of its own life.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept and the destructor uses it again, so the name must outlive the
    // object; a string literal does.
    const char* name_;
    bool wasSet_;
    QByteArray saved_;
};

}  // namespace

// QtTest calls each slot ending in _data first, then its namesake once for every row added there.
class TestPlatformChoice : public QObject
{
    Q_OBJECT

private slots:
    void platformList_data()
    {
        QTest::addColumn<QByteArray>("qtPlatform");
        QTest::addColumn<bool>("platformArgument");
        QTest::addColumn<QByteArray>("sessionType");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("waylandSocket");
        QTest::addColumn<bool>("ownPlatformBuilt");
        QTest::addColumn<QByteArray>("expected");  // empty: Qt's own choice

        QTest::newRow("Wayland session") << QByteArray() << false << QByteArray("wayland")
                                         << QByteArray("wayland-0") << QByteArray() << true << QByteArray(OwnFirst);
        QTest::newRow("GNOME's Wayland session, where Qt alone would take X11")
            << QByteArray() << false << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray() << true
            << QByteArray(OwnFirst);
        QTest::newRow("display named, no session type") << QByteArray() << false << QByteArray()
                                                        << QByteArray("/run/w") << QByteArray() << true
                                                        << QByteArray(OwnFirst);
        // WAYLAND_SOCKET carries the number of an already open descriptor, so Wayland is in reach
        // though neither a display nor a session type is given.
        QTest::newRow("socket handed over") << QByteArray() << false << QByteArray() << QByteArray()
                                            << QByteArray("5") << true << QByteArray(OwnFirst);
        QTest::newRow("session says Wayland, no display named")
            << QByteArray() << false << QByteArray("wayland") << QByteArray() << QByteArray() << true
            << QByteArray(OwnFirst);
        QTest::newRow("user's QT_QPA_PLATFORM") << QByteArray("wayland") << false << QByteArray("wayland")
                                                << QByteArray("wayland-0") << QByteArray() << true << QByteArray();
        // The argument alone decides here: qtPlatform is empty and the rest equals the plain
        // Wayland session.
        QTest::newRow("user's -platform") << QByteArray() << true << QByteArray("wayland")
                                          << QByteArray("wayland-0") << QByteArray() << true << QByteArray();
        // The session type outweighs the display: a named display without a session type gives our
        // list, with x11 it gives none.
        QTest::newRow("X11 session with a nested compositor's display")
            << QByteArray() << false << QByteArray("x11") << QByteArray("wayland-1") << QByteArray() << true
            << QByteArray();
        QTest::newRow("X only") << QByteArray() << false << QByteArray() << QByteArray() << QByteArray() << true
                                << QByteArray();
        // Differs from the first row only in the last flag; a platform that isn't built must not
        // be asked for.
        QTest::newRow("own platform not built") << QByteArray() << false << QByteArray("wayland")
                                                << QByteArray("wayland-0") << QByteArray() << false << QByteArray();
    }

    void platformList()
    {
        QFETCH(QByteArray, qtPlatform);
        QFETCH(bool, platformArgument);
        QFETCH(QByteArray, sessionType);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, waylandSocket);
        QFETCH(bool, ownPlatformBuilt);
        QFETCH(QByteArray, expected);

        PlatformSettings settings;
        // Named locals that outlive the PlatformListFor call, so the fields may refer to these
        // texts without owning them.
        const std::string platformText = qtPlatform.toStdString(), sessionText = sessionType.toStdString(),
                          displayText = waylandDisplay.toStdString(), socketText = waylandSocket.toStdString();
        settings.qtPlatform = platformText;
        settings.platformArgument = platformArgument;
        settings.sessionType = sessionText;
        settings.waylandDisplay = displayText;
        settings.waylandSocket = socketText;
        settings.ownPlatformBuilt = ownPlatformBuilt;
        const std::optional<std::string> list = PlatformListFor(settings);
        // No list becomes an empty text, which is how the rows write Qt's own choice.
        QCOMPARE(QByteArray::fromStdString(list.value_or(std::string())), expected);
    }

    // On a Wayland session, whichever desktop it names: GNOME's too, whose
    // compositor draws no frames (the window then draws its own title bar).
    void platformListOnEveryDesktop_data()
    {
        QTest::addColumn<QByteArray>("currentDesktop");
        QTest::newRow("GNOME") << QByteArray("GNOME");
        QTest::newRow("Ubuntu's GNOME") << QByteArray("ubuntu:GNOME");
        QTest::newRow("KDE Plasma") << QByteArray("KDE");
        QTest::newRow("sway") << QByteArray("sway");
        QTest::newRow("none") << QByteArray();
    }

    void platformListOnEveryDesktop()
    {
        QFETCH(QByteArray, currentDesktop);
        char name[] = "mouse-update-rate";
        // Laid out like main's arguments: writable text and a closing null pointer. With a count
        // of 1 there is no -platform to find.
        char* argv[] = {name, nullptr};
        // Removed first, as a value from the user's session would count as the user's choice.
        const ScopedVariable platform("QT_QPA_PLATFORM", nullptr);
        const ScopedVariable display("WAYLAND_DISPLAY", "wayland-0");
        const ScopedVariable session("XDG_SESSION_TYPE", "wayland");
        // The "none" row removes the variable instead of setting it to an empty text.
        const ScopedVariable desktop("XDG_CURRENT_DESKTOP",
                                     currentDesktop.isEmpty() ? nullptr : currentDesktop.constData());
        ChoosePlatform(1, argv);
#ifdef MOUSE_RATE_WAYLAND_PLATFORM
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray(OwnFirst));
#else
        QVERIFY(!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
#endif
    }

    // Qt's spellings of the argument, which must leave the choice to Qt.
    void platformArgumentSpellings_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("names");
        QTest::newRow("-platform NAME") << QStringList{"-platform", "xcb"} << true;
        QTest::newRow("--platform NAME") << QStringList{"--platform", "xcb"} << true;
        QTest::newRow("-platform=NAME") << QStringList{"-platform=xcb"} << true;
        // A bare "platform" without a dash is not the option, so our list is still chosen.
        QTest::newRow("other arguments") << QStringList{"-style", "fusion", "platform"} << false;
    }

    void platformArgumentSpellings()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, names);
        std::vector<QByteArray> storage{"mouse-update-rate"};
        for (const QString& argument : arguments)
            storage.push_back(argument.toUtf8());
        // Points into storage, which must stay alive and unchanged through the call. "-platform
        // xcb" gives three entries: the program name, the option and its value.
        std::vector<char*> argv;
        for (QByteArray& argument : storage)
            argv.push_back(argument.data());

        const ScopedVariable platform("QT_QPA_PLATFORM", nullptr);
        const ScopedVariable display("WAYLAND_DISPLAY", "wayland-0");
        // With the session type gone, the display alone speaks for Wayland, which would bring our
        // list; if the variable is still unset afterwards, the argument was the reason.
        const ScopedVariable session("XDG_SESSION_TYPE", nullptr);
        const ScopedVariable desktop("XDG_CURRENT_DESKTOP", nullptr);
        ChoosePlatform(int(argv.size()), argv.data());
        const bool chosenByUs = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
#ifdef MOUSE_RATE_WAYLAND_PLATFORM
        QCOMPARE(chosenByUs, !names);
#else
        QVERIFY(!chosenByUs);
#endif
    }
};

// Runs on a QCoreApplication, which loads no platform plugin, so the changed QT_QPA_PLATFORM has
// no effect on the test process itself.
QTEST_GUILESS_MAIN(TestPlatformChoice)

#include "tst_platform_choice.moc"
