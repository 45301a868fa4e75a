// A form: a fixed-size tool window that paints its windowless labels
// (TLabel) and hosts a static-text child (TStaticText), routes every
// WM_MOUSEMOVE to exactly one component's OnMouseMove, and keeps the mouse
// captured for the component the left button was pressed on. It paints in
// the system's colours, read again when they change, and shows its controls
// to screen readers through the accessible object it makes
// (tform_accessibility.h), to which it is a ServedForm.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "form_layout.h"
#include "gdi.h"
#include "served_form.h"
#include "tcomponent.h"
#include "tcontrol.h"

class TFormAccessibility;

class TForm : public TComponent, private ServedForm
{
public:
    explicit TForm(std::string_view name);
    ~TForm() override;

    // Creates the hidden window and its controls from the layout.
    void Load();
    // Shows the window with its frame centred on the virtual screen.
    void ShowDesktopCentred();

    HWND Handle() const { return window_; }
    UINT Dpi() const { return dpi_; }
    int Scaled(int pixelsAt96) const;
    const std::vector<std::unique_ptr<TControl>>& Controls() const { return controls_; }
    TControl& Control(std::size_t index) const { return *controls_[index]; }
    // The index of the control of the layout named `name`; throws
    // std::out_of_range for none.
    std::size_t ControlIndex(std::string_view name) const;
    HDC MeasuringDC() const { return measuring_.Get(); }
    TFormAccessibility& Accessibility() const { return *accessibility_; }

    // The colours it paints with: the client area and every control's
    // background in COLOR_BTNFACE; the text of a font in the system's
    // COLOR_WINDOWTEXT, or the font's own colour where that reaches 4.5:1
    // against the face, else its hue at the nearest lightness that does
    // (form/text_contrast.h).
    COLORREF FaceColor() const { return face_; }
    HBRUSH FaceBrush() const { return faceBrush_.Get(); }
    COLORREF TextColor(const form_layout::Font& font) const;

    std::function<void(TComponent& Sender)> OnCreate;
    std::function<void(TComponent& Sender, WPARAM Shift, int WheelDelta, POINT MousePos,
                       bool& Handled)>
        OnMouseWheel;

    // Runs OnCreate; an exception that escapes it is shown in the error box.
    void DoCreate();

    // Routing of a WM_MOUSEMOVE that `receiver` (the form's window or the
    // static's) got: the component it belongs to runs its OnMouseMove.
    void MouseMove(TComponent& sender, HWND receiver, WPARAM keys, LPARAM position);
    void Invalidate(const RECT& area) const;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void OnLeftButtonDown(LPARAM position);
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    // Reads the system colours; with `repaint`, paints the window again in them.
    void ReadColors(bool repaint);
    TComponent& ComponentAt(POINT client);
    SIZE OuterSize() const;

    // ServedForm
    HWND Window() const override { return window_; }
    std::size_t ControlCount() const override { return controls_.size(); }
    std::string_view ControlName(std::size_t index) const override { return controls_[index]->Name(); }
    const std::string& ControlCaption(std::size_t index) const override { return controls_[index]->Caption(); }
    RECT ControlBounds(std::size_t index) const override { return controls_[index]->BoundsRect(); }
    HWND ControlWindow(std::size_t index) const override;

    HWND window_ = nullptr;
    UINT dpi_ = form_layout::DesignDpi;
    std::vector<std::unique_ptr<TControl>> controls_;
    gdi::MemoryDC measuring_;
    // The component the left button was pressed on while the form's own
    // window holds the capture: it gets every move until the release.
    TComponent* captured_ = nullptr;
    COLORREF face_ = 0;
    COLORREF windowText_ = 0;
    gdi::Brush faceBrush_;
    // Each own colour of the layout's fonts (0xRRGGBB), as painted on the face.
    std::vector<std::pair<std::uint32_t, COLORREF>> ownColors_;
    std::unique_ptr<TFormAccessibility> accessibility_;
};
