// The main window as a client of KDE Plasma's compositor (a headless kwin,
// through run-with-kwin.sh), driven by kwin's fake-input pointer and
// keyboard: kwin shows the window with its title and client size, the first
// move changes no readout and the second sets both, every motion kwin sends
// is handled once, up to 8 kHz, and the error box of a failed move is a
// dialog of the window that the keyboard and the pointer close. kwin's own
// view of its windows comes from a script that kwin runs and that calls back
// into this test over the session bus.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>
#include <QWidget>
#include <QWindow>
#include <QTest>

#include <linux/input-event-codes.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "compositor_test.h"
#include "compositor_test_support.h"
#include "counting_counter.h"
#include "kwininject.h"
#include "move_meter.h"
#include "reported_window_test.h"
#include "tform1.h"

using namespace compositor_test;

namespace {

// kwin's view of one of its windows: its caption and the rectangle of its
// surface in kwin's global layout, the application's id, and whether it is a
// transient of another window. kwin draws the window's frame itself, around
// the surface (a Qt platform leaves the frame to a compositor that offers to
// draw it), so the surface is the client area.
struct KwinWindow {
    CompositorWindow window;
    QString appId;
    bool transient = false;
};

// Where kwin's script reports the windows it finds: one Report call for each
// window, then Done.
class WindowReports : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.github.mouseupdaterate.tests.WindowReports")

public:
    static constexpr const char* Path = "/WindowReports";

    std::vector<KwinWindow> found;
    bool done = false;

public slots:
    // One window as JSON text, so that the call's signature does not hang on
    // how kwin's script engine hands numbers to D-Bus.
    Q_SCRIPTABLE void Report(const QString& window)
    {
        const QJsonObject o = QJsonDocument::fromJson(window.toUtf8()).object();
        const auto at = [&o](const char* key) { return o.value(QLatin1String(key)).toDouble(); };
        found.push_back({CompositorWindow{o.value(QLatin1String("caption")).toString(),
                                          QRectF(at("x"), at("y"), at("width"), at("height")).toRect()},
                         o.value(QLatin1String("appId")).toString(),
                         o.value(QLatin1String("transient")).toBool()});
    }
    Q_SCRIPTABLE void Done() { done = true; }
};

// Runs a kwin script (org.kde.kwin.Scripting) that reports kwin's windows
// back to `reports`.
class KwinScripting
{
public:
    explicit KwinScripting(WindowReports& reports) : reports_(reports)
    {
        bus_.registerObject(QLatin1String(WindowReports::Path), &reports_,
                            QDBusConnection::ExportScriptableSlots);
        script_.open();
        // kwin 6 renamed clientList to windowList.
        script_.write(QStringLiteral(R"(
var windows = workspace.windowList ? workspace.windowList() : workspace.clientList();
for (var i = 0; i < windows.length; ++i) {
    var w = windows[i];
    var g = w.bufferGeometry;
    callDBus("%1", "%2", "%3", "Report", JSON.stringify({
        caption: w.caption, appId: w.desktopFileName, transient: w.transient,
        x: g.x, y: g.y, width: g.width, height: g.height}));
}
callDBus("%1", "%2", "%3", "Done");
)")
                          .arg(bus_.baseService(),
                               QLatin1String(WindowReports::Path),
                               QLatin1String("io.github.mouseupdaterate.tests.WindowReports"))
                          .toUtf8());
        script_.close();
    }

