// What every injector's run shares: the check before its first motion, its
// result, and the paced walk over an injector's own motion and sync; and the
// run of the injectors that send one motion per report.
#pragma once

#include <optional>
#include <utility>

#include "deadline_clock.h"
#include "screen_walk.h"

namespace pointer_pacing {

// A run of one motion per report; an injector with options of its own
// extends it.
struct PacedRun {
    double rateHz = 1000.0;  // motions per second
    long count = 0;          // motions to send
    ScreenRect area;         // every motion lands inside it
};

struct RunResult {
    long motions = 0;
    long frames = 0;       // reports closed; one per motion unless a report holds several
    double seconds = 0.0;  // from the first motion to the last
};

// Throws std::invalid_argument for a rate that is not a positive finite
// number of `unit` per second, or an area of fewer than two pixels.
void CheckRun(double rateHz, const ScreenRect& area, const char* unit = "motions");

// Checks the run, sends `count` motions at `rateHz` through the walk of
// `area`, starting where the pointer is not (it is at `last`, when known),
// then calls `sync()` so that every motion has been handled before it returns.
template <class Motion, class Sync>
RunResult PacedWalk(double rateHz, long count, const ScreenRect& area,
                    const std::optional<std::pair<int, int>>& last, Motion&& motion, Sync&& sync)
{
    CheckRun(rateHz, area);
    const double seconds = WalkAtRate(rateHz, count, area, FirstStep(area, last), motion);
    sync();
    return {count, count, seconds};
}

}  // namespace pointer_pacing
