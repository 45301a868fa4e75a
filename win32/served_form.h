// What a form hands to its accessible object (tform_accessibility.h): its
// window and its controls in their order of creation, by index (child id
// index + 1). A narrow view, so that the accessible object knows nothing of
// the forms; each answer is read when a client asks, so it is always current.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

class ServedForm
{
public:
    // The window whose client area is served; null until it is made.
    virtual HWND Window() const = 0;
    virtual std::size_t ControlCount() const = 0;
    virtual std::string_view ControlName(std::size_t index) const = 0;
    virtual const std::string& ControlCaption(std::size_t index) const = 0;
    // In the window's client pixels.
    virtual RECT ControlBounds(std::size_t index) const = 0;
    // The control's own window; null for one the form paints.
    virtual HWND ControlWindow(std::size_t index) const = 0;

protected:
    ~ServedForm() = default;
};
