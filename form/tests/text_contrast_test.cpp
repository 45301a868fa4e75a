// The contrast ratio, QColor's HSL for 8-bit colours, and the shading of a
// text colour that would not be legible on its background: the layout's navy
// on the button faces of the palettes and system colour schemes both windows
// meet, on a mid-grey, and where no shade reaches the ratio.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

#include "text_contrast.h"

namespace {

using form::ContrastRatio;
using form::Hsl;
using form::LegibleColor;
using form::Rgb;

constexpr Rgb Navy{0, 0, 128};
constexpr Rgb Black{0, 0, 0};
constexpr Rgb White{255, 255, 255};

}  // namespace

namespace form {
void PrintTo(const Rgb& c, std::ostream* out)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    *out << text;
}
void PrintTo(const Hsl& c, std::ostream* out)
{
    *out << "hsl(" << c.hue << ", " << c.saturation << ", " << c.lightness << ")";
}
}  // namespace form

namespace {

// Every table's rows carry a name: in failure messages and as CTest's test name.
template <class Case>
    requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}
constexpr auto ByName = [](const auto& info) { return std::string(info.param.name); };

// --- The contrast ratio ---------------------------------------------------------------

struct RatioCase {
    const char* name;
    Rgb a, b;
    double ratio;  // to two decimals
};

class Ratio : public testing::TestWithParam<RatioCase>
{
};

TEST_P(Ratio, ToTwoDecimals)
{
    const RatioCase& c = GetParam();
    EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.005);
}

INSTANTIATE_TEST_SUITE_P(
    Contrast, Ratio,
    testing::Values(RatioCase{"BlackOnWhite", Black, White, 21.0},
                    RatioCase{"WhiteOnBlackTheOtherWayRound", White, Black, 21.0},
                    RatioCase{"AColourOnItself", Navy, Navy, 1.0},
                    // Well-known pairs (#777777 just misses 4.5 on white).
                    RatioCase{"NavyOnWhite", Navy, White, 16.01},
                    RatioCase{"Grey777777OnWhite", {0x77, 0x77, 0x77}, White, 4.48},
                    RatioCase{"PureRedOnWhite", {255, 0, 0}, White, 4.0},
                    // The button faces the windows meet.
                    RatioCase{"NavyOnQtsLightButtonFace", Navy, {0xef, 0xef, 0xef}, 13.92},
                    RatioCase{"NavyOnQt6ctDarker", Navy, {0x42, 0x42, 0x45}, 1.60},
                    RatioCase{"NavyOnWine8sButtonFace", Navy, {0xf5, 0xf5, 0xf5}, 14.68},
                    RatioCase{"NavyOnWindowsClassicButtonFace", Navy, {0xc0, 0xc0, 0xc0}, 8.80},
                    RatioCase{"NavyOnHighContrastBlack", Navy, Black, 1.31}),
    ByName);

// --- HSL as QColor keeps it ---------------------------------------------------------------

// Each row is one way: an 8-bit colour to its HSL, or an HSL to its colour.
enum class Way { ToHsl, FromHsl };

struct HslCase {
    const char* name;
    Way way;
    Rgb rgb;
    Hsl hsl;
};

class Conversion : public testing::TestWithParam<HslCase>
{
};

// Values read from QColor (Qt 6.4): window/tests holds the two conversions
// against QColor over every colour.
TEST_P(Conversion, AsQColor)
{
    const HslCase& c = GetParam();
    if (c.way == Way::ToHsl)
        EXPECT_EQ(form::ToHsl(c.rgb), c.hsl);
    else
        EXPECT_EQ(form::FromHsl(c.hsl), c.rgb);
}

constexpr auto ToHsl = Way::ToHsl;
constexpr auto FromHsl = Way::FromHsl;

INSTANTIATE_TEST_SUITE_P(
    Contrast, Conversion,
    testing::Values(HslCase{"HslOfNavy", ToHsl, Navy, {240, 255, 64}},
                    HslCase{"HslOfBlack", ToHsl, Black, {-1, 0, 0}},
                    HslCase{"HslOfWhite", ToHsl, White, {-1, 0, 255}},
                    HslCase{"HslOfGrey", ToHsl, {0x80, 0x80, 0x80}, {-1, 0, 128}},
                    HslCase{"HslOfPureRed", ToHsl, {255, 0, 0}, {0, 255, 128}},
                    // 0.5 just below in float: QColor's saturation is 127.
                    HslCase{"HslOfDarkBlueGreyRoundsDown", ToHsl, {1, 1, 3}, {240, 127, 2}},
                    // A trace of blue in near-white: QColor's 16-bit saturation wraps round to 0.
                    HslCase{"HslOfNearWhiteSaturationWraps", ToHsl, {254, 254, 255}, {240, 0, 255}},
                    HslCase{"RgbOfNavy", FromHsl, Navy, {240, 255, 64}},
                    HslCase{"RgbOfNavyAtLightness135", FromHsl, {0x0f, 0x0f, 0xff}, {240, 255, 135}},
                    HslCase{"RgbOfGreyHasNoHue", FromHsl, {0x80, 0x80, 0x80}, {-1, 0, 128}},
                    HslCase{"RgbOfLightnessZeroIsBlack", FromHsl, Black, {240, 255, 0}},
                    HslCase{"RgbOfLightnessFullIsWhite", FromHsl, White, {240, 255, 255}},
                    // QColor's own rounding: 127 127 127, not 128 127 127.
                    HslCase{"RgbOfRoundsAsQColor", FromHsl, {127, 127, 127}, {0, 1, 127}}),
    ByName);

