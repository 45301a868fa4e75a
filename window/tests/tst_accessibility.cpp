// The window as a screen reader sees it: the real executable with the AT-SPI
// bus of a desktop session (run-with-a11y.sh), on Xvfb or on sway, read
// through libatspi as screen readers read it (atspi_probe.py), moved with
// real input of that desktop. The tree, its names and relations; the
// readouts' names after moves; their name-change events paced to one a
// second; and no registration at all without an assistive technology.
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QTest>

#include <memory>
#include <optional>

#include "form_layout.h"
#include "readout_pacing.h"
#include "test_desktop.h"

namespace {

constexpr const char* Title = form_layout::Caption;
constexpr const char* ApplicationName = "mouse-update-rate";
// Debian's interpreter, which has python3-pyatspi (a python3 earlier on PATH may not).
constexpr const char* Python = "/usr/bin/python3";
constexpr int StartMs = 30'000;  // the program's window and its registration, also under sanitizers
constexpr int ProbeMs = 60'000;

QJsonObject ParseLastLine(const QByteArray& output)
{
    const QList<QByteArray> lines = output.trimmed().split('\n');
    return QJsonDocument::fromJson(lines.isEmpty() ? QByteArray() : lines.last()).object();
}

// One run of the probe; its JSON answer, empty when it failed.
QJsonObject Probe(const QStringList& arguments)
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QString::fromLatin1(Python), QStringList{QStringLiteral(ATSPI_PROBE)} + arguments);
    if (!probe.waitForFinished(ProbeMs) || probe.exitCode() != 0)
        return {};
    return ParseLastLine(probe.readAllStandardOutput());
}

QJsonObject Tree()
{
    return Probe({QStringLiteral("tree"), QString::fromLatin1(ApplicationName)});
}

bool Registered(const QJsonObject& tree)
{
    return tree.value(QLatin1String("applications")).toArray().contains(QLatin1String(ApplicationName));
}

QJsonArray Children(const QJsonObject& tree)
{
    return tree.value(QLatin1String("window")).toObject().value(QLatin1String("children")).toArray();
}

// The window's children once their names stay as they are: names are read
// when asked, and stay once the program has handled the last move. Empty
// when the tree cannot be read.
QJsonArray SettledChildren()
{
    QJsonArray children;
    for (QJsonArray previous; children.isEmpty() || children != previous;) {
        previous = children;
        QTest::qWait(300);
        children = Children(Tree());
        if (children.isEmpty())
            return children;
    }
    return children;
}

QRect Extents(const QJsonValue& extents)
{
    const QJsonArray e = extents.toArray();
    return {e.at(0).toInt(), e.at(1).toInt(), e.at(2).toInt(), e.at(3).toInt()};
}

QList<int> Indexes(const QJsonValue& list)
{
    QList<int> indexes;
    for (const QJsonValue& value : list.toArray())
        indexes.append(value.toInt());
    return indexes;
}

// A readout's name as a number: the rate takes a short exponent form from
// 999.5 on ("1E3", "9.99E2" would be 999), which reads as the number it
// writes. The program runs with "." as its decimal mark.
double Number(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : -1.0;
}

}  // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void withoutAnAssistiveTechnologyTheApplicationDoesNotRegister();
    void theWindowIsAFrameNamedByItsCaption();
    void eachControlReadsAsALabel_data();
    void eachControlReadsAsALabel();
    void readoutsAfterTwoSecondsAt1kHz();
    void readoutEventsArePacedToOneASecond();
    void cleanupTestCase();

private:
    // Starts the executable and waits for its window; with an assistive
    // technology active or without. QT_LINUX_ACCESSIBILITY_ALWAYS_ON stands
    // for the session's switch that a screen reader such as Orca turns on.
    std::unique_ptr<QProcess> Start(bool assistiveTechnology);
    // Closes the program's window and checks that it ended cleanly (in the
    // sanitizer build that includes no leak).
    void Close(std::unique_ptr<QProcess> program);
    void MoveOverWindow(double rateHz, double seconds);

    std::unique_ptr<TestDesktop> desktop_;
    std::unique_ptr<QProcess> program_;  // the one with an assistive technology
    QJsonObject tree_;                   // its tree as first read
};

void TestAccessibility::initTestCase()
{
    QString whyNot;
    desktop_ = TestDesktop::Open(whyNot);
    QVERIFY2(desktop_ != nullptr, qPrintable(whyNot));
    qInfo("on %s, platform %s", desktop_->Name(), qgetenv("QT_QPA_PLATFORM").constData());
    QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"),
             "needs a session bus with the AT-SPI bus (run through run-with-a11y.sh)");
}

