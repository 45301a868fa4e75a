// The Win32 window's colours on screen under system colour schemes, measured
// on the X server's pixels: the client area in COLOR_BTNFACE, the captions in
// COLOR_WINDOWTEXT, and the instruction line in navy where navy reaches 4.5:1
// against the face, else in navy's hue at the nearest lightness that does
// (form/text_contrast.h). Each row's colours are set in the prefix's registry
// and the Wine session started again (a session keeps the colours it started
// with); the rows with a change while the window is open replace the colours
// inside the probe and send it the message Windows sends (a running program's
// GetSysColor under Wine keeps the old ones).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "form_layout.h"
#include "screen_pixels.h"
#include "text_contrast.h"
#include "wine_probe.h"
#include "wine_session.h"

namespace {

using namespace std::chrono_literals;
using namespace wine_session;
using wine_session::XPointer;

std::string ProbeExe() { return std::getenv("MOUSE_RATE_PROBE_EXE"); }

constexpr form::Rgb Navy{0, 0, 128};

// System colours of a scheme: the button face, and the text on it.
struct Scheme {
    form::Rgb face, text;
};

struct ContrastCase {
    const char* name;
    std::optional<Scheme> registry;  // set in the prefix before the session starts; none: the prefix's own
    std::optional<Scheme> live;      // then, while the window is open, this one
    const char* message;             // with this message ("syscolorchange" or "themechanged")
    bool exactlyNavy;                // the instruction line is painted in navy itself
};

void PrintTo(const ContrastCase& c, std::ostream* out) { *out << c.name; }

std::string RegistryColor(form::Rgb c)
{
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
}

std::string HexColor(form::Rgb c)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

form::Rgb FromReport(unsigned long rgb)
{
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)};
}

form::Rgb FromScreen(Rgb c) { return {c.r, c.g, c.b}; }

// The registry values of Control Panel\Colors a scheme sets.
const std::vector<std::pair<const char*, bool>> SchemeValues{
    {"ButtonFace", true}, {"Window", true}, {"WindowText", false}, {"ButtonText", false}};
// The system colour indices a scheme sets in the probe.
constexpr int ColorWindow = 5, ColorWindowText = 8, ColorButtonFace = 15, ColorButtonText = 18;

class Contrast : public testing::TestWithParam<ContrastCase>
{
protected:
    void SetUp() override
    {
        if (const auto& scheme = GetParam().registry) {
            // The prefix's own colours (its theme's), put back afterwards.
            saved_ = std::string(std::getenv("MOUSE_RATE_WINE_PREFIX")) + "/../colors-" + std::to_string(getpid()) + ".reg";
            ASSERT_EQ(RunWine({"reg", "export", "HKCU\\Control Panel\\Colors", WindowsPath(saved_), "/y"}), 0);
            for (const auto& [value, face] : SchemeValues)
                ASSERT_EQ(RunWine({"reg", "add", "HKCU\\Control Panel\\Colors", "/v", value, "/d",
                                   RegistryColor(face ? scheme->face : scheme->text), "/f"}),
                          0);
            Restart();
        }
    }
    void TearDown() override
    {
        if (!saved_.empty()) {
            EXPECT_EQ(RunWine({"reg", "import", WindowsPath(saved_)}), 0) << "the prefix's colours were not put back";
            std::remove(saved_.c_str());
            Restart();
        }
    }
    static void Restart()
    {
        EndWineSession();
        StartWineSession();
    }
    static std::string WindowsPath(const std::string& path)
    {
        std::string windows = "Z:" + path;
        for (char& c : windows)
            if (c == '/')
                c = '\\';
        return windows;
    }

    std::string saved_;
};

// Share of a rectangle's pixels of exactly `colour`.
long CountIn(Display* display, const Rect& r, form::Rgb colour)
{
    return ScreenPixels(display, r.left, r.top, r.Width(), r.Height()).Count(Rgb{colour.r, colour.g, colour.b});
}

