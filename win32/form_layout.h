// The main window's stored layout: the form's settings and its eight controls
// in their order of creation, in pixels at 96 dpi. Plain data, no Windows
// headers, so that the Linux build can hold it against window/tform1.ui.
#pragma once

#include <array>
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

struct Control {
    std::string_view name;
    Kind kind;
    int left, top, width, height;  // width and height as AutoSize gives them at 96 dpi
    std::string_view caption;
    Font font;
};

inline constexpr Font FormFont{"MS Sans Serif", -11, 0x000000, true};
inline constexpr Font ReadoutFont{"MS Sans Serif", -32, 0x000000, true};
inline constexpr Font InstructionFont{"MS Sans Serif", -16, 0x000080, false};  // clNavy

inline constexpr std::string_view Caption = "mouse update rate";
inline constexpr int ClientWidth = 363;
inline constexpr int ClientHeight = 320;
inline constexpr int StoredLeft = 1085;  // replaced by the centred position
inline constexpr int StoredTop = 586;
inline constexpr int DesignDpi = 96;

inline constexpr std::array<Control, 8> Controls{{
    {"Label1", Kind::Label, 72, 128, 36, 37, "25", ReadoutFont},
    {"Label3", Kind::Label, 24, 88, 131, 13, "time between mouse moves", FormFont},
    {"Label2", Kind::Label, 248, 128, 36, 37, "40", ReadoutFont},
    {"Label4", Kind::Label, 80, 104, 13, 13, "ms", FormFont},
    {"Label5", Kind::Label, 208, 88, 121, 13, "mouse moves per second", FormFont},
    {"Label6", Kind::Label, 260, 104, 10, 13, "/s", FormFont},
    {"Label9", Kind::Label, 248, 72, 40, 13, "Average", FormFont},
    {"StaticText1", Kind::StaticText, 24, 224, 310, 24, "move the mouse cursor around on this area",
     InstructionFont},
}};

// Indices into Controls of the two readouts.
inline constexpr std::size_t Label1Index = 0;
inline constexpr std::size_t Label2Index = 2;
inline constexpr std::size_t StaticText1Index = 7;

}  // namespace form_layout
