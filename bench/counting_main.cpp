// mouse-update-rate-counting: the shipped program with counters, for the
// whole-program benchmark. The meter's counter read happens exactly once per
// handled move, so a counting reader counts handler runs and keeps the time
// of each; an application-wide event filter counts paints of the readouts,
// notes each new text a readout paints ("painted Label2 8E3"), the first paint,
// the geometry of the window and where the pointer entered it. Figures
// go out through bench_report.h.
//
// MOUSE_RATE_BENCH_MOTION_SOURCE=off runs it without a motion source, every
// move through Qt, for comparison (the benchmark driver reads the
// "motion_source" fact to know it was heard); MOUSE_RATE_BENCH_AT="X Y" places the window's
// top-left corner there instead of the centre, so that two instances can be
// measured side by side.
#include "application.h"
#include "bench_report.h"
#include "move_meter.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QObject>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ratio>
#include <type_traits>

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t CountingFrequency()
{
    return Clock::period::den / Clock::period::num;
}

// steady_clock reads CLOCK_MONOTONIC in nanoseconds: the clock of the
// injector's send times and of the other clients' handled times.
std::int64_t CountingRead()
{
    static_assert(Clock::is_steady && std::is_same_v<Clock::period, std::nano>);
    const std::int64_t now = Clock::now().time_since_epoch().count();
    RecordHandledMove(now);
    Bench.lastMoveNs.store(now, std::memory_order_relaxed);
    return now;
}

class PaintCounter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            CountPaint(static_cast<QWidget*>(watched));
        else if (event->type() == QEvent::Show && watched->objectName() == QLatin1StringView("Form1"))
            PlaceWindow(static_cast<QWidget*>(watched));
        else if (event->type() == QEvent::Enter && event->spontaneous() &&
                 watched->isWindowType() && static_cast<QWindow*>(watched)->parent() == nullptr)
            ReportEnter(static_cast<QEnterEvent*>(event));
        return false;
    }

private:
    // The show event comes before the window is mapped: moved now, it
    // appears where asked.
    static void PlaceWindow(QWidget* window)
    {
        const char* at = std::getenv("MOUSE_RATE_BENCH_AT");
        int x = 0;
        int y = 0;
        if (at != nullptr && std::sscanf(at, "%d %d", &x, &y) == 2)
            window->move(x, y);
    }

    void CountPaint(QWidget* widget)
    {
        if (!firstPaintSeen) {
            firstPaintSeen = true;
            ReportWindow(widget->window());
        }
        const QString name = widget->objectName();
        if (name == QLatin1StringView("Label1"))
            CountReadoutPaint(widget, Bench.label1Paints, label1Painted);
        else if (name == QLatin1StringView("Label2"))
            CountReadoutPaint(widget, Bench.label2Paints, label2Painted);
    }

    static void CountReadoutPaint(QWidget* readout, std::atomic<std::uint64_t>& paints,
                                  QString& lastPainted)
    {
        BumpCounter(paints);
        Bench.lastPaintNs.store(MonotonicNs(), std::memory_order_relaxed);
        // At most one line per refresh, and only when the text changed.
        const QString caption = readout->property("Caption").toString();
        if (caption != lastPainted) {
            lastPainted = caption;
            WriteBenchFact("painted %s %s", qPrintable(readout->objectName()), qPrintable(caption));
        }
    }

    static void ReportWindow(QWidget* window)
    {
        WriteBenchFact("first_paint_ms %.1f", MsSinceLaunch());
        const QPoint origin = window->mapToGlobal(QPoint(0, 0));
        WriteBenchFact("geometry %d %d %d %d", origin.x(), origin.y(), window->width(),
                       window->height());
        if (const QScreen* screen = window->screen())
            WriteBenchFact("refresh_hz %.2f", screen->refreshRate());
    }

    // On Wayland a client cannot learn where its window is: an enter from the
    // platform into the top-level window (not the one Qt makes up when a
    // widget is shown) tells the driver, which knows where it put the pointer.
    static void ReportEnter(const QEnterEvent* enter)
    {
        // When the pointer comes from Qt's own window frame, Qt brings an
        // enter with no position (all zero) before the real one.
        if (enter->position().isNull() && enter->globalPosition().isNull())
            return;
        const QPoint at = enter->position().toPoint();
        WriteBenchFact("pointer_enter %d %d", at.x(), at.y());
    }

    bool firstPaintSeen = false;
    QString label1Painted;
    QString label2Painted;
};

// Runs inside the application object's construction, before any window exists.
void InstallPaintCounter()
{
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new PaintCounter(app));
}
Q_COREAPP_STARTUP_FUNCTION(InstallPaintCounter)

MotionSourceUse MotionSourceAsked()
{
    const char* asked = std::getenv("MOUSE_RATE_BENCH_MOTION_SOURCE");
    return asked != nullptr && std::strcmp(asked, "off") == 0 ? MotionSourceUse::Never
                                                              : MotionSourceUse::WhereAvailable;
}

}  // namespace

int main(int argc, char** argv)
{
    OpenBenchReport(TermHandling::Default);
    SetMeterCounter(MeterCounter{CountingFrequency, CountingRead});
    const MotionSourceUse motionSourceUse = MotionSourceAsked();
    WriteBenchFact("motion_source %s", motionSourceUse == MotionSourceUse::Never ? "off" : "on");
    const int exitCode = RunApplication(argc, argv, motionSourceUse);
    WriteBenchSnapshot();
    WriteBenchFact("exit %d", exitCode);
    return exitCode;
}
