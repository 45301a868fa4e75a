// The main window's stored layout: the form's settings and its eight controls
// in their order of creation, in pixels at 96 dpi, with the part each control
// plays. Plain data, no toolkit or platform headers: the Win32 window is made
// from it, the Qt window's tform1.ui is held against it, and the tests and the
// benchmarks' baselines take the window's size, title and places from it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace form_layout {

struct Font {
    std::string_view name;
    int height;              // negative: character height in pixels at 96 dpi
    std::uint32_t colorRgb;  // 0xRRGGBB; window text unless a control sets its own
    bool systemTextColor;    // the system colour of window text, not colorRgb
};

enum class Kind { Label, StaticText };

// What a control shows the user.
enum class Role {
    IntervalReadout,  // milliseconds since the previous move
    RateReadout,      // the averaged moves per second
    Heading,          // a readout's heading, or the line above it
    Unit,             // a readout's unit
    Instruction,      // what to do with the mouse
};

struct Control {
    std::string_view name;
    Kind kind;
    int left, top, width, height;  // width and height as AutoSize gives them at 96 dpi
    std::string_view caption;
    Font font;
    Role role;
};

struct Area {
    int left, top, width, height;
};

inline constexpr Font FormFont{"MS Sans Serif", -11, 0x000000, true};
inline constexpr Font ReadoutFont{"MS Sans Serif", -32, 0x000000, true};
inline constexpr Font InstructionFont{"MS Sans Serif", -16, 0x000080, false};  // clNavy

inline constexpr std::string_view FormName = "Form1";
inline constexpr char Caption[] = "mouse update rate";  // the title; a C string for X lookups too
inline constexpr int ClientWidth = 363;
inline constexpr int ClientHeight = 320;
inline constexpr int StoredLeft = 1085;  // replaced by the centred position
inline constexpr int StoredTop = 586;
inline constexpr int DesignDpi = 96;
// The form's colour, clBtnFace, as Windows shows it by default (0xRRGGBB): the
// windows paint their system's own, the bare clients of the benchmarks this.
inline constexpr std::uint32_t FaceColorRgb = 0xF0F0F0;
// A caption's longest text, in 8-bit characters; a longer one is cut to it.
inline constexpr std::size_t MaxCaptionLength = 63;

inline constexpr std::array<Control, 8> Controls{{
    {"Label1", Kind::Label, 72, 128, 36, 37, "25", ReadoutFont, Role::IntervalReadout},
    {"Label3", Kind::Label, 24, 88, 131, 13, "time between mouse moves", FormFont, Role::Heading},
    {"Label2", Kind::Label, 248, 128, 36, 37, "40", ReadoutFont, Role::RateReadout},
    {"Label4", Kind::Label, 80, 104, 13, 13, "ms", FormFont, Role::Unit},
    {"Label5", Kind::Label, 208, 88, 121, 13, "mouse moves per second", FormFont, Role::Heading},
    {"Label6", Kind::Label, 260, 104, 10, 13, "/s", FormFont, Role::Unit},
    {"Label9", Kind::Label, 248, 72, 40, 13, "Average", FormFont, Role::Heading},
    {"StaticText1", Kind::StaticText, 24, 224, 310, 24, "move the mouse cursor around on this area",
     InstructionFont, Role::Instruction},
}};

// The index into Controls of the first control with `role`.
constexpr std::size_t IndexOf(Role role)
{
    std::size_t i = 0;
    while (i < Controls.size() && Controls[i].role != role)
        ++i;
    return i;
}

inline constexpr std::size_t Label1Index = IndexOf(Role::IntervalReadout);
inline constexpr std::size_t Label2Index = IndexOf(Role::RateReadout);
inline constexpr std::size_t StaticText1Index = IndexOf(Role::Instruction);

// A band of the client area below every control, where a move reaches the
// form itself: the tests' and benchmarks' walks go there.
inline constexpr Area BareArea{8, 256, 340, 56};

constexpr bool BelowEveryControl(const Area& area)
{
    for (const Control& c : Controls)
        if (area.top < c.top + c.height)
            return false;
    return area.left >= 0 && area.left + area.width <= ClientWidth && area.top + area.height <= ClientHeight;
}
static_assert(BelowEveryControl(BareArea), "the bare area lies in the client area, below every control");

}  // namespace form_layout
