/*
 * Looks texts up by a linear scan and writes new ones round the array as a ring, so neither a hit
 * nor a refreshed width delays an entry's replacement.
 */
#include "text_width_cache.h"

#include <algorithm>

std::optional<int> TextWidthCache::Find(std::string_view text) const
{
    for (std::size_t i = 0; i < count_; ++i) {
        const Entry& entry = entries_[i];
        if (std::string_view(entry.text.data(), entry.length) == text)
            return entry.width;
    }
    return std::nullopt;
}

void TextWidthCache::Add(std::string_view text, int width)
{
    if (text.size() > MaxLength)
        return;
    for (std::size_t i = 0; i < count_; ++i) {
        Entry& known = entries_[i];
        if (std::string_view(known.text.data(), known.length) == text) {
            known.width = width;
            return;
        }
    }
    Entry& entry = entries_[next_];
    std::copy(text.begin(), text.end(), entry.text.begin());
    entry.length = text.size();
    entry.width = width;
    next_ = (next_ + 1) % Capacity;
    // The eighth new text wraps next_ to 0 and count_ becomes 8; the ninth makes next_ 1, and max
    // keeps 8.
    count_ = std::max(count_, next_ == 0 ? Capacity : next_);
}
