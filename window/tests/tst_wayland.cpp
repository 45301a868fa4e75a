// The main window as a client of a real Wayland compositor (a headless sway,
// through run-with-sway.sh), driven by a virtual pointer of that compositor:
// every motion the compositor sends is handled once, up to 8 kHz; the window
// has the size and title the compositor reports.
#include <QTest>

#include <memory>
#include <optional>

#include "compositor_test.h"
#include "sway_tree.h"
#include "wlinject.h"

using namespace compositor_test;

class TestWayland : public ReportedWindowTest
{
    Q_OBJECT

private slots:
    void everyMotionIsHandledOnce_data();
    void everyMotionIsHandledOnce() { ExpectEveryMotionHandledOnce(); }

private:
    void ConnectPointer() override;
    void ReleasePointer() override { pointer_.reset(); }
    void MovePointer(QPoint screen) override { pointer_->MoveTo(screen.x(), screen.y()); }
    pointer_pacing::RunResult SendStream(const MotionStream& stream, QRect walk) override;
    std::optional<CompositorWindow> AskCompositor() override;

    std::unique_ptr<wlinject::VirtualPointer> pointer_;
};

void TestWayland::ConnectPointer()
{
    try {
        pointer_ = std::make_unique<wlinject::VirtualPointer>();
    } catch (const std::exception& error) {
        QFAIL(error.what());
    }
}

pointer_pacing::RunResult TestWayland::SendStream(const MotionStream& stream, QRect walk)
{
    wlinject::MoveRun run;
    run.rateHz = stream.rateHz;
    run.frames = stream.reports;
    run.motionsPerFrame = stream.motionsPerReport;
    run.area = ScreenRectOf(walk);
    return pointer_->InjectMoves(run);
}

std::optional<CompositorWindow> TestWayland::AskCompositor()
{
    const std::optional<SwayWindow> window = FindSwayWindow(
        [](const SwayWindow& window) { return window.appId == QLatin1String(MOUSE_RATE_APP_ID); });
    if (!window)
        return std::nullopt;
    return CompositorWindow{window->title, window->clientArea};
}

void TestWayland::everyMotionIsHandledOnce_data()
{
    AddMouseStreamRows();
    // Qt merges the motions of one report into one move: a quarter of them.
    // This row proves the harness would see merging if it happened.
    QTest::newRow("control: four motions per report") << MotionStream{"four motions per report", 1000.0, 1000, 4} << 1000L;
}

int main(int argc, char** argv)
{
    return RunCompositorTest<TestWayland>(argc, argv);
}

#include "tst_wayland.moc"
