// The main window as a client of a real Wayland compositor (a headless sway,
// through run-with-sway.sh), driven by a virtual pointer of that compositor:
// every motion the compositor sends is handled once, up to 8 kHz; the window
// has the size and title the compositor reports.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <memory>
#include <optional>

#include "compositor_test_support.h"
#include "counting_counter.h"
#include "form_layout.h"
#include "tapplication.h"
#include "tform1.h"
#include "wlinject.h"

namespace {

constexpr int WaitMs = 10'000;
constexpr const char* Title = form_layout::Caption;
constexpr QSize ClientSize(form_layout::ClientWidth, form_layout::ClientHeight);
// Walks stay in the bare client area below every control; the pointer rests
// at a spot outside the walks.
constexpr QRect WalkArea(form_layout::BareArea.left, form_layout::BareArea.top, form_layout::BareArea.width,
                         form_layout::BareArea.height);
constexpr QPoint RestingPoint(4, 4);

// The compositor's view of a window: the first node of sway's tree with the
// given application id, with its title and its client area in layout
// coordinates.
struct CompositorWindow {
    QString title;
    QRect clientArea;
};

std::optional<CompositorWindow> FindInTree(const QJsonObject& node, const QString& appId)
{
    if (node.value(QLatin1String("app_id")).toString() == appId &&
        node.contains(QLatin1String("window_rect"))) {
        const QJsonObject rect = node.value(QLatin1String("rect")).toObject();
        const QJsonObject inner = node.value(QLatin1String("window_rect")).toObject();
        const auto at = [](const QJsonObject& r, const char* key) {
            return r.value(QLatin1String(key)).toInt();
        };
        return CompositorWindow{node.value(QLatin1String("name")).toString(),
                                QRect(at(rect, "x") + at(inner, "x"), at(rect, "y") + at(inner, "y"),
                                      at(inner, "width"), at(inner, "height"))};
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray()) {
            if (auto found = FindInTree(child.toObject(), appId))
                return found;
        }
    }
    return std::nullopt;
}

std::optional<CompositorWindow> AskCompositor()
{
    QProcess swaymsg;
    swaymsg.start(QStringLiteral("swaymsg"), {QStringLiteral("-r"), QStringLiteral("-t"),
                                              QStringLiteral("get_tree")});
    if (!swaymsg.waitForFinished(WaitMs) || swaymsg.exitCode() != 0)
        return std::nullopt;
    return FindInTree(QJsonDocument::fromJson(swaymsg.readAllStandardOutput()).object(),
                      QStringLiteral(MOUSE_RATE_APP_ID));
}


}  // namespace

class TestWayland : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void compositorShowsTheWindow();
    void everyMotionIsHandledOnce_data();
    void everyMotionIsHandledOnce();

private:
    QPoint OnScreen(QPoint client) const { return window_.topLeft() + client; }

    std::unique_ptr<wlinject::VirtualPointer> pointer_;
    QRect window_;  // the client area in the compositor's layout
};

void TestWayland::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    try {
        pointer_ = std::make_unique<wlinject::VirtualPointer>();
    } catch (const std::exception& error) {
        QFAIL(error.what());
    }
    qApp->setQuitOnLastWindowClosed(false);
    counting_counter::Install();
    static_cast<TApplication*>(qApp)->CreateForm(Form1);
    QVERIFY(QTest::qWaitForWindowExposed(Form1));

    const std::optional<CompositorWindow> shown = SettledReport(AskCompositor);
    QVERIFY2(shown.has_value(), "the compositor reports no window of the application's id");
    window_ = shown->clientArea;

    // The move that brings the pointer onto a surface arrives as an enter,
    // not as a motion: park it inside before anything is counted.
    pointer_->MoveTo(OnScreen(RestingPoint).x(), OnScreen(RestingPoint).y());
    QTRY_VERIFY_WITH_TIMEOUT(Form1->underMouse(), WaitMs);
}

void TestWayland::cleanupTestCase()
{
    pointer_.reset();
}

void TestWayland::compositorShowsTheWindow()
{
    const std::optional<CompositorWindow> shown = SettledReport(AskCompositor);
    QVERIFY(shown.has_value());
    QCOMPARE(shown->clientArea.size(), ClientSize);
    QCOMPARE(shown->title, QString::fromLatin1(Title));
}

void TestWayland::everyMotionIsHandledOnce_data()
{
    QTest::addColumn<double>("rateHz");
    QTest::addColumn<long>("frames");
    QTest::addColumn<int>("motionsPerFrame");
    QTest::addColumn<long>("handled");
    // Reports of one motion each, as a mouse sends them: every one handled.
    QTest::newRow("125 Hz") << 125.0 << 250L << 1 << 250L;
    QTest::newRow("1 kHz") << 1000.0 << 2000L << 1 << 2000L;
    QTest::newRow("8 kHz") << 8000.0 << 16000L << 1 << 16000L;
    // Qt merges the motions of one report into one move: a quarter of them.
    // This row proves the harness would see merging if it happened.
    QTest::newRow("control: four motions per report") << 1000.0 << 1000L << 4 << 1000L;
}

void TestWayland::everyMotionIsHandledOnce()
{
    QFETCH(double, rateHz);
    QFETCH(long, frames);
    QFETCH(int, motionsPerFrame);
    QFETCH(long, handled);

    WaitUntilQuiet();
    counting_counter::Reads = 0;
    wlinject::MoveRun run;
    run.rateHz = rateHz;
    run.frames = frames;
    run.motionsPerFrame = motionsPerFrame;
    const QRect walk(OnScreen(WalkArea.topLeft()), WalkArea.size());
    run.area = {walk.x(), walk.y(), walk.width(), walk.height()};
    {
        BackgroundRun<wlinject::VirtualPointer, wlinject::MoveRun> moves(*pointer_, run);
        QTRY_VERIFY_WITH_TIMEOUT(moves.Done(), WaitMs + 3'000);
        QVERIFY2(moves.Failure().empty(), moves.Failure().c_str());
        QCOMPARE(moves.Result().motions, frames * motionsPerFrame);
        qInfo("%ld motions in %ld reports in %.3f s", moves.Result().motions,
              moves.Result().frames, moves.Result().seconds);
    }
    QTRY_VERIFY_WITH_TIMEOUT(counting_counter::Reads >= handled, WaitMs);
    WaitUntilQuiet();
    QCOMPARE(counting_counter::Reads, handled);
    QVERIFY(Form1->underMouse());
}

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    TestWayland test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wayland.moc"
