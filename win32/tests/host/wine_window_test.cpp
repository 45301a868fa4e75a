// The Win32 window under Wine on a private Xvfb, driven by real X input
// (XTest, tools/xinject) and watched through the probe's report and the
// screen's pixels. Wine's X11 driver merges queued motion when its GUI thread
// falls behind, so fast streams are checked for order and "no move twice",
// not for completeness.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "form_layout.h"
#include "screen_pixels.h"
#include "wine_probe.h"
#include "xclose.h"
#include "xinject.h"

namespace {

using namespace std::chrono_literals;

constexpr unsigned long WsCaption = 0x00C00000, WsSysMenu = 0x00080000, WsThickFrame = 0x00040000,
                        WsMinimizeBox = 0x00020000, WsMaximizeBox = 0x00010000, WsHScroll = 0x00100000,
                        WsVScroll = 0x00200000, WsExToolWindow = 0x00000080;

std::string ProbeExe() { return std::getenv("MOUSE_RATE_PROBE_EXE"); }
std::string ShippedExe() { return std::getenv("MOUSE_RATE_SHIPPED_EXE"); }

int Scaled(int pixelsAt96, int dpi)
{
    // As MulDiv rounds, for the non-negative values of the layout.
    return (pixelsAt96 * dpi + 48) / 96;
}

void Pause(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }

struct Point {
    int x = 0, y = 0;
    bool operator<(const Point& o) const { return std::pair(x, y) < std::pair(o.x, o.y); }
    bool operator==(const Point&) const = default;
};

class WineEnvironment : public testing::Environment
{
public:
    void SetUp() override { StartWineSession(); }
    void TearDown() override { EndWineSession(); }
};

// The X pointer, moved and pressed through XTest as a mouse would.
class XPointer
{
public:
    XPointer() : display_(XOpenDisplay(nullptr))
    {
        if (display_ == nullptr || !xinject::HasXTest(display_))
            throw std::runtime_error("no X display with XTest");
    }
    ~XPointer() { XCloseDisplay(display_); }
    XPointer(const XPointer&) = delete;
    XPointer& operator=(const XPointer&) = delete;

    Display* X() const { return display_; }
    void MoveTo(Point p) { xinject::MoveTo(display_, p.x, p.y); }
    void Button(xinject::Button button, bool pressed) { xinject::SetButton(display_, button, pressed); }
    void Click(xinject::Button button)
    {
        Button(button, true);
        Pause(30ms);
        Button(button, false);
    }
    Point Where() const
    {
        Window root = 0, child = 0;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &wx, &wy, &mask);
        return {x, y};
    }
    // Moves through `path`, one motion every `period`.
    void Walk(const std::vector<Point>& path, std::chrono::microseconds period)
    {
        for (const Point& p : path) {
            MoveTo(p);
            std::this_thread::sleep_for(period);
        }
        XSync(display_, False);
    }

private:
    Display* display_;
};

bool HasMoveAt(const ProbeReport& report, Point p, std::size_t after = 0)
{
    return std::any_of(report.moves.begin() + static_cast<long>(std::min(after, report.moves.size())),
                       report.moves.end(), [&](const auto& m) { return m.x == p.x && m.y == p.y; });
}

// Moves the pointer to `p` and waits until the program has handled that move,
// so that what comes next starts from a known point. Returns the report.
ProbeReport SyncAt(WineProbe& probe, XPointer& pointer, Point p)
{
    if (pointer.Where() == p)
        pointer.MoveTo({p.x + 1, p.y});
    const std::size_t before = probe.Report().moves.size();
    pointer.MoveTo(p);
    ProbeReport report = probe.WaitFor([&](const ProbeReport& r) { return HasMoveAt(r, p, before); }, 10s);
    if (!HasMoveAt(report, p, before))
        ADD_FAILURE() << "the move to " << p.x << "," << p.y << " was not handled";
    return report;
}

// A probe whose window has been shown.
ProbeReport StartShown(WineProbe& probe)
{
    ProbeReport report = probe.WaitFor([](const ProbeReport& r) { return r.shown.has_value(); }, 30s);
    if (!report.shown)
        throw std::runtime_error("the window was not shown");
    return report;
}

// Screen points of the form's client area.
Point OnClient(const ProbeReport& report, int x, int y)
{
    return {report.shown->client.left + x, report.shown->client.top + y};
}
Point CentreOf(const ProbeReport& report, const std::string& control, int dx = 0)
{
    const Rect b = report.ControlNamed(control).bounds;
    return OnClient(report, (b.left + b.right) / 2 + dx, (b.top + b.bottom) / 2);
}

// The moves handled after the first `skip`, checked against the positions
// injected in order: each handled move lies at an injected position, later
// than the previous one's, none twice. Returns the handled share.
double CheckOrderNoneTwice(const std::vector<ProbeReport::Move>& handled, std::size_t skip,
                           const std::vector<Point>& injected)
{
    std::map<Point, long> indexOf;
    for (std::size_t i = 0; i < injected.size(); ++i)
        indexOf.emplace(injected[i], static_cast<long>(i));
    long previous = -1;
    long count = 0;
    for (std::size_t k = skip; k < handled.size(); ++k) {
        const auto found = indexOf.find({handled[k].x, handled[k].y});
        if (found == indexOf.end()) {
            ADD_FAILURE() << "move " << handled[k].n << " at " << handled[k].x << "," << handled[k].y
                          << " is at no injected position";
            continue;
        }
        EXPECT_GT(found->second, previous) << "move " << handled[k].n << " out of order or twice";
        previous = found->second;
        ++count;
    }
    return injected.empty() ? 0.0 : static_cast<double>(count) / static_cast<double>(injected.size());
}