std::unique_ptr<QProcess> TestAccessibility::Start(bool assistiveTechnology)
{
    auto program = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
    if (assistiveTechnology)
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    program->setProcessEnvironment(environment);
    program->setProcessChannelMode(QProcess::ForwardedChannels);
    program->start(QStringLiteral(MOUSE_UPDATE_RATE_EXECUTABLE), {});
    if (!program->waitForStarted())
        return nullptr;
    QDeadlineTimer deadline(StartMs);
    while (!desktop_->ClientArea(QString::fromLatin1(Title)) && !deadline.hasExpired())
        QTest::qWait(50);
    return program;
}

void TestAccessibility::Close(std::unique_ptr<QProcess> program)
{
    QVERIFY(desktop_->Close(QString::fromLatin1(Title)));
    QVERIFY(program->waitForFinished(StartMs));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
}

void TestAccessibility::MoveOverWindow(double rateHz, double seconds)
{
    // Inside the client area, clear of its edges: every move there is measured.
    // Where the desktop shows it: a Wayland client does not know its place.
    const std::optional<QRect> client = desktop_->ClientArea(QString::fromLatin1(Title));
    QVERIFY(client.has_value());
    desktop_->MoveAcross(client->adjusted(16, 16, -16, -16), rateHz, static_cast<long>(rateHz * seconds));
}

void TestAccessibility::withoutAnAssistiveTechnologyTheApplicationDoesNotRegister()
{
    std::unique_ptr<QProcess> program = Start(false);
    QVERIFY(program != nullptr);
    QVERIFY(desktop_->ClientArea(QString::fromLatin1(Title)).has_value());
    // With an assistive technology it registers well within this (see the next test).
    QTest::qWait(2000);
    const QJsonObject tree = Tree();
    QVERIFY(tree.contains(QLatin1String("applications")));
    QVERIFY2(!Registered(tree), QJsonDocument(tree).toJson(QJsonDocument::Compact).constData());
    Close(std::move(program));
}

void TestAccessibility::theWindowIsAFrameNamedByItsCaption()
{
    program_ = Start(true);
    QVERIFY(program_ != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(Children(tree_ = Tree()).size() == 8, StartMs);
    QVERIFY(Registered(tree_));
    const QJsonObject window = tree_.value(QLatin1String("window")).toObject();
    QCOMPARE(window.value(QLatin1String("role")).toString(), QStringLiteral("frame"));
    QCOMPARE(window.value(QLatin1String("name")).toString(), QString::fromLatin1(Title));
}

void TestAccessibility::eachControlReadsAsALabel_data()
{
    QTest::addColumn<int>("index");  // in the frame: the order of creation
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("labelledBy");
    QTest::addColumn<QList<int>>("labelFor");

    // Label1, Label3, Label2, Label4, Label5, Label6, Label9, StaticText1
    QTest::newRow("Label1") << 0 << "25" << QList<int>{1, 3} << QList<int>{};
    QTest::newRow("Label3") << 1 << "time between mouse moves" << QList<int>{} << QList<int>{0};
    QTest::newRow("Label2") << 2 << "40" << QList<int>{6, 4, 5} << QList<int>{};
    QTest::newRow("Label4") << 3 << "ms" << QList<int>{} << QList<int>{0};
    QTest::newRow("Label5") << 4 << "mouse moves per second" << QList<int>{} << QList<int>{2};
    QTest::newRow("Label6") << 5 << "/s" << QList<int>{} << QList<int>{2};
    QTest::newRow("Label9") << 6 << "Average" << QList<int>{} << QList<int>{2};
    QTest::newRow("StaticText1") << 7 << "move the mouse cursor around on this area" << QList<int>{}
                                 << QList<int>{};
}

void TestAccessibility::eachControlReadsAsALabel()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QList<int>, labelledBy);
    QFETCH(QList<int>, labelFor);
    const QJsonArray children = Children(tree_);
    QCOMPARE(children.size(), 8);
    const QJsonObject child = children.at(index).toObject();

    QCOMPARE(child.value(QLatin1String("role")).toString(), QStringLiteral("label"));
    QCOMPARE(child.value(QLatin1String("name")).toString(), name);
    const QJsonArray states = child.value(QLatin1String("states")).toArray();
    QVERIFY(states.contains(QLatin1String("read only")));
    QVERIFY(states.contains(QLatin1String("showing")));
    QVERIFY(!states.contains(QLatin1String("focusable")));
    QVERIFY(!Extents(child.value(QLatin1String("extents"))).isEmpty());
    // A screen reader's mouse review: the point at the control's centre is the control.
    QCOMPARE(child.value(QLatin1String("hit")).toInt(-1), index);
    const QJsonObject relations = child.value(QLatin1String("relations")).toObject();
    QCOMPARE(Indexes(relations.value(QLatin1String("labelled-by"))), labelledBy);
    QCOMPARE(Indexes(relations.value(QLatin1String("label-for"))), labelFor);
    QCOMPARE(relations.size(), int(!labelledBy.isEmpty()) + int(!labelFor.isEmpty()));
}

