// What the form's controls share: a caption that sizes the control to its
// text (AutoSize), opaque painting in the form's colour, and one OnMouseMove
// per mouse move that reaches the control.
#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <string_view>

#include "caption_pictures.h"
#include "text_width_cache.h"
#include "tshiftstate.h"

class QPainter;
class TForm;

class TControl : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(QString FontName READ FontName WRITE setFontName)
    Q_PROPERTY(int FontHeight READ FontHeight WRITE setFontHeight)
    Q_PROPERTY(QColor FontColor READ FontColor WRITE setFontColor)

public:
    // Captions are short 8-bit texts; a longer one is cut to this length.
    static constexpr std::size_t MaxCaptionLength = form_layout::MaxCaptionLength;

    QString Caption() const;
    std::string_view CaptionText() const { return {caption_, length_}; }
    // From the stored layout: Latin-1 text.
    void setCaption(const QString& caption);
    // The hot path: stores the text and schedules a paced repaint; the same
    // text as the current one changes nothing. Never allocates or paints.
    void setCaption(std::string_view caption);

    // A move with no button held at `position` in the control, handed on by
    // its form from a motion source: runs OnMouseMove, as a move from Qt does.
    void HoverMove(QPoint position, Qt::KeyboardModifiers modifiers);

    QString FontName() const;
    void setFontName(const QString& name);
    int FontHeight() const;
    void setFontHeight(int height);
    QColor FontColor() const;
    void setFontColor(const QColor& color);

signals:
    void OnMouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
    // An assistive technology has just been given `name` as the control's
    // name: it reads names when it handles an event, maybe a reading later
    // than the one announced.
    void AccessibleNameRead(const QString& name);

protected:
    // padding: pixels added to the text's width and height by AutoSize.
    TControl(QWidget* parent, int padding);

    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ShowPending();
    void AutoSize();  // takes the size of the shown text; left and top stay
    void Draw(QPainter& painter, const QBrush& background) const;

    TForm* form_;  // null for a control outside a form
    int padding_;
    char caption_[MaxCaptionLength];
    std::size_t length_ = 0;
    bool pending_ = false;  // caption_ differs from what was last sized and painted
    QString shown_;         // the caption as last sized and painted
    // The pen of the last paint and the colours it was found for, so that a
    // repaint in the same colour group of the same palette takes it as it is.
    QColor penText_, penBackground_, pen_;
    TextWidthCache widths_;  // of recent captions, in the current font
    CaptionPictures pictures_;  // of recent captions, as painted
};
