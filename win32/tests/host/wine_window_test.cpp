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
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "form_cases.h"
#include "form_layout.h"
#include "screen_pixels.h"
#include "wine_probe.h"
#include "wine_session.h"
#include "xclose.h"
#include "x_pointer.h"
#include "xinject.h"

namespace {

using namespace std::chrono_literals;
using namespace wine_session;
using wine_session::XPointer;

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

// The cases number the buttons as X does.
xinject::Button XButton(form_cases::Button button) { return static_cast<xinject::Button>(button); }

std::string LoadAverage()
{
    std::string text;
    std::getline(std::ifstream("/proc/loadavg"), text);
    return text.substr(0, text.find(' ', text.find(' ', text.find(' ') + 1) + 1));
}

class WineEnvironment : public testing::Environment
{
public:
    void SetUp() override { StartWineSession(); }
    void TearDown() override { EndWineSession(); }
};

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

// The user's dpi, as Windows takes it: set, then a new session (Windows asks
// the user to sign out). Wine 9 and later give each monitor the dpi the
// session's desktop started with, so a dpi set while the session runs reaches
// GetDpiForSystem but not the monitors.
class WindowAtDpi : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        if (GetParam() != 96) {
            ASSERT_EQ(SetUserDpi(GetParam()), 0);
            RestartWineSession();
        }
    }
    void TearDown() override
    {
        if (GetParam() != 96) {
            ClearUserDpi();
            RestartWineSession();
        }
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
    std::vector<ProbeReport::Control> label1;
    const auto label1Captions = [&label1](const ProbeReport& r) {
        label1.clear();
        for (const auto& c : r.captions)
            if (c.name == "Label1")
                label1.push_back(c);
        return label1.size() >= 3;
    };
    report = probe.WaitFor(label1Captions);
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


// --- Routing ---------------------------------------------------------------------

// Three distinct points on each component, the bare form first: every move
// is handled by the component under it, once, in order; over the title bar
// nothing runs; the wheel and a key run nothing either.
TEST(Routing, EachComponentRunsTheHandlerOncePerMove)
{
    XPointer pointer;
    WineProbe probe(ProbeExe(), {});
    ProbeReport report = StartShown(probe);
    report = SyncAt(probe, pointer, OnClient(report, 6, 6));

    std::vector<Point> path;
    std::map<Point, std::string> componentAt;
    const auto add = [&](Point p, const std::string& component) {
        path.push_back(p);
        componentAt[p] = component;
    };
    for (const std::string_view placeName : form_cases::RoutingPlaces) {
        const std::string place(placeName);
        for (int k = 0; k < 3; ++k)
            add(place == form_layout::FormName ? OnClient(report, 10 + k, report.shown->client.Height() - 10)
                                               : InsideOf(report, place, k),
                place);
    }
    const std::size_t before = report.moves.size();
    // One move at a time, each handled before the next: Wine merges queued
    // motion when its GUI thread falls behind, and this walk is about where
    // each move goes, not about keeping up (the streams below are).
    for (const Point& p : path)
        report = SyncAt(probe, pointer, p);

    CheckOrderNoneTwice(report.moves, before, path);
    ASSERT_FALSE(report.moves.empty());
    EXPECT_EQ((Point{report.moves.back().x, report.moves.back().y}), path.back()) << "the last move was not handled";
    std::set<std::string> seen;
    for (std::size_t k = before; k < report.moves.size(); ++k) {
        const auto& move = report.moves[k];
        const auto expected = componentAt.find({move.x, move.y});
        if (expected != componentAt.end()) {
            EXPECT_EQ(move.component, expected->second) << "move at " << move.x << "," << move.y;
            seen.insert(move.component);
        }
    }
    EXPECT_EQ(seen.size(), form_cases::RoutingPlaces.size()) << "a component got no move at all";

    // The title bar, then the wheel and a key over the form: no handler runs.
    const ProbeReport::Shown& shown = *report.shown;
    std::vector<Point> titleBar;
    for (int x = 0; x < 40; x += 4)
        titleBar.push_back({shown.client.left + 30 + x, (shown.window.top + shown.client.top) / 2});
    const std::size_t beforeTitle = report.moves.size();
    const std::size_t captionsBefore = report.captions.size();
    pointer.Walk(titleBar, 5ms);
    pointer.Wheel(true);
    pointer.Wheel(false);
    const KeyCode key = XKeysymToKeycode(pointer.X(), XStringToKeysym("a"));
    XTestFakeKeyEvent(pointer.X(), key, True, CurrentTime);
    XTestFakeKeyEvent(pointer.X(), key, False, CurrentTime);
    XSync(pointer.X(), False);
    Pause(500ms);
    report = probe.Report();
    EXPECT_EQ(report.moves.size(), beforeTitle) << "a move over the title bar, the wheel or a key ran the handler";
    EXPECT_EQ(report.captions.size(), captionsBefore);
    EXPECT_EQ(probe.Close(), 0);
}

// Steady streams over the client area: at 125 Hz nearly every move is
// handled; at 1 and 8 kHz Wine merges motion, so order and "none twice".
class Rates : public testing::TestWithParam<int>
{
};

TEST_P(Rates, HandledMovesInOrderNoneTwice)
{
    const int rate = GetParam();
    XPointer pointer;
    WineProbe probe(ProbeExe(), {});
    ProbeReport report = StartShown(probe);
    const Rect client = report.shown->client;
    // At 125 Hz a move is lost only when Wine's GUI thread waits over 8 ms
    // for a core; on a loaded machine one stream may meet such a wait, a
    // program that loses moves of its own fails every stream.
    const int streams = rate <= 125 ? 3 : 1;
    double handled = 0.0;
    for (int attempt = 0; attempt < streams && handled < 0.98; ++attempt) {
        report = SyncAt(probe, pointer, OnClient(report, 3, 3 + attempt));
        xinject::MoveRun run;
        run.rateHz = rate;
        run.count = rate == 125 ? 250 : rate / 2;
        run.area = {client.left + 4, client.top + 4, client.Width() - 8, client.Height() - 8};
        // The walk the injector takes; it starts one step on when the pointer is at its start.
        std::vector<Point> path;
        const long first = pointer.Where() == Point{run.area.x, run.area.y} ? 1 : 0;
        for (long i = 0; i < run.count; ++i) {
            Point p;
            xinject::WalkPosition(run.area, first + i, p.x, p.y);
            path.push_back(p);
        }
        const std::size_t before = report.moves.size();
        pointer.Move(run);
        report = probe.WaitFor([&](const ProbeReport& r) { return HasMoveAt(r, path.back(), before); });
        handled = CheckOrderNoneTwice(report.moves, before, path);
        ASSERT_GT(report.moves.size(), before);
        EXPECT_EQ((Point{report.moves.back().x, report.moves.back().y}), path.back())
            << "the last move was not handled";
        std::printf("%d Hz: handled %.1f%% of %ld moves (load %s)\n", rate, 100.0 * handled, run.count,
                    LoadAverage().c_str());
    }
    if (rate <= 125) {
        EXPECT_GE(handled, 0.98);
    }
    EXPECT_EQ(probe.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Stream, Rates, testing::Values(125, 1000, 8000),
                         [](const auto& info) { return std::to_string(info.param) + "Hz"; });

// --- Capture ---------------------------------------------------------------------

}  // namespace

namespace form_cases {
void PrintTo(const CaptureCase& c, std::ostream* out) { *out << c.name; }
}  // namespace form_cases

namespace {

class Capture : public testing::TestWithParam<form_cases::CaptureCase>
{
};

// Pressed on a component, dragged across the form and out of the window:
// with the left button every move goes to that component until the release;
// with the right or the middle button none outside is handled.
TEST_P(Capture, DragOutsideTheWindow)
{
    const form_cases::CaptureCase& c = GetParam();
    XPointer pointer;
    WineProbe probe(ProbeExe(), {});
    ProbeReport report = StartShown(probe);
    const std::string pressedOn(c.pressedOn);
    const Point start = pressedOn == form_layout::FormName ? OnClient(report, 12, report.shown->client.Height() - 12)
                                             : InsideOf(report, pressedOn);
    report = SyncAt(probe, pointer, start);
    const Rect window = report.shown->window;

    // Leftwards out of the window along the start's row, then further out.
    std::vector<Point> out;
    for (int x = start.x - 3; x > window.left - 60; x -= 3)
        out.push_back({x, start.y});
    std::vector<Point> afterRelease;
    for (int k = 1; k <= 10; ++k)
        afterRelease.push_back({window.left - 60 - 2 * k, start.y + k});

    const std::size_t before = report.moves.size();
    pointer.Button(XButton(c.button), true);
    Pause(50ms);
    pointer.Walk(out, 5ms);
    Pause(100ms);
    pointer.Button(XButton(c.button), false);
    Pause(50ms);
    pointer.Walk(afterRelease, 5ms);
    Pause(500ms);
    report = probe.Report();

    long outside = 0;
    for (std::size_t k = before; k < report.moves.size(); ++k) {
        const auto& move = report.moves[k];
        const bool inWindow = window.Contains(move.x, move.y);
        if (c.captures) {
            // Over the bare form or another control too, until the release.
            EXPECT_EQ(move.component, pressedOn) << "a captured move at " << move.x << "," << move.y;
        }
        if (!inWindow) {
            ++outside;
            EXPECT_TRUE(c.captures) << "move outside at " << move.x << "," << move.y << " without capture";
            EXPECT_EQ(move.component, pressedOn) << "a captured move went elsewhere";
        }
        if (!inWindow || c.captures) {
            EXPECT_FALSE(std::find(afterRelease.begin(), afterRelease.end(), Point{move.x, move.y}) !=
                         afterRelease.end())
                << "a move after the release was handled";
        }
    }
    if (c.captures) {
        EXPECT_GT(outside, 0) << "no move outside the window was handled while the left button was held";
    }
    EXPECT_EQ(probe.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Capture, Capture, testing::ValuesIn(form_cases::CaptureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The error box -----------------------------------------------------------------

// The counter throws once, during a drag with the left button: the box is
// headed by the executable's name, the capture is gone, and after OK the
// next move is handled as usual.
TEST(ErrorBox, ExceptionInTheMoveHandler)
{
    XPointer pointer;
    WineProbe probe(ProbeExe(), {"MOUSE_RATE_PROBE_THROW_AT=3"});
    ProbeReport report = StartShown(probe);
    report = SyncAt(probe, pointer, OnClient(report, 10, 300));  // reading 1
    pointer.Button(xinject::Button::Left, true);
    report = SyncAt(probe, pointer, OnClient(report, 12, 300));  // reading 2
    pointer.MoveTo(OnClient(report, 14, 300));                   // reading 3 throws
    report = probe.WaitFor([](const ProbeReport& r) { return r.box.has_value(); });
    pointer.Button(xinject::Button::Left, false);
    ASSERT_TRUE(report.box.has_value()) << "no error box";
    EXPECT_EQ(report.box->title, "mouse-update-rate");
    EXPECT_EQ(report.box->text, "The counter could not be read.");
    EXPECT_FALSE(report.box->captureHeld) << "the capture was not cancelled";

    const Rect ok = report.box->ok;
    pointer.MoveTo({(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2});
    Pause(100ms);
    pointer.Click(xinject::Button::Left);
    Pause(300ms);
    const std::size_t captionsBefore = probe.Report().captions.size();
    report = SyncAt(probe, pointer, OnClient(report, 20, 300));
    report = SyncAt(probe, pointer, OnClient(report, 22, 300));
    EXPECT_GT(report.captions.size(), captionsBefore) << "the readouts did not change after the box";
    EXPECT_EQ(probe.Close(), 0);
}

// StartMeter fails in OnCreate (a counter without a frequency): the box comes
// first, and the window is still shown once it is closed.
TEST(ErrorBox, ExceptionInOnCreate)
{
    XPointer pointer;
    WineProbe probe(ProbeExe(), {"MOUSE_RATE_PROBE_FREQUENCY=0"});
    ProbeReport report = probe.WaitFor([](const ProbeReport& r) { return r.box.has_value(); }, 30s);
    ASSERT_TRUE(report.box.has_value()) << "no error box";
    EXPECT_FALSE(report.shown.has_value()) << "the window was shown before the box";
    EXPECT_EQ(report.box->title, "mouse-update-rate");
    const Rect ok = report.box->ok;
    pointer.MoveTo({(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2});
    Pause(100ms);
    pointer.Click(xinject::Button::Left);
    report = probe.WaitFor([](const ProbeReport& r) { return r.shown.has_value(); });
    EXPECT_TRUE(report.shown.has_value()) << "the window was not shown after the box";
    // Without a frequency every move fails again and brings the box back:
    // the probe is ended rather than closed.
}

// --- Start-up failures ----------------------------------------------------------------

struct StartupFailureCase {
    const char* name;
    const char* step;     // MOUSE_RATE_PROBE_FAIL
    const char* refused;  // the window class whose creation the system refused, or ""
    const char* text;     // the start of what the box says
    bool shown;           // the window had been shown when start-up failed
};

void PrintTo(const StartupFailureCase& c, std::ostream* out) { *out << c.name; }

class StartupFailure : public testing::TestWithParam<StartupFailureCase>
{
};

// A start-up step fails for real: the error box names it, the program waits
// for OK and then ends with exit code 1 (without it, the message loop would
// wait for ever with no window).
TEST_P(StartupFailure, ErrorBoxThenExitCode1)
{
    const StartupFailureCase& c = GetParam();
    XPointer pointer;
    WineProbe probe(ProbeExe(), {std::string("MOUSE_RATE_PROBE_FAIL=") + c.step});
    ProbeReport report =
        probe.WaitFor([](const ProbeReport& r) { return r.box.has_value() || r.exitCode.has_value(); }, 30s);
    ASSERT_TRUE(report.box.has_value()) << "no error box; exit code "
                                        << (report.exitCode ? std::to_string(*report.exitCode) : "none yet");
    EXPECT_EQ(report.box->title, "mouse-update-rate");
    EXPECT_EQ(report.box->text.rfind(c.text, 0), 0u) << report.box->text;
    EXPECT_EQ(report.refused.value_or(""), c.refused);
    EXPECT_EQ(report.shown.has_value(), c.shown);
    EXPECT_FALSE(report.exitCode.has_value()) << "it ended before the box was answered";
    std::printf("%s: \"%s\"\n", c.name, report.box->text.c_str());

    const Rect ok = report.box->ok;
    pointer.MoveTo({(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2});
    Pause(100ms);
    pointer.Click(xinject::Button::Left);
    EXPECT_EQ(probe.WaitForExit(15s), 1);
    EXPECT_EQ(probe.Report().exitCode, 1);
}

INSTANTIATE_TEST_SUITE_P(
    StartupFailure, StartupFailure,
    testing::Values(StartupFailureCase{"WindowClass", "class", "",
                                       "The window class TForm1 could not be registered", false},
                    StartupFailureCase{"MainWindow", "window", "TForm1", "The main window could not be created", false},
                    StartupFailureCase{"StaticTextWindow", "static", "Static",
                                       "The window of StaticText1 could not be created", false},
                    StartupFailureCase{"ExceptionOnceShown", "show", "", "The window could not be shown.", true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Decimal mark --------------------------------------------------------------------

struct DecimalCase {
    const char* name;
    const char* locale;
    char markAtStart;
    bool changeInProcess;  // after the third move: "," and WM_SETTINGCHANGE
};

void PrintTo(const DecimalCase& c, std::ostream* out) { *out << c.name; }

class DecimalMark : public testing::TestWithParam<DecimalCase>
{
};

TEST_P(DecimalMark, RateReadoutUsesTheLocalesMark)
{
    const DecimalCase& c = GetParam();
    XPointer pointer;
    std::vector<std::string> environment{std::string("LC_ALL=") + c.locale};
    if (c.changeInProcess)
        environment.push_back("MOUSE_RATE_PROBE_DECIMAL_AT=3");
    WineProbe probe(ProbeExe(), environment);
    ProbeReport report = StartShown(probe);
    const auto lastRate = [](const ProbeReport& r) -> const ProbeReport::Control* {
        for (auto c = r.captions.rbegin(); c != r.captions.rend(); ++c)
            if (c->name == "Label2")
                return &*c;
        return nullptr;
    };
    // Moves until the rate readout has a text of the meter's (and, with the
    // change in process, until the change has come, after the third reading:
    // a stray first move of Wine's may be one of them).
    int x = 10;
    for (int i = 0; i < 6; ++i) {
        report = SyncAt(probe, pointer, OnClient(report, x++, 300));
        if (lastRate(report) != nullptr && (!c.changeInProcess || report.settingChangeLine))
            break;
        if (c.changeInProcess)
            report = probe.WaitFor([](const ProbeReport& r) { return r.settingChangeLine.has_value(); }, 300ms);
    }
    const ProbeReport::Control* rate = lastRate(report);
    ASSERT_NE(rate, nullptr) << "the rate readout never changed";
    EXPECT_NE(rate->caption.find(c.markAtStart), std::string::npos) << rate->caption;
    if (!c.changeInProcess) {
        EXPECT_EQ(probe.Close(), 0);
        return;
    }
    ASSERT_TRUE(report.settingChangeLine.has_value());
    Pause(200ms);
    report = probe.Report();
    EXPECT_LT(report.captions.back().line, *report.settingChangeLine) << "a text changed without a move";
    report = SyncAt(probe, pointer, OnClient(report, x, 300));
    report = probe.WaitFor([&](const ProbeReport& r) { return r.captions.back().line > *r.settingChangeLine; });
    rate = lastRate(report);
    ASSERT_GT(rate->line, *report.settingChangeLine);
    EXPECT_NE(rate->caption.find(','), std::string::npos) << rate->caption;
    EXPECT_EQ(probe.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(DecimalMark, DecimalMark,
                         testing::Values(DecimalCase{"German", "de_DE.UTF-8", ',', false},
                                         DecimalCase{"C", "C.UTF-8", '.', false},
                                         DecimalCase{"SettingChange", "C.UTF-8", '.', true},
                                         DecimalCase{"CAgainAfterTheChange", "C.UTF-8", '.', false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The shipped program's window on the screen --------------------------------------

// The shipped .exe: the painted window (navy instruction, both readouts'
// texts), readouts that change under real moves, exit code 0 on close.
TEST(Painting, ShippedWindowOnTheScreen)
{
    XPointer pointer;
    WineProbe program(ShippedExe(), {}, false);
    Window window = None;
    for (int i = 0; i < 1500 && window == None; ++i) {
        window = xclose::FindMappedWindow(pointer.X(), form_layout::Caption);
        Pause(20ms);
    }
    ASSERT_NE(window, None);
    XWindowAttributes attributes{};
    XGetWindowAttributes(pointer.X(), window, &attributes);
    // Wine draws the frame itself: equal borders left, right and bottom, the caption on top.
    const int border = (attributes.width - form_layout::ClientWidth) / 2;
    const Rect client{attributes.x + border, attributes.y + attributes.height - border - form_layout::ClientHeight,
                      attributes.x + border + form_layout::ClientWidth, attributes.y + attributes.height - border};
    const auto area = [&](const form_layout::Control& c, int extraWidth = 0) {
        return ScreenPixels(pointer.X(), client.left + c.left, client.top + c.top, c.width + extraWidth, c.height);
    };
    const Rgb navy{0, 0, 128};
    const auto background = [&] { return ScreenPixels(pointer.X(), client.left + 2, client.top + 2, 1, 1).At(0, 0); };
    const auto painted = [&] {
        return area(form_layout::Controls[form_layout::StaticText1Index]).Count(navy) > 100 &&
               area(form_layout::Controls[form_layout::Label1Index]).CountOtherThan(background()) > 30 &&
               area(form_layout::Controls[form_layout::Label2Index]).CountOtherThan(background()) > 30;
    };
    for (int i = 0; i < 250 && !painted(); ++i)
        Pause(20ms);
    EXPECT_GT(area(form_layout::Controls[form_layout::StaticText1Index]).Count(navy), 100) << "no navy instruction";
    const ScreenPixels label1Before = area(form_layout::Controls[form_layout::Label1Index], 60);
    const ScreenPixels label2Before = area(form_layout::Controls[form_layout::Label2Index], 60);
    EXPECT_GT(label1Before.CountOtherThan(background()), 30) << "Label1 shows no text";
    EXPECT_GT(label2Before.CountOtherThan(background()), 30) << "Label2 shows no text";

    xinject::MoveRun run;
    run.rateHz = 1000;
    run.count = 300;
    run.area = {client.left + 10, client.top + 260, 300, 40};
    pointer.Move(run);
    Pause(500ms);
    EXPECT_FALSE(area(form_layout::Controls[form_layout::Label1Index], 60) == label1Before) << "Label1 did not change";
    EXPECT_FALSE(area(form_layout::Controls[form_layout::Label2Index], 60) == label2Before) << "Label2 did not change";
    EXPECT_EQ(program.Close(), 0);
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new WineEnvironment);
    return RUN_ALL_TESTS();
}