    // Every window kwin has; nothing when kwin does not answer.
    std::optional<std::vector<KwinWindow>> Ask()
    {
        reports_.found.clear();
        reports_.done = false;
        const QString plugin = QStringLiteral("mouse-update-rate-tests");
        const QDBusMessage loaded = Call(QStringLiteral("/Scripting"),
                                         QStringLiteral("org.kde.kwin.Scripting"),
                                         QStringLiteral("loadScript"), {script_.fileName(), plugin});
        if (loaded.type() != QDBusMessage::ReplyMessage || loaded.arguments().isEmpty())
            return std::nullopt;
        const int id = loaded.arguments().constFirst().toInt();
        // kwin 6 keeps a loaded script at /Scripting/Script<id>, kwin 5 at /<id>.
        const QDBusMessage ran = Call(QStringLiteral("/Scripting/Script%1").arg(id),
                                      QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run"), {});
        if (ran.type() == QDBusMessage::ErrorMessage)
            Call(QStringLiteral("/%1").arg(id), QStringLiteral("org.kde.kwin.Script"),
                 QStringLiteral("run"), {});
        const bool done = QTest::qWaitFor([this] { return reports_.done; }, WaitMs);
        Call(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"),
             QStringLiteral("unloadScript"), {plugin});
        if (!done)
            return std::nullopt;
        return reports_.found;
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


}  // namespace

class TestKwin : public ReportedWindowTest
{
    Q_OBJECT

private slots:
    void firstMoveChangesNothingSecondSetsBoth();
    void everyMotionIsHandledOnce_data() { AddMouseStreamRows(); }
    void everyMotionIsHandledOnce();
    void errorBoxIsADialogOfTheWindowAndClosesOnAnswer_data() { AddAnswerRows(); }
    void errorBoxIsADialogOfTheWindowAndClosesOnAnswer() { ExpectErrorBoxClosesOnAnswer(); }

private:
    void ConnectPointer() override;
    void ReleasePointer() override
    {
        keyboard_.reset();
        pointer_.reset();
    }
    void MovePointer(QPoint screen) override { pointer_->MoveTo(screen.x(), screen.y()); }
    pointer_pacing::RunResult SendStream(const MotionStream& stream, QRect walk) override;
    std::optional<CompositorWindow> AskCompositor() override;
    void FindWindow() override;

    void ConnectKeyboard() override;
    void TapKey(std::uint32_t key) override { keyboard_->Tap(key); }
    void Click(QPoint screen) override
    {
        pointer_->MoveTo(screen.x(), screen.y());
        pointer_->Button(BTN_LEFT, true);
        pointer_->Button(BTN_LEFT, false);
    }
    std::optional<CompositorDialog> FindDialog(QWidget* dialog) override;

    WindowReports reports_;
    std::unique_ptr<KwinScripting> kwin_;
    std::unique_ptr<kwininject::FakePointer> pointer_;
    std::unique_ptr<kwininject::FakeKeyboard> keyboard_;
};

// The form: the window of the application's id that is no other's transient.
std::optional<CompositorWindow> TestKwin::AskCompositor()
{
    const std::optional<std::vector<KwinWindow>> windows = kwin_->Ask();
    if (!windows)
        return std::nullopt;
    const auto form = std::find_if(windows->begin(), windows->end(), [](const KwinWindow& window) {
        return window.appId == QLatin1String(MOUSE_RATE_APP_ID) && !window.transient;
    });
    if (form == windows->end())
        return std::nullopt;
    return form->window;
}

// kwin draws the frame with its decoration plugin. Without one, kwin 6 leaves
// the frame to the client, and Qt's plugin then fits its own frame and the
// client area into the size it asked for without a frame.
void TestKwin::FindWindow()
{
    QVERIFY2(Form1->windowHandle()->frameMargins().isNull(),
             "the window draws a frame of its own: kwin has no decoration plugin (kwin-style-breeze)");
    ReportedWindowTest::FindWindow();
}

// kwin keeps a dialog as a transient of its window.
std::optional<CompositorDialog> TestKwin::FindDialog(QWidget* dialog)
{
    const QString title = dialog->windowTitle();
    const std::optional<std::vector<KwinWindow>> windows = kwin_->Ask();
    if (!windows)
        return std::nullopt;
    const auto shown = std::find_if(windows->begin(), windows->end(),
                                    [&title](const KwinWindow& window) { return window.window.title == title; });
    if (shown == windows->end())
        return std::nullopt;
    return CompositorDialog{shown->window.clientArea, CompositorDialog::Record{shown->appId, shown->transient}};
}

void TestKwin::ConnectKeyboard()
{
    try {
        keyboard_ = std::make_unique<kwininject::FakeKeyboard>();
    } catch (const std::exception& error) {
        QFAIL(error.what());
    }
}

void TestKwin::ConnectPointer()
{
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
}

pointer_pacing::RunResult TestKwin::SendStream(const MotionStream& stream, QRect walk)
{
    return pointer_->InjectMoves(CountedRun<kwininject::MoveRun>(stream, walk));
}

void TestKwin::firstMoveChangesNothingSecondSetsBoth()
{
    // Nothing has moved over the window yet: the enter ran no handler.
    WaitUntilQuiet();
    QCOMPARE(counting_counter::Reads, 0L);
    QVERIFY(FirstMove);
    ExpectFirstMoveChangesNothingSecondSetsBoth(OnScreen(WalkArea.topLeft()));
}

void TestKwin::everyMotionIsHandledOnce()
{
    QFETCH(MotionStream, stream);
    if (stream.rateHz > KeepsUpToHz)
        QSKIP("the sanitizer build handles motions too slowly for kwin at this rate");
    ExpectEveryMotionHandledOnce();
}

int main(int argc, char** argv)
{
    return RunCompositorTest<TestKwin>(argc, argv);
}

#include "tst_kwin.moc"
