#include "screen_walk.h"

namespace pointer_pacing {

void WalkPosition(const ScreenRect& area, long i, int& x, int& y)
{
    // Row by row: along a row x always changes; a one-pixel-wide area walks down.
    x = area.x + static_cast<int>(i % area.width);
    y = area.y + static_cast<int>((i / area.width) % area.height);
}

bool HoldsTwoPixels(const ScreenRect& area)
{
    return area.width >= 1 && area.height >= 1 &&
           static_cast<long long>(area.width) * area.height >= 2;
}

long FirstStep(const ScreenRect& area, const std::optional<std::pair<int, int>>& last)
{
    int x = 0, y = 0;
    WalkPosition(area, 0, x, y);
    return last == std::pair(x, y) ? 1 : 0;
}

}  // namespace pointer_pacing
