/*
 * Copies a rectangle of the root window into a row-by-row vector once, so the counts work on that
 * snapshot without the display.
 */
#include "screen_pixels.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <stdexcept>

ScreenPixels::ScreenPixels(Display* display, int x, int y, int width, int height)
    : width_(width), height_(height)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        throw std::runtime_error("XGetImage failed");
    pixels_.reserve(static_cast<std::size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            // Assumes a visual with red in bits 16 to 23, green in 8 to 15 and blue lowest:
            // 0x000080 becomes {0, 0, 128}.
            pixels_.push_back({static_cast<std::uint8_t>((pixel >> 16) & 0xFF),
                               static_cast<std::uint8_t>((pixel >> 8) & 0xFF),
                               static_cast<std::uint8_t>(pixel & 0xFF)});
        }
    XDestroyImage(image);
}

long ScreenPixels::Count(const Rgb& colour) const
{
    return std::count(pixels_.begin(), pixels_.end(), colour);
}

long ScreenPixels::CountOtherThan(const Rgb& background) const
{
    return std::count_if(pixels_.begin(), pixels_.end(), [&](const Rgb& p) {
        // The channel differences are summed: against black, {16, 16, 16} gives 48 and still
        // passes as background, while {16, 16, 17} gives 49 and counts.
        const int distance = std::abs(p.r - background.r) + std::abs(p.g - background.g) + std::abs(p.b - background.b);
        return distance > 48;
    });
}
