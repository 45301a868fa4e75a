/*
 * Keeps drawn captions in a ring whose entries all share one look. Find searches the entries in
 * use, and Place hands out the next one, overwriting the oldest once the ring is full.
 */
#include "caption_pictures.h"

#include <algorithm>

const QImage* CaptionPictures::Find(const QString& text, QSize size, const Look& look) const
{
    if (!(look == look_))
        return nullptr;
    for (std::size_t i = 0; i < count_; ++i) {
        const Entry& entry = entries_[i];
        if (entry.size == size && entry.text == text)
            return &entry.image;
    }
    return nullptr;
}

QImage& CaptionPictures::Place(const QString& text, QSize size, const Look& look, QSize pixels)
{
    if (!(look == look_)) {
        look_ = look;
        count_ = 0;
        next_ = 0;
    }
    Entry& entry = entries_[next_];
    entry.text = text;
    entry.size = size;
    if (entry.image.size() != pixels)
        entry.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    entry.image.setDevicePixelRatio(1.0);
    entry.image.fill(Qt::transparent);
    next_ = (next_ + 1) % Capacity;
    // After the eighth text next_ wraps to 0 and the count becomes 8; later, with next_ at 3, the
    // maximum keeps it there.
    count_ = std::max(count_, next_ == 0 ? Capacity : next_);
    return entry.image;
}