void TestAccessibility::readoutsAfterTwoSecondsAt1kHz()
{
    QVERIFY(program_ != nullptr && Children(tree_).size() == 8);
    // The readouts measure when the program handles the moves: on a loaded
    // machine (or under sanitizers) a late turn of its event loop ends in a
    // burst that can pull the last interval and the average off 1 ms. So up
    // to three streams; one read as sent is the pass, and a name that does
    // not follow the caption fails them all.
    // On sway Qt's wayland plugin hands the moves to the program's event loop
    // in batches, read on a thread of its own: under load the last two of a
    // stream are often handled in the same millisecond, which reads 0.
    const QStringList intervals = qstrcmp(desktop_->Name(), "sway") == 0 ? QStringList{"0", "1"}
                                                                         : QStringList{"1"};
    QStringList seen;
    for (int attempt = 0; attempt < 3; ++attempt) {
        MoveOverWindow(1000.0, 2.0);
        const QJsonArray children = SettledChildren();
        QVERIFY(!children.isEmpty());
        const QString interval = children.at(0).toObject().value(QLatin1String("name")).toString();
        const QString rate = children.at(2).toObject().value(QLatin1String("name")).toString();
        if (intervals.contains(interval) && Number(rate) >= 900 && Number(rate) <= 1100)
            return;
        seen.append(interval + QLatin1String(" ms, ") + rate + QLatin1String("/s"));
    }
    QFAIL(qPrintable(QLatin1String("read after each stream: ") + seen.join(QLatin1String("; "))));
}

void TestAccessibility::readoutEventsArePacedToOneASecond()
{
    QVERIFY(program_ != nullptr && Children(tree_).size() == 8);
    constexpr double MoveSeconds = 3.0;
    // A reading held back at the end of an earlier stream goes out within a second.
    QTest::qWait(1500);
    // Listens through the moves until the program has caught up with them
    // and the second that may hold its last reading back is over: under load
    // or sanitizers the program may handle the stream well after it was sent.
    QProcess listener;
    listener.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    listener.start(QString::fromLatin1(Python),
                   {QStringLiteral(ATSPI_PROBE), QStringLiteral("listen"), QStringLiteral("120"),
                    QStringLiteral("stdin")});
    QVERIFY(listener.waitForReadyRead(ProbeMs));
    QCOMPARE(listener.readLine().trimmed(), QByteArray("listening"));
    QTest::qWait(200);  // Qt hears of the new listener from the registry
    QElapsedTimer busy;
    busy.start();
    MoveOverWindow(8000.0, MoveSeconds);
    const QJsonArray children = SettledChildren();
    QVERIFY(!children.isEmpty());
    const double busySeconds = busy.elapsed() / 1000.0;
    QTest::qWait(static_cast<int>(form::ReadoutPacing::MinimumGap.count()) + 500);
    listener.closeWriteChannel();
    QVERIFY(listener.waitForFinished(ProbeMs));
    QCOMPARE(listener.exitCode(), 0);
    const QJsonArray events = ParseLastLine(listener.readAllStandardOutput())
                                  .value(QLatin1String("events")).toArray();
    QCOMPARE(Children(Tree()), children);
    QCOMPARE(children.size(), 8);

    struct Heard {
        int count = 0;
        QString lastName;
    };
    QList<Heard> heard(children.size());
    for (const QJsonValue& value : events) {
        const QJsonObject event = value.toObject();
        QCOMPARE(event.value(QLatin1String("role")).toString(), QStringLiteral("label"));
        const int source = event.value(QLatin1String("source")).toInt(-1);
        QVERIFY(source >= 0 && source < heard.size());
        ++heard[source].count;
        heard[source].lastName = event.value(QLatin1String("name")).toString();
    }
    const QByteArray all = QJsonDocument(events).toJson(QJsonDocument::Compact);
    for (int index = 0; index < heard.size(); ++index) {
        const bool readout = index == 0 || index == 2;  // Label1, Label2
        if (!readout) {
            QVERIFY2(heard[index].count == 0, all.constData());  // the static captions say nothing
            continue;
        }
        // One a second at most, the first at once: up to one per second the
        // program was busy with the moves and one held back at the end, with
        // a second's slack for timing.
        QVERIFY2(heard[index].count >= 1 && heard[index].count <= int(busySeconds) + 2, all.constData());
        QCOMPARE(heard[index].lastName, children.at(index).toObject().value(QLatin1String("name")).toString());
    }
}

void TestAccessibility::cleanupTestCase()
{
    if (program_ != nullptr && program_->state() != QProcess::NotRunning)
        Close(std::move(program_));
    desktop_.reset();
}

QTEST_GUILESS_MAIN(TestAccessibility)

#include "tst_accessibility.moc"