// --- LegibleColor ------------------------------------------------------------------------

// What becomes of the colour.
enum class Outcome { Kept, Lighter, Darker, MostContrast };

struct LegibleCase {
    const char* name;
    Rgb color, background;
    double minimum;
    Outcome outcome;
};

class Legible : public testing::TestWithParam<LegibleCase>
{
};

TEST_P(Legible, NearestLightnessThatReachesTheRatio)
{
    const LegibleCase& c = GetParam();
    const Rgb legible = LegibleColor(c.color, c.background, c.minimum);
    SCOPED_TRACE(testing::Message() << testing::PrintToString(legible) << " at "
                                    << ContrastRatio(legible, c.background) << ":1");
    const Hsl own = form::ToHsl(c.color);
    const auto shade = [&](int lightness) { return form::FromHsl({own.hue, own.saturation, lightness}); };
    switch (c.outcome) {
    case Outcome::Kept:
        EXPECT_EQ(legible, c.color);  // exactly, not a near shade
        break;
    case Outcome::Lighter:
    case Outcome::Darker: {
        // The hue and saturation stay; only the lightness moves.
        const Hsl hsl = form::ToHsl(legible);
        EXPECT_EQ(hsl.hue, own.hue);
        EXPECT_EQ(hsl.saturation, own.saturation);
        EXPECT_GE(ContrastRatio(legible, c.background), c.minimum);
        EXPECT_EQ(hsl.lightness > own.lightness, c.outcome == Outcome::Lighter);
        // Just enough: one step back towards the colour's own lightness falls short.
        const int back = c.outcome == Outcome::Lighter ? hsl.lightness - 1 : hsl.lightness + 1;
        EXPECT_LT(ContrastRatio(shade(back), c.background), c.minimum);
        break;
    }
    case Outcome::MostContrast:
        // Black or white, whichever stands out more.
        EXPECT_LT(ContrastRatio(shade(0), c.background), c.minimum);
        EXPECT_LT(ContrastRatio(shade(255), c.background), c.minimum);
        EXPECT_EQ(ContrastRatio(legible, c.background),
                  std::max(ContrastRatio(shade(0), c.background), ContrastRatio(shade(255), c.background)));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Contrast, Legible,
    testing::Values(
        LegibleCase{"NavyOnWhiteKept", Navy, White, 4.5, Outcome::Kept},
        LegibleCase{"NavyOnQtsLightButtonFaceKept", Navy, {0xef, 0xef, 0xef}, 4.5, Outcome::Kept},
        LegibleCase{"NavyOnWine8sButtonFaceKept", Navy, {0xf5, 0xf5, 0xf5}, 4.5, Outcome::Kept},
        LegibleCase{"NavyOnAGreyWhereItJustReachesKept", Navy, {0x8a, 0x8a, 0x8a}, 4.5, Outcome::Kept},
        LegibleCase{"NavyOnQt6ctDarkerLighter", Navy, {0x42, 0x42, 0x45}, 4.5, Outcome::Lighter},
        LegibleCase{"NavyOnAdwaitaDarkLighter", Navy, {0x35, 0x35, 0x35}, 4.5, Outcome::Lighter},
        LegibleCase{"NavyOnHighContrastBlackLighter", Navy, Black, 4.5, Outcome::Lighter},
        LegibleCase{"NavyOnADarkButtonFaceLighter", Navy, {0x40, 0x40, 0x40}, 4.5, Outcome::Lighter},
        LegibleCase{"NavyOnAGreyJustTooDarkForItDarker", Navy, {0x80, 0x80, 0x80}, 4.5, Outcome::Darker},
        LegibleCase{"LargeText3To1NavyOnQt6ctDarkerLighter", Navy, {0x42, 0x42, 0x45}, 3.0, Outcome::Lighter},
        LegibleCase{"SevenTo1OnMidGreyReachedByNoShade", Navy, {0x80, 0x80, 0x80}, 7.0, Outcome::MostContrast},
        LegibleCase{"AGreyTextOnADarkGreyLighter", {0x60, 0x60, 0x60}, {0x30, 0x30, 0x30}, 4.5, Outcome::Lighter},
        LegibleCase{"ALightBlueOnWhiteDarker", {0x80, 0x80, 0xff}, White, 4.5, Outcome::Darker}),
    ByName);

// The shades the Win32 window's instruction line takes on the system colour
// schemes its Wine tests set, exactly (as the rule gave them in QColor's terms).
struct ShadeCase {
    const char* name;
    Rgb background, shade;
};

class NavyShade : public testing::TestWithParam<ShadeCase>
{
};

TEST_P(NavyShade, OnTheButtonFace)
{
    const ShadeCase& c = GetParam();
    EXPECT_EQ(LegibleColor(Navy, c.background, form::MinimumTextContrast), c.shade);
}

INSTANTIATE_TEST_SUITE_P(Contrast, NavyShade,
                         testing::Values(ShadeCase{"Wine8sDefault", {0xf5, 0xf5, 0xf5}, Navy},
                                         ShadeCase{"HighContrastBlack", Black, {0x5f, 0x5f, 0xff}},
                                         ShadeCase{"DarkButtonFace", {0x40, 0x40, 0x40}, {0xa3, 0xa3, 0xff}},
                                         ShadeCase{"White", White, Navy}),
                         ByName);

}  // namespace
