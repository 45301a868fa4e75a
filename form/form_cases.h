// Where the main window sends a mouse move: the cases both windows' tests run
// on a real X server, so that the Qt window and the Win32 window are held to
// the same routing and capture.
#pragma once

#include <array>
#include <string_view>

#include "form_layout.h"

namespace form_cases {

// Numbered as pointer buttons are: 1 left, 2 middle, 3 right.
enum class Button { Left = 1, Middle = 2, Right = 3 };

// Routing with no button held: a move over a control runs that control's
// OnMouseMove, and over the rest of the client area the form's. The places,
// the bare client area (the form) first, then the controls in their order.
inline constexpr std::array<std::string_view, form_layout::Controls.size() + 1> RoutingPlaces = [] {
    std::array<std::string_view, form_layout::Controls.size() + 1> places{form_layout::FormName};
    for (std::size_t i = 0; i < form_layout::Controls.size(); ++i)
        places[i + 1] = form_layout::Controls[i].name;
    return places;
}();

// Capture: a button pressed on a component (the form: its bare client area),
// then the pointer dragged over other components and out of the window.
// With the left button every move goes to that component until the release;
// with the right or the middle one nothing outside the window is measured.
struct CaptureCase {
    std::string_view name;       // a test row's name: letters only
    std::string_view pressedOn;  // Form1 or a control of the layout
    Button button;
    bool captures;
};

inline constexpr std::array<CaptureCase, 8> CaptureCases{{
    {"LeftOnForm", "Form1", Button::Left, true},
    {"LeftOnLabel1", "Label1", Button::Left, true},
    {"LeftOnLabel3", "Label3", Button::Left, true},
    {"LeftOnStaticText1", "StaticText1", Button::Left, true},
    {"RightOnForm", "Form1", Button::Right, false},
    {"MiddleOnLabel1", "Label1", Button::Middle, false},
    {"MiddleOnLabel2", "Label2", Button::Middle, false},
    {"RightOnStaticText1", "StaticText1", Button::Right, false},
}};

}  // namespace form_cases
