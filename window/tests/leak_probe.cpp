// A deliberate leak in our own code, made where our handlers run: inside a
// mouse move that Qt delivers through the application object. Run in the
// sanitizer build with the window tests' suppressions, LeakSanitizer must
// still report it (the test checks its output for LeakFromOurCode), while
// Qt's own leaks on the same path stay suppressed.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <cstdio>

namespace {

char* volatile lastLeak = nullptr;

[[gnu::noinline]] void LeakFromOurCode()
{
    lastLeak = new char[64];
    lastLeak = nullptr;  // the only pointer to the block is gone
}

class LeakingWidget : public QWidget
{
public:
    int moves = 0;

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        LeakFromOurCode();
        ++moves;
        event->accept();
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    LeakingWidget widget;
    widget.setMouseTracking(true);
    widget.resize(100, 100);
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget))
        return 2;
    // Several blocks: a stale copy of the last pointer on the stack could
    // keep one of them reachable.
    for (int i = 1; i <= 8; ++i)
        QTest::mouseMove(&widget, QPoint(10 + i, 10 + 2 * i));
    QCoreApplication::processEvents();
    std::printf("moves handled: %d\n", widget.moves);
    return widget.moves > 0 ? 0 : 1;
}
