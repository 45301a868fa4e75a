#include "repaint_pacer.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Used when the screen reports no refresh rate.
constexpr double FallbackRefreshHz = 60.0;

}  // namespace

RepaintPacer::RepaintPacer(QWidget* window)
    : window_(window)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &RepaintPacer::Fire);
}

void RepaintPacer::Schedule()
{
    if (timer_.isActive())
        return;
    // After a quiet spell the change goes out on the next turn of the event
    // loop; within a frame of the last repaint it waits for the frame to end.
    const qint64 sinceLast = sinceDue_.isValid() ? sinceDue_.elapsed() : PeriodMs();
    timer_.start(static_cast<int>(std::max<qint64>(0, PeriodMs() - sinceLast)));
}

void RepaintPacer::Fire()
{
    sinceDue_.start();
    emit Due();
}

int RepaintPacer::PeriodMs() const
{
    const QScreen* screen = window_->screen();
    const double hz = screen != nullptr && screen->refreshRate() > 1.0 ? screen->refreshRate()
                                                                        : FallbackRefreshHz;
    // Rounded up, so that two repaints are never less than a frame apart.
    return static_cast<int>(std::ceil(1000.0 / hz));
}
