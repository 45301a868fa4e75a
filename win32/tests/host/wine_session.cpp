// GoogleTest before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "wine_session.h"

#include "form_layout.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

namespace wine_session {

void Pause(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }

XPointer::XPointer()
{
    if (!Ready())
        throw std::runtime_error("no X display with XTest");
    MoveTo({1, 1});
    Sync();
}

void XPointer::Click(xinject::Button button)
{
    Button(button, true);
    Pause(30ms);
    Button(button, false);
}

Point XPointer::Where() const
{
    const auto [x, y] = Pointer::Where();
    return {x, y};
}

void XPointer::Walk(const std::vector<Point>& path, std::chrono::microseconds period)
{
    for (const Point& p : path) {
        MoveTo(p);
        std::this_thread::sleep_for(period);
    }
    Sync();
}

bool HasMoveAt(const ProbeReport& report, Point p, std::size_t after)
{
    return std::any_of(report.moves.begin() + static_cast<long>(std::min(after, report.moves.size())),
                       report.moves.end(), [&](const auto& m) { return m.x == p.x && m.y == p.y; });
}

ProbeReport SyncAt(WineProbe& probe, XPointer& pointer, Point p)
{
    // A window just shown may not be mapped on the X server yet, and a
    // motion before that reaches no window: then the move is made again.
    ProbeReport report;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (pointer.Where() == p)
            pointer.MoveTo({p.x + 1, p.y});
        const std::size_t before = probe.Report().moves.size();
        pointer.MoveTo(p);
        report = probe.WaitFor([&](const ProbeReport& r) { return HasMoveAt(r, p, before); }, 2s);
        if (HasMoveAt(report, p, before))
            return report;
    }
    ADD_FAILURE() << "the move to " << p.x << "," << p.y << " was not handled";
    return report;
}

ProbeReport StartShown(WineProbe& probe)
{
    // The report may be read while the probe writes it: until the controls
    // noted with the window are all in.
    ProbeReport report = probe.WaitFor(
        [](const ProbeReport& r) { return r.shown.has_value() && r.controls.size() == form_layout::Controls.size(); },
        30s);
    if (!report.shown)
        throw std::runtime_error("the window was not shown");
    return report;
}

Point OnClient(const ProbeReport& report, int x, int y)
{
    return {report.shown->client.left + x, report.shown->client.top + y};
}

Point InsideOf(const ProbeReport& report, const std::string& control, int dx)
{
    const Rect b = report.ControlNamed(control).bounds;
    return OnClient(report, b.left + 2 + dx, (b.top + b.bottom) / 2);
}

}  // namespace wine_session