// --- The window: geometry, styles, caption, centring, controls -------------------

class WindowAtDpi : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        if (GetParam() != 96) {
            ASSERT_EQ(RunWine({"reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                               "/d", std::to_string(GetParam()), "/f"}),
                      0);
        }
    }
    void TearDown() override
    {
        if (GetParam() != 96)
            RunWine({"reg", "delete", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/f"});
    }
};

TEST_P(WindowAtDpi, ToolWindowOfTheLayoutCentredOnTheDesktop)
{
    const int dpi = GetParam();
    WineProbe probe(ProbeExe(), {});
    const ProbeReport report = StartShown(probe);
    const ProbeReport::Shown& shown = *report.shown;
    EXPECT_EQ(shown.dpi, dpi);
    EXPECT_EQ(shown.client.Width(), Scaled(form_layout::ClientWidth, dpi));
    EXPECT_EQ(shown.client.Height(), Scaled(form_layout::ClientHeight, dpi));
    EXPECT_EQ(shown.caption, form_layout::Caption);
    EXPECT_TRUE(shown.exStyle & WsExToolWindow);
    EXPECT_EQ(shown.style & (WsCaption | WsSysMenu), WsCaption | WsSysMenu);
    EXPECT_EQ(shown.style & (WsThickFrame | WsMinimizeBox | WsMaximizeBox | WsHScroll | WsVScroll), 0u)
        << "resizable, minimise or maximise box, or scroll bars";
    EXPECT_TRUE(shown.icon) << "MAINICON";
    const Rect& v = shown.virtualScreen;
    EXPECT_NEAR(shown.window.left - v.left, v.right - shown.window.right, 1);
    EXPECT_NEAR(shown.window.top - v.top, v.bottom - shown.window.bottom, 1);

    for (const form_layout::Control& layout : form_layout::Controls) {
        SCOPED_TRACE(std::string(layout.name));
        const ProbeReport::Control& control = report.ControlNamed(std::string(layout.name));
        EXPECT_EQ(control.caption, layout.caption);
        EXPECT_EQ(control.bounds.left, Scaled(layout.left, dpi));
        EXPECT_EQ(control.bounds.top, Scaled(layout.top, dpi));
        // AutoSize with Wine's stand-in for MS Sans Serif: near the stored size, scaled.
        EXPECT_NEAR(control.bounds.Width(), Scaled(layout.width, dpi), Scaled(layout.width, dpi) / 5 + 2);
        EXPECT_NEAR(control.bounds.Height(), Scaled(layout.height, dpi), Scaled(layout.height, dpi) / 5 + 2);
    }
    EXPECT_EQ(probe.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Window, WindowAtDpi, testing::Values(96, 144),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

// A readout's caption growing past the right edge and shrinking again: the
// label follows its text from a fixed left edge and leaves no trace.
TEST(WindowAutoSize, LongThenShortCaptionLeavesNoTrace)
{
    XPointer pointer;
    // A 1 kHz counter: the third move comes 9E18 ticks after the second.
    WineProbe probe(ProbeExe(), {"MOUSE_RATE_PROBE_FREQUENCY=1000", "MOUSE_RATE_PROBE_STEPS=8,8,9000000000000000000,8"});
    ProbeReport report = StartShown(probe);
    const Rect client = report.shown->client;
    for (int i = 0; i < 4; ++i)
        report = SyncAt(probe, pointer, OnClient(report, 10 + i, 300));
    report = probe.WaitFor([](const ProbeReport& r) { return r.captions.size() >= 6; });
    std::vector<ProbeReport::Control> label1;
    for (const auto& c : report.captions)
        if (c.name == "Label1")
            label1.push_back(c);
    ASSERT_EQ(label1.size(), 3u);
    EXPECT_EQ(label1[0].caption, "8");
    EXPECT_EQ(label1[1].caption, "9000000000000000000");
    EXPECT_EQ(label1[2].caption, "8");
    for (const auto& c : label1)
        EXPECT_EQ(c.bounds.left, form_layout::Controls[form_layout::Label1Index].left);
    EXPECT_GT(label1[1].bounds.right, client.Width()) << "the long text runs past the right edge";
    EXPECT_EQ(label1[2].bounds, label1[0].bounds);

    // The vacated band, from the short text's right edge to the client's, is background.
    Pause(300ms);
    const Rect shortText = label1[2].bounds;
    const ScreenPixels background(pointer.X(), client.left + 2, client.top + 2, 1, 1);
    // Up to Label2, which stands in the long text's way and paints over it.
    const Rect label2 = report.ControlNamed("Label2").bounds;
    const ScreenPixels band(pointer.X(), client.left + shortText.right, client.top + shortText.top,
                            label2.left - shortText.right, shortText.Height());
    EXPECT_EQ(band.Count(background.At(0, 0)), static_cast<long>(band.Width()) * band.Height())
        << "something of the long text is left";
    const ScreenPixels text(pointer.X(), client.left + shortText.left, client.top + shortText.top,
                            shortText.Width(), shortText.Height());
    EXPECT_GT(text.CountOtherThan(background.At(0, 0)), 10) << "the short text is not painted";
    EXPECT_EQ(probe.Close(), 0);
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new WineEnvironment);
    return RUN_ALL_TESTS();
}
