// A pointer that an injector moves one motion at a time, each motion a report
// of its own (kwin's fake input, mutter's remote desktop): the injector says
// how a motion goes out and how to wait until every one has been handled; the
// paced walk and where the last motion went are the same for all.
#pragma once

#include <optional>
#include <utility>

#include "paced_run.h"

namespace pointer_pacing {

class MotionPointer
{
public:
    virtual ~MotionPointer() = default;

    // One motion to (x, y); returns once it has been handled.
    void MoveTo(int x, int y)
    {
        Move(x, y);
        Sync();
    }

    // Sends run.count motions at run.rateHz through the walk of run.area (see
    // PacedWalk), starting where the last motion did not go, so that the first
    // one moves too; returns once all have been handled. Throws
    // std::invalid_argument for a rate that is not positive or an area of
    // fewer than two pixels, std::runtime_error when the connection fails.
    template <class Run>
    RunResult InjectMoves(const Run& run)
    {
        return PacedWalk(run.rateHz, run.count, run.area, last_, [this](int x, int y) { Move(x, y); },
                         [this] { Sync(); });
    }

    // Everything sent so far has been handled.
    virtual void Sync() = 0;

protected:
    // Sends one motion to (x, y) without waiting for it to be handled.
    virtual void SendMotion(int x, int y) = 0;

private:
    void Move(int x, int y)
    {
        SendMotion(x, y);
        last_ = std::pair(x, y);
    }

    std::optional<std::pair<int, int>> last_;  // where the last motion went
};

}  // namespace pointer_pacing
