// The last few captions of one control as they were drawn, in device pixels,
// to be copied onto the window when they show again. Drawing a text blends
// each glyph onto the background anew (two readouts were a third of a
// repaint); a readout's texts recur, and a copy costs a fraction of that.
// Bounded: a new text takes the oldest picture's place, and its pixels when
// they are the same size; a new look forgets all.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

#include <array>
#include <cstddef>

class CaptionPictures
{
public:
    static constexpr std::size_t Capacity = 8;

    // What every picture is drawn with.
    struct Look {
        QFont font;
        QColor pen;
        QColor background;
        qreal ratio = 0;  // device pixels per logical pixel
        bool operator==(const Look&) const = default;
    };

    // The picture of `text` on a control of `size`, drawn in `look`, or null.
    const QImage* Find(const QString& text, QSize size, const Look& look) const;
    // Pixels for the picture of `text` on a control of `size` in `look`,
    // `pixels` large, transparent, for the caller to draw.
    QImage& Place(const QString& text, QSize size, const Look& look, QSize pixels);

private:
    struct Entry {
        QString text;  // shares the shown caption's characters
        QSize size;
        QImage image;
    };
    Look look_;
    std::array<Entry, Capacity> entries_{};
    std::size_t count_ = 0;  // entries in use
    std::size_t next_ = 0;   // the entry the next text takes
};
