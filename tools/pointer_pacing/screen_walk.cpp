#include "screen_walk.h"

namespace pointer_pacing {

void WalkPosition(const ScreenRect& area, long i, int& x, int& y)
{
    // Row by row: along a row x always changes; a one-pixel-wide area walks down.
    x = area.x + static_cast<int>(i % area.width);
    y = area.y + static_cast<int>((i / area.width) % area.height);
}

}  // namespace pointer_pacing
