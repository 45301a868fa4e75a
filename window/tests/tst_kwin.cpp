// The main window as a client of KDE Plasma's compositor (a headless kwin,
// through run-with-kwin.sh), driven by kwin's fake-input pointer and
// keyboard: kwin shows the window with its title and client size, the first
// move changes no readout and the second sets both, every motion kwin sends
// is handled once, up to 8 kHz, and the error box of a failed move is a
// dialog of the window that the keyboard and the pointer close. kwin's own
// view of its windows comes from a script that kwin runs and that calls back
// into this test over the session bus.
#include <QDBusConnection>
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
#include "kwin_scripting.h"
#include "kwininject.h"
#include "move_meter.h"
#include "reported_window_test.h"
#include "tform1.h"

using namespace compositor_test;

using kwin_scripting::KwinScripting;
using kwin_scripting::KwinWindow;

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
    return CompositorWindow{form->caption, form->surface.toRect()};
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
                                    [&title](const KwinWindow& window) { return window.caption == title; });
    if (shown == windows->end())
        return std::nullopt;
    return CompositorDialog{shown->surface.toRect(), CompositorDialog::Record{shown->appId, shown->transient}};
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
    kwin_ = std::make_unique<KwinScripting>();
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
