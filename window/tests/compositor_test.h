// The test base of the compositor suites (sway, kwin, mutter): the window
// opened as a Wayland client, the layout's size, title and walk, the streams
// of motions a mouse sends and how a suite sends and counts them. A suite
// adds only what its compositor does differently: how its pointer moves, how
// it finds the window and what it tolerates.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTest>

#include <array>
#include <optional>

#include "form_layout.h"
#include "paced_run.h"
#include "tapplication.h"

namespace compositor_test {

constexpr int WaitMs = 10'000;
constexpr QSize ClientSize(form_layout::ClientWidth, form_layout::ClientHeight);
// Walks stay in the bare client area below every control.
constexpr QRect WalkArea(form_layout::BareArea.left, form_layout::BareArea.top, form_layout::BareArea.width,
                         form_layout::BareArea.height);
// Where in the client area the pointer rests, or enters, outside the walks.
constexpr QPoint RestingPoint(4, 4);

inline QString Title() { return QString::fromLatin1(form_layout::Caption); }

// A stream of reports of `motionsPerReport` motions each, sent at `rateHz`.
struct MotionStream {
    const char* name;
    double rateHz;
    long reports;
    int motionsPerReport;

    long Motions() const { return reports * motionsPerReport; }
};

// Two seconds at each rate, one motion per report, as a mouse sends them.
inline constexpr std::array<MotionStream, 3> MouseStreams{{
    {"125 Hz", 125.0, 250, 1},
    {"1 kHz", 1000.0, 2000, 1},
    {"8 kHz", 8000.0, 16000, 1},
}};

// A compositor ends the connection of a client that stops reading while its
// socket fills, which at 8 kHz takes a few tens of milliseconds of motions
// (one small write each). The sanitizer build of the window, with the leak
// checker's full stacks at every allocation, falls that far behind above
// 1 kHz now and then; the optimised build keeps up.
#ifdef __SANITIZE_ADDRESS__
inline constexpr double KeepsUpToHz = 1000.0;
#else
inline constexpr double KeepsUpToHz = 8000.0;
#endif

// The injectors' rectangle for one on the screen.
inline pointer_pacing::ScreenRect ScreenRectOf(QRect screen)
{
    return {screen.x(), screen.y(), screen.width(), screen.height()};
}

// `stream` as a run of an injector that counts motions, not reports (kwin's
// and mutter's: one motion a report).
template <class Run>
Run CountedRun(const MotionStream& stream, QRect walk)
{
    Run run;
    run.rateHz = stream.rateHz;
    run.count = stream.Motions();
    run.area = ScreenRectOf(walk);
    return run;
}

// The compositor's view of a window: its title and its client area in the
// compositor's layout.
struct CompositorWindow {
    QString title;
    QRect clientArea;
};

}  // namespace compositor_test

Q_DECLARE_METATYPE(compositor_test::MotionStream)

// Opens the window on the compositor and finds it there (initTestCase); a
// suite says how through the hooks below.
class CompositorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

protected:
    // Connects the suite's pointer to the compositor, before the window exists.
    virtual void ConnectPointer() = 0;
    // Sets Origin() to where the shown window's client area is, and leaves
    // the pointer resting inside it.
    virtual void FindWindow() = 0;
    virtual void ReleasePointer() = 0;
    virtual void MovePointer(QPoint screen) = 0;
    // Sends `stream` across `walk` (on the screen); runs on a thread of its own.
    virtual pointer_pacing::RunResult SendStream(const compositor_test::MotionStream& stream, QRect walk) = 0;

    QPoint Origin() const { return origin_; }
    void SetOrigin(QPoint origin) { origin_ = origin; }
    QPoint OnScreen(QPoint client) const { return origin_ + client; }

    // The stream table's columns, "stream" and "handled" (the moves that must
    // be handled), with a row for each of the mouse streams.
    static void AddMouseStreamRows();
    // Sends `stream` across the walk area and waits until the injector is done.
    void SendAcrossWalk(const compositor_test::MotionStream& stream);
    // The row's stream, then exactly `handled` moves handled, the pointer still
    // over the window.
    void ExpectEveryMotionHandledOnce();
    // From `start` (on the screen), the first move changes no readout and the
    // next, a pixel on, sets both.
    void ExpectFirstMoveChangesNothingSecondSetsBoth(QPoint start);

private:
    QPoint origin_;  // the client area's top-left corner on the compositor's layout
};

// A suite's main: the test object in an application of the window's own.
template <class Test>
int RunCompositorTest(int argc, char** argv)
{
    TApplication application(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
