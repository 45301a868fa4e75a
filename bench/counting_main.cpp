// mouse-update-rate-counting: the shipped program with counters, for the
// whole-program benchmark. The meter's counter read happens exactly once per
// handled move, so a counting reader counts handler runs; an application-wide
// event filter counts paints of the readouts, notes each new text a readout
// paints ("painted Label2 8E3"), the first paint and the geometry of the
// window. Figures go out through bench_report.h.
#include "application.h"
#include "bench_report.h"
#include "move_meter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QScreen>
#include <QWidget>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t CountingFrequency()
{
    return Clock::period::den / Clock::period::num;
}

std::int64_t CountingRead()
{
    const std::int64_t now = Clock::now().time_since_epoch().count();
    BumpCounter(Bench.moves);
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
        return false;
    }

private:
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

}  // namespace

int main(int argc, char** argv)
{
    static_assert(Clock::is_steady);
    OpenBenchReport(TermHandling::Default);
    SetMeterCounter(MeterCounter{CountingFrequency, CountingRead});
    const int exitCode = RunApplication(argc, argv);
    WriteBenchSnapshot();
    WriteBenchFact("exit %d", exitCode);
    return exitCode;
}