TEST_P(Contrast, InstructionLineReaches4p5To1AndCaptionsTakeTheSystemText)
{
    const ContrastCase& c = GetParam();
    XPointer pointer;
    std::vector<std::string> environment;
    if (c.live) {
        environment.push_back("MOUSE_RATE_PROBE_SYSCOLORS=" + std::to_string(ColorButtonFace) + "=" +
                              HexColor(c.live->face) + "," + std::to_string(ColorWindow) + "=" +
                              HexColor(c.live->face) + "," + std::to_string(ColorWindowText) + "=" +
                              HexColor(c.live->text) + "," + std::to_string(ColorButtonText) + "=" +
                              HexColor(c.live->text));
        environment.push_back("MOUSE_RATE_PROBE_SYSCOLORS_AT=3");
        environment.push_back(std::string("MOUSE_RATE_PROBE_SYSCOLORS_MESSAGE=") + c.message);
    }
    WineProbe probe(ProbeExe(), environment);
    ProbeReport report = StartShown(probe);
    ASSERT_FALSE(report.colors.empty()) << "no colours read";
    const Rect client = report.shown->client;
    const auto onScreen = [&](const std::string& control) {
        const Rect b = report.ControlNamed(control).bounds;
        return Rect{client.left + b.left, client.top + b.top, client.left + b.right, client.top + b.bottom};
    };
    const Rect instruction = onScreen("StaticText1");
    const Rect caption = onScreen("Label3");  // a caption that never changes
    const auto faceOnScreen = [&] {
        return FromScreen(ScreenPixels(pointer.X(), client.left + 2, client.top + 2, 1, 1).At(0, 0));
    };

    // The scheme the program is to paint in, and the colours it read.
    form::Rgb face = FromReport(report.colors.front().face);
    form::Rgb text = FromReport(report.colors.front().windowText);
    if (c.registry) {
        EXPECT_EQ(face, c.registry->face) << "the session did not take the registry's button face";
        EXPECT_EQ(text, c.registry->text) << "the session did not take the registry's window text";
    }
    if (c.live) {
        // The navy of the prefix's scheme first, then the change.
        for (int i = 0; i < 250 && CountIn(pointer.X(), instruction, form::LegibleColor(Navy, face, 4.5)) < 100; ++i)
            Pause(20ms);
        for (int x = 10; x < 20 && !report.sysColorsLine; ++x) {
            report = SyncAt(probe, pointer, OnClient(report, x, 300));
            report = probe.WaitFor([](const ProbeReport& r) { return r.sysColorsLine.has_value(); }, 300ms);
        }
        ASSERT_TRUE(report.sysColorsLine.has_value()) << "the probe did not change the colours";
        report = probe.WaitFor([](const ProbeReport& r) { return r.colors.size() >= 2; });
        ASSERT_GE(report.colors.size(), 2u) << "the form did not read the colours again on " << c.message;
        face = c.live->face;
        text = c.live->text;
        EXPECT_EQ(FromReport(report.colors.back().face), face);
        EXPECT_EQ(FromReport(report.colors.back().windowText), text);
    }
    const form::Rgb expected = form::LegibleColor(Navy, face, form::MinimumTextContrast);
    ASSERT_EQ(FromReport(report.colors.back().own.at("StaticText1")), expected);

    // Painted: the face around, the instruction line in its colour.
    for (int i = 0; i < 250 && !(faceOnScreen() == face && CountIn(pointer.X(), instruction, expected) > 100); ++i)
        Pause(20ms);
    EXPECT_EQ(faceOnScreen(), face) << "the client area is not in the button face";
    const ScreenPixels line(pointer.X(), instruction.left, instruction.top, instruction.Width(), instruction.Height());
    EXPECT_GT(line.Count(Rgb{expected.r, expected.g, expected.b}), 100)
        << "the instruction line is not painted in #" << HexColor(expected);
    // The text's colour itself, not merely its most frequent pixel: the pixel
    // of the line with the most contrast to the face is no more than it.
    double most = 1.0;
    for (int y = 0; y < line.Height(); ++y)
        for (int x = 0; x < line.Width(); ++x)
            most = std::max(most, form::ContrastRatio(FromScreen(line.At(x, y)), face));
    EXPECT_GE(form::ContrastRatio(expected, face), form::MinimumTextContrast);
    EXPECT_NEAR(most, form::ContrastRatio(expected, face), 0.01);
    if (c.exactlyNavy) {
        EXPECT_EQ(expected, Navy);
    } else {
        EXPECT_NE(expected, Navy);
        EXPECT_EQ(form::ToHsl(expected).hue, form::ToHsl(Navy).hue) << "not navy's hue";
    }
    EXPECT_GT(CountIn(pointer.X(), caption, text), 10) << "the caption is not in the window text #" << HexColor(text);
    std::printf("%s: face #%s, text #%s, instruction line #%s at %.2f:1\n", c.name, HexColor(face).c_str(),
                HexColor(text).c_str(), HexColor(expected).c_str(), form::ContrastRatio(expected, face));
    EXPECT_EQ(probe.Close(), 0);
}

constexpr Scheme HighContrastBlack{{0, 0, 0}, {255, 255, 255}};
constexpr Scheme DarkButtonFace{{0x40, 0x40, 0x40}, {255, 255, 255}};
constexpr Scheme White{{255, 255, 255}, {0, 0, 0}};

INSTANTIATE_TEST_SUITE_P(
    Contrast, Contrast,
    testing::Values(ContrastCase{"Default", std::nullopt, std::nullopt, "", true},
                    ContrastCase{"HighContrastBlack", HighContrastBlack, std::nullopt, "", false},
                    ContrastCase{"DarkButtonFace", DarkButtonFace, std::nullopt, "", false},
                    ContrastCase{"White", White, std::nullopt, "", true},
                    ContrastCase{"OpenToHighContrastBlack", std::nullopt, HighContrastBlack, "syscolorchange", false},
                    ContrastCase{"OpenToDarkButtonFaceByTheme", std::nullopt, DarkButtonFace, "themechanged", false},
                    ContrastCase{"OpenHighContrastBlackToWhite", HighContrastBlack, White, "syscolorchange", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
