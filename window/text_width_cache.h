// The widths of the last few texts measured in one font. A readout's texts
// recur (a steady rate shows a handful of them), and measuring one shapes
// it anew: at 1 kHz that was a tenth of a repaint. Kept in place, with no
// allocation; whoever changes the font clears it.
#pragma once

#include "form_layout.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

class TextWidthCache
{
public:
    static constexpr std::size_t Capacity = 8;
    static constexpr std::size_t MaxLength = form_layout::MaxCaptionLength;

    std::optional<int> Find(std::string_view text) const;
    // A known text takes the new width; a new one replaces the oldest entry
    // when full; a text longer than MaxLength is not kept.
    void Add(std::string_view text, int width);
    void Clear() { count_ = 0; next_ = 0; }

private:
    struct Entry {
        std::array<char, MaxLength> text;
        std::size_t length;
        int width;
    };
    std::array<Entry, Capacity> entries_{};
    std::size_t count_ = 0;  // entries in use
    std::size_t next_ = 0;   // the entry the next text takes
};
