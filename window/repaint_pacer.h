// Paces repaints of fast-changing controls to the display's refresh rate.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

// Controls call Schedule() whenever they have something new to show; Due()
// then fires once, no sooner than one refresh period after the previous
// Due(), so a stream of thousands of changes per second costs one repaint
// per frame, while the latest change still reaches the screen within a frame.
class RepaintPacer : public QObject
{
    Q_OBJECT

public:
    // window: whose screen gives the refresh rate; it outlives the pacer.
    explicit RepaintPacer(QWidget* window);

    void Schedule();

signals:
    void Due();

private:
    void Fire();
    int PeriodMs() const;

    QWidget* window_;
    QTimer timer_;
    QElapsedTimer sinceDue_;
};
