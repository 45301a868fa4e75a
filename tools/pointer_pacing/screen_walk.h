// The positions an injector moves the pointer through. Neither the X server
// nor a compositor reports a motion to where the pointer already is, so
// consecutive positions must differ for every motion to count.
#pragma once

#include <optional>
#include <utility>

namespace pointer_pacing {

// A rectangle of the screen in pixels: root-window pixels on X, logical
// pixels of the output layout on Wayland.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The i-th position of the walk through `area`: consecutive positions always
// differ, and all lie inside `area`. Needs an area of at least two pixels.
void WalkPosition(const ScreenRect& area, long i, int& x, int& y);

// Whether `area` is large enough for the walk.
bool HoldsTwoPixels(const ScreenRect& area);

// The step a walk through `area` starts at so that its first position is not
// `last`, where the pointer already is: 0, or 1 when position 0 is `last`.
long FirstStep(const ScreenRect& area, const std::optional<std::pair<int, int>>& last);

}  // namespace pointer_pacing
