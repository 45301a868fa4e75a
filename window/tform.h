// A form: a fixed-size tool window whose client area and controls report
// mouse moves, with the capture rules of the left button and a wheel event.
#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <QWidget>

#include "repaint_pacer.h"
#include "tshiftstate.h"

class TForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString FontName READ FontName WRITE setFontName)
    Q_PROPERTY(int FontHeight READ FontHeight WRITE setFontHeight)
    Q_PROPERTY(QColor FontColor READ FontColor WRITE setFontColor)

public:
    explicit TForm(QWidget* parent = nullptr);

    QString FontName() const;
    void setFontName(const QString& name);
    int FontHeight() const;
    void setFontHeight(int height);
    QColor FontColor() const;
    void setFontColor(const QColor& color);

    // Paces the repaints of the form's controls.
    RepaintPacer& Pacer() { return pacer_; }

    // Whether a move that Qt delivered to `receiver`, the form or one of its
    // controls, is one to report. Qt, like X, keeps sending moves to the
    // pressed widget while any button is held, even outside the window; here
    // only the left button captures, so with only the right or middle button
    // held a move outside the client area is dropped. While a motion source
    // brings the moves with no button held, Qt's own are dropped, except on a
    // window of the form that the source does not watch (yet).
    bool Reports(const QWidget& receiver, const QMouseEvent& event);

    // The native window of the form on which a motion source takes the moves
    // with no button held and hands them to HoverMove; 0 while Qt brings them.
    bool HasMotionSource() const { return motionSourceWindow_ != 0; }
    void SetMotionSourceWindow(WId window) { motionSourceWindow_ = window; }
    // A move with no button held at `position` in the client area, from a
    // motion source: runs the OnMouseMove of the control under it, or the
    // form's own, as a move from Qt would. Dropped while the form is disabled
    // or a modal window other than this one blocks input, as Qt drops it.
    void HoverMove(QPoint position, Qt::KeyboardModifiers modifiers);

    void BeginCapture() { capturing_ = true; }
    void EndCapture() { capturing_ = false; }
    // Cancels a capture in progress, e.g. when an error box takes over.
    void CancelCapture();
    // After the box that cancelled a capture has closed, with the left button
    // still held: Qt gave the press up when the box opened and would bring
    // the moves of the drag to no widget. The form takes them again and
    // reports those inside its client area (the capture stays cancelled)
    // until the button is released.
    void ResumeCancelledPress();
    bool Capturing() const { return capturing_; }

    // The layout is made for 96 dpi; on a screen of another logical dpi the
    // positions, the client size and the fonts are scaled in proportion
    // (Qt's own device-pixel scaling, where it applies, reports 96 here).
    void ScaleToScreen();
    void ScaleBy(qreal factor);

    // Runs OnCreate; exceptions pass to the caller.
    void DoCreate();
    // Shows the form with its frame centred on the desktop that all screens
    // span together.
    void ShowDesktopCentred();

signals:
    void OnCreate(QObject* Sender);
    void OnMouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
    void OnMouseWheel(QObject* Sender, TShiftState Shift, int WheelDelta, QPoint MousePos,
                      bool& Handled);
    // Qt brought a move with no button held on a window of the form that the
    // motion source does not watch: Qt has made that window anew.
    void HoverMoveOnUnwatchedWindow();

protected:
    void moveEvent(QMoveEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void CentreFrameOnDesktop();

    RepaintPacer pacer_;
    bool capturing_ = false;
    bool awaitingFrame_ = false;  // shown centred, the window manager's frame not yet known
    bool cancelledPress_ = false;  // a capture was cancelled; its button may still be down
    WId motionSourceWindow_ = 0;
};
