/*
 * Refuses a run that cannot be paced or walked, by throwing before any motion.
 */
#include "paced_run.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace pointer_pacing {

void CheckRun(double rateHz, const ScreenRect& area, const char* unit)
{
    // NaN fails every comparison, so the negated form catches it where `rateHz <= 0.0` would not.
    if (!(rateHz > 0.0) || !std::isfinite(rateHz))
        throw std::invalid_argument(std::string("the rate must be a positive number of ") + unit +
                                    " per second");
    if (!HoldsTwoPixels(area))
        throw std::invalid_argument("the area must hold at least two pixels");
}

}  // namespace pointer_pacing
