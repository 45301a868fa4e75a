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

    // Whether a move that Qt delivered to the form or one of its controls is
    // one to report. Qt, like X, keeps sending moves to the pressed widget
    // while any button is held, even outside the window; here only the left
    // button captures, so with only the right or middle button held a move
    // outside the client area is dropped. With hover moves coming straight
    // from the display server, Qt's moves without a button are not reported.
    bool Reports(const QMouseEvent& event) const;

    // Whether the moves with no button held come from a motion source, which
    // hands them to HoverMove, rather than from Qt.
    bool DirectHover() const { return directHover_; }
    void SetDirectHover(bool direct) { directHover_ = direct; }
    // A move with no button held at `position` in the client area, from a
    // motion source: runs the OnMouseMove of the control under it, or the
    // form's own, as a move from Qt would. Dropped while a modal window other
    // than this one blocks input, as Qt drops it.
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
    // Shows the form centred on the desktop that all screens span together.
    void ShowDesktopCentred();

signals:
    void OnCreate(QObject* Sender);
    void OnMouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
    void OnMouseWheel(QObject* Sender, TShiftState Shift, int WheelDelta, QPoint MousePos,
                      bool& Handled);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    RepaintPacer pacer_;
    bool capturing_ = false;
    bool cancelledPress_ = false;  // a capture was cancelled; its button may still be down
    bool directHover_ = false;
};
