// Pixels of the X screen, read back from the server, for the checks of what
// the window painted.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// A rectangle of the root window, row by row.
class ScreenPixels
{
public:
    ScreenPixels(Display* display, int x, int y, int width, int height);
    Rgb At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    long Count(const Rgb& colour) const;
    // Pixels that are neither `background` nor close to it: text, lines.
    long CountOtherThan(const Rgb& background) const;
    bool operator==(const ScreenPixels&) const = default;

private:
    int width_, height_;
    std::vector<Rgb> pixels_;
};
