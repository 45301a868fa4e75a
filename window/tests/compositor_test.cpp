#include "compositor_test.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QStringList>
#include <QTimer>

#include <functional>

#include "compositor_test_support.h"
#include "counting_counter.h"
#include "move_meter.h"
#include "tcontrol.h"
#include "tform1.h"

using namespace compositor_test;

namespace {

QString CaptionOf(const char* name)
{
    return Form1->findChild<TControl*>(QLatin1String(name))->Caption();
}

// Waits in an event loop that sleeps until something comes, as the program's
// own loop does. QTest's waits sleep between turns, and a transport that
// reads the compositor on the GUI thread falls behind a stream meanwhile.
bool WaitInEventLoop(const std::function<bool()>& done, int timeoutMs)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

}  // namespace

void CompositorTest::initTestCase()
{
    // The platform the run expects, or else one it names: Qt's plugin, or
    // the program's own.
    const QString expected = qEnvironmentVariable("MOUSE_RATE_EXPECTED_PLATFORM");
    const QStringList allowed =
        !expected.isEmpty() ? QStringList{expected} : qEnvironmentVariable("QT_QPA_PLATFORM").split(u';');
    QVERIFY2(allowed.contains(QGuiApplication::platformName()), qPrintable(QGuiApplication::platformName()));
    ConnectPointer();
    if (QTest::currentTestFailed())
        return;
    qApp->setQuitOnLastWindowClosed(false);
    counting_counter::Install();
    static_cast<TApplication*>(qApp)->CreateForm(Form1);
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    FindWindow();
}

void CompositorTest::cleanupTestCase()
{
    ReleasePointer();
}

void CompositorTest::AddMouseStreamRows()
{
    QTest::addColumn<MotionStream>("stream");
    QTest::addColumn<long>("handled");
    for (const MotionStream& stream : MouseStreams)
        QTest::newRow(stream.name) << stream << stream.Motions();
}

void CompositorTest::SendAcrossWalk(const MotionStream& stream)
{
    const QRect walk(OnScreen(WalkArea.topLeft()), WalkArea.size());
    BackgroundRun moves([this, stream, walk] { return SendStream(stream, walk); });
    QVERIFY(WaitInEventLoop([&moves] { return moves.Done(); }, WaitMs + 3'000));
    QVERIFY2(moves.Failure().empty(), moves.Failure().c_str());
    QCOMPARE(moves.Result().motions, stream.Motions());
    qInfo("%ld motions in %ld reports in %.3f s", moves.Result().motions, moves.Result().frames,
          moves.Result().seconds);
}

void CompositorTest::ExpectEveryMotionHandledOnce()
{
    QFETCH(MotionStream, stream);
    QFETCH(long, handled);

    WaitUntilQuiet();
    counting_counter::Reads = 0;
    SendAcrossWalk(stream);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(counting_counter::Reads >= handled, WaitMs);
    WaitUntilQuiet();
    QCOMPARE(counting_counter::Reads, handled);
    QVERIFY(Form1->underMouse());
}

void CompositorTest::ExpectFirstMoveChangesNothingSecondSetsBoth(QPoint start)
{
    MovePointer(start);
    QTRY_COMPARE_WITH_TIMEOUT(counting_counter::Reads, 1L, WaitMs);
    QVERIFY(!FirstMove);
    QCOMPARE(CaptionOf("Label1"), QStringLiteral("25"));
    QCOMPARE(CaptionOf("Label2"), QStringLiteral("40"));

    // The counting counter steps 8 ms per reading: an interval of 8 ms folds
    // the average from 30 to 27.8 ms, 36.0 moves per second.
    MovePointer(start + QPoint(1, 0));
    QTRY_COMPARE_WITH_TIMEOUT(counting_counter::Reads, 2L, WaitMs);
    QCOMPARE(CaptionOf("Label1"), QStringLiteral("8"));
    QCOMPARE(CaptionOf("Label2"), QStringLiteral("36.0"));
}
