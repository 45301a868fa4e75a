// The main window as a client of KDE Plasma's compositor (a headless kwin,
// through run-with-kwin.sh), driven by kwin's fake-input pointer: kwin shows
// the window with its title and client size, the first move changes no
// readout and the second sets both, and every motion kwin sends is handled
// once, up to 8 kHz. kwin's own view of the window comes from a script that
// kwin runs and that calls back into this test over the session bus.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>
#include <QTest>

#include <memory>
#include <optional>

#include "compositor_test_support.h"
#include "counting_counter.h"
#include "form_layout.h"
#include "kwininject.h"
#include "move_meter.h"
#include "tapplication.h"
#include "tcontrol.h"
#include "tform1.h"

namespace {

constexpr int WaitMs = 10'000;
constexpr const char* Title = form_layout::Caption;
constexpr QSize ClientSize(form_layout::ClientWidth, form_layout::ClientHeight);
// Walks and single moves stay in the bare client area below every control;
// the pointer rests at a spot outside them.
constexpr QRect WalkArea(form_layout::BareArea.left, form_layout::BareArea.top, form_layout::BareArea.width,
                         form_layout::BareArea.height);
constexpr QPoint RestingPoint(4, 4);

// kwin ends the connection of a client that stops reading while its socket
// fills, which at 8 kHz takes a few tens of milliseconds of motions (one
// small write each). The sanitizer build of the window, with the leak
// checker's full stacks at every allocation, falls that far behind above
// 1 kHz; the optimised build keeps up.
#ifdef __SANITIZE_ADDRESS__
constexpr double KeepsUpToHz = 1000.0;
#else
constexpr double KeepsUpToHz = 8000.0;
#endif

// kwin's view of a window: its caption and the rectangle of its surface in
// kwin's global layout. kwin draws the window's frame itself, around the
// surface (Qt leaves the frame to a compositor that offers to draw it), so
// the surface is the client area.
struct CompositorWindow {
    QString title;
    QRect clientArea;
};

// Where kwin's script reports the windows it finds: one Report call for each
// window of the application's id, then Done.
class WindowReports : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.github.mouseupdaterate.tests.WindowReports")

public:
    static constexpr const char* Path = "/WindowReports";

    std::optional<CompositorWindow> found;
    bool done = false;

public slots:
    // One window as JSON text, so that the call's signature does not hang on
    // how kwin's script engine hands numbers to D-Bus.
    Q_SCRIPTABLE void Report(const QString& window)
    {
        const QJsonObject o = QJsonDocument::fromJson(window.toUtf8()).object();
        const auto at = [&o](const char* key) { return o.value(QLatin1String(key)).toDouble(); };
        found = CompositorWindow{o.value(QLatin1String("caption")).toString(),
                                 QRectF(at("x"), at("y"), at("width"), at("height")).toRect()};
    }
    Q_SCRIPTABLE void Done() { done = true; }
};

// Runs a kwin script (org.kde.kwin.Scripting) that reports the window of the
// application's id back to `reports`.
class KwinScripting
{
public:
    explicit KwinScripting(WindowReports& reports) : reports_(reports)
    {
        bus_.registerObject(QLatin1String(WindowReports::Path), &reports_,
                            QDBusConnection::ExportScriptableSlots);
        script_.open();
        script_.write(QStringLiteral(R"(
var windows = workspace.clientList();
for (var i = 0; i < windows.length; ++i) {
    var w = windows[i];
    if (w.desktopFileName === "%1") {
        var g = w.bufferGeometry;
        callDBus("%2", "%3", "%4", "Report", JSON.stringify({
            caption: w.caption, x: g.x, y: g.y, width: g.width, height: g.height}));
    }
}
callDBus("%2", "%3", "%4", "Done");
)")
                          .arg(QLatin1String(MOUSE_RATE_APP_ID), bus_.baseService(),
                               QLatin1String(WindowReports::Path),
                               QLatin1String("io.github.mouseupdaterate.tests.WindowReports"))
                          .toUtf8());
        script_.close();
    }

    std::optional<CompositorWindow> Ask()
    {
        reports_.found.reset();
        reports_.done = false;
        const QString plugin = QStringLiteral("mouse-update-rate-tests");
        const QDBusMessage loaded = Call(QStringLiteral("/Scripting"),
                                         QStringLiteral("org.kde.kwin.Scripting"),
                                         QStringLiteral("loadScript"), {script_.fileName(), plugin});
        if (loaded.type() != QDBusMessage::ReplyMessage || loaded.arguments().isEmpty())
            return std::nullopt;
        const int id = loaded.arguments().constFirst().toInt();
        Call(QStringLiteral("/%1").arg(id), QStringLiteral("org.kde.kwin.Script"),
             QStringLiteral("run"), {});
        const bool done = QTest::qWaitFor([this] { return reports_.done; }, WaitMs);
        Call(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"),
             QStringLiteral("unloadScript"), {plugin});
        return done ? reports_.found : std::nullopt;
    }

private:
    QDBusMessage Call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments)
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), path, interface, method);
        call.setArguments(arguments);
        return bus_.call(call, QDBus::Block, WaitMs);
    }

    WindowReports& reports_;
    QDBusConnection bus_ = QDBusConnection::sessionBus();
    QTemporaryFile script_{QDir::tempPath() + QStringLiteral("/kwin-window-report-XXXXXX.js")};
};


