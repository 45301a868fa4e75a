// qt-floor: the least a Qt Widgets window can do per move: one widget of the
// program's client size, mouse tracking on, high-frequency event compression
// off (as in the program), counting mouseMoveEvent calls and noting the time
// of each. Measured beside the program and the Xlib baseline, it separates
// what Qt's own event path costs per move from what the program adds on top.
// Reports through bench_report.h.
#include "bench_report.h"
#include "form_layout.h"

#include <QApplication>
#include <QPaintEvent>
#include <QWidget>

namespace {

constexpr int FloorLeft = 0;
constexpr int FloorTop = 700;  // below the Xlib baseline, left of the centred program
constexpr int FloorWidth = form_layout::ClientWidth;  // the program's client size
constexpr int FloorHeight = form_layout::ClientHeight;

class CountingWidget : public QWidget
{
public:
    explicit CountingWidget(QWidget* parent = nullptr) : QWidget(parent)
    {
        setWindowTitle(QStringLiteral("qt floor"));
        setFixedSize(FloorWidth, FloorHeight);
        setMouseTracking(true);
    }

protected:
    void mouseMoveEvent(QMouseEvent*) override { RecordHandledMove(MonotonicNs()); }

    void paintEvent(QPaintEvent*) override
    {
        if (painted)
            return;
        painted = true;
        WriteBenchFact("first_paint_ms %.1f", MsSinceLaunch());
        const QPoint origin = mapToGlobal(QPoint(0, 0));
        WriteBenchFact("geometry %d %d %d %d", origin.x(), origin.y(), width(), height());
    }

private:
    bool painted = false;
};

}  // namespace

int main(int argc, char** argv)
{
    OpenBenchReport(TermHandling::SnapshotOnTerm);
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    CountingWidget widget;
    widget.move(FloorLeft, FloorTop);
    widget.show();
    return app.exec();
}
