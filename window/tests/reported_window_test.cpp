#include "reported_window_test.h"

#include "compositor_test_support.h"
#include "tform1.h"

using namespace compositor_test;

// A compositor may place a window more than once while it learns its size:
// the window is where the report settles.
void ReportedWindowTest::FindWindow()
{
    const std::optional<CompositorWindow> shown = SettledReport([this] { return AskCompositor(); });
    QVERIFY2(shown.has_value(), "the compositor reports no window of the application's id");
    SetOrigin(shown->clientArea.topLeft());

    // The move that brings the pointer onto a surface arrives as an enter,
    // not as a motion: park it inside before anything is counted.
    MovePointer(OnScreen(RestingPoint));
    QTRY_VERIFY_WITH_TIMEOUT(Form1->underMouse(), WaitMs);
}

void ReportedWindowTest::compositorShowsTheWindow()
{
    const std::optional<CompositorWindow> shown = SettledReport([this] { return AskCompositor(); });
    QVERIFY(shown.has_value());
    QCOMPARE(shown->clientArea.size(), ClientSize);
    QCOMPARE(shown->title, Title());
}