QString CaptionOf(const char* name)
{
    return Form1->findChild<TControl*>(QLatin1String(name))->Caption();
}

}  // namespace

class TestKwin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void kwinShowsTheWindow();
    void firstMoveChangesNothingSecondSetsBoth();
    void everyMotionIsHandledOnce_data();
    void everyMotionIsHandledOnce();

private:
    QPoint OnScreen(QPoint client) const { return window_.topLeft() + client; }

    WindowReports reports_;
    std::unique_ptr<KwinScripting> kwin_;
    std::unique_ptr<kwininject::FakePointer> pointer_;
    QRect window_;  // the client area in kwin's layout
};

void TestKwin::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no session bus: run under run-with-kwin.sh");
    kwin_ = std::make_unique<KwinScripting>(reports_);
    try {
        pointer_ = std::make_unique<kwininject::FakePointer>();
    } catch (const std::exception& error) {
        QFAIL(error.what());
    }
    // kwin starts with the pointer in the middle of the screen, where the
    // window will appear: out of its way first.
    pointer_->MoveTo(0, 0);
    qApp->setQuitOnLastWindowClosed(false);
    counting_counter::Install();
    static_cast<TApplication*>(qApp)->CreateForm(Form1);
    QVERIFY(QTest::qWaitForWindowExposed(Form1));

    const std::optional<CompositorWindow> shown = SettledReport([this] { return kwin_->Ask(); });
    QVERIFY2(shown.has_value(), "kwin reports no window of the application's id");
    window_ = shown->clientArea;

    // The move that brings the pointer onto a surface arrives as an enter,
    // not as a motion: park it inside before anything is counted.
    pointer_->MoveTo(OnScreen(RestingPoint).x(), OnScreen(RestingPoint).y());
    QTRY_VERIFY_WITH_TIMEOUT(Form1->underMouse(), WaitMs);
}

void TestKwin::cleanupTestCase()
{
    pointer_.reset();
}

void TestKwin::kwinShowsTheWindow()
{
    const std::optional<CompositorWindow> shown = SettledReport([this] { return kwin_->Ask(); });
    QVERIFY(shown.has_value());
    QCOMPARE(shown->clientArea.size(), ClientSize);
    QCOMPARE(shown->title, QString::fromLatin1(Title));
}

void TestKwin::firstMoveChangesNothingSecondSetsBoth()
{
    // Nothing has moved over the window yet: the enter ran no handler.
    WaitUntilQuiet();
    QCOMPARE(counting_counter::Reads, 0L);
    QVERIFY(FirstMove);

    const QPoint first = OnScreen(WalkArea.topLeft());
    pointer_->MoveTo(first.x(), first.y());
    QTRY_COMPARE_WITH_TIMEOUT(counting_counter::Reads, 1L, WaitMs);
    QVERIFY(!FirstMove);
    QCOMPARE(CaptionOf("Label1"), QStringLiteral("25"));
    QCOMPARE(CaptionOf("Label2"), QStringLiteral("40"));

    // The counting counter steps 8 ms per reading: an interval of 8 ms folds
    // the average from 30 to 27.8 ms, 36.0 moves per second.
    pointer_->MoveTo(first.x() + 1, first.y());
    QTRY_COMPARE_WITH_TIMEOUT(counting_counter::Reads, 2L, WaitMs);
    QCOMPARE(CaptionOf("Label1"), QStringLiteral("8"));
    QCOMPARE(CaptionOf("Label2"), QStringLiteral("36.0"));
}

void TestKwin::everyMotionIsHandledOnce_data()
{
    QTest::addColumn<double>("rateHz");
    QTest::addColumn<long>("motions");
    // Two seconds at each rate, one motion per report as a mouse sends them.
    QTest::newRow("125 Hz") << 125.0 << 250L;
    QTest::newRow("1 kHz") << 1000.0 << 2000L;
    QTest::newRow("8 kHz") << 8000.0 << 16000L;
}


void TestKwin::everyMotionIsHandledOnce()
{
    QFETCH(double, rateHz);
    QFETCH(long, motions);
    if (rateHz > KeepsUpToHz)
        QSKIP("the sanitizer build handles motions too slowly for kwin at this rate");

    WaitUntilQuiet();
    counting_counter::Reads = 0;
    kwininject::MoveRun run;
    run.rateHz = rateHz;
    run.count = motions;
    const QRect walk(OnScreen(WalkArea.topLeft()), WalkArea.size());
    run.area = {walk.x(), walk.y(), walk.width(), walk.height()};
    {
        BackgroundRun<kwininject::FakePointer, kwininject::MoveRun> moves(*pointer_, run);
        QTRY_VERIFY_WITH_TIMEOUT(moves.Done(), WaitMs + 3'000);
        QVERIFY2(moves.Failure().empty(), moves.Failure().c_str());
        QCOMPARE(moves.Result().motions, motions);
        qInfo("%ld motions in %.3f s", moves.Result().motions, moves.Result().seconds);
    }
    QTRY_VERIFY_WITH_TIMEOUT(counting_counter::Reads >= motions, WaitMs);
    WaitUntilQuiet();
    QCOMPARE(counting_counter::Reads, motions);
    QVERIFY(Form1->underMouse());
}

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    TestKwin test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kwin.moc"
