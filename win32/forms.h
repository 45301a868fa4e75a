// A thin forms layer on Win32: a fixed-size tool window (TForm) that paints
// its windowless labels (TLabel) and hosts a static-text child (TStaticText),
// routes every WM_MOUSEMOVE to exactly one component's OnMouseMove, and keeps
// the mouse captured for the component the left button was pressed on. It
// paints in the system's colours, read again when they change, and shows its
// controls to screen readers (accessibility.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "form_layout.h"
#include "gdi.h"

class TForm;
class TFormAccessibility;

// What the handlers get as Sender: the form or one of its controls.
class TComponent
{
public:
    explicit TComponent(std::string_view name) : name_(name) {}
    virtual ~TComponent() = default;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    std::string_view Name() const { return name_; }

    // Sender, the keys and buttons held (MK_*), and the position in Sender's
    // client coordinates.
    std::function<void(TComponent& Sender, WPARAM Shift, int X, int Y)> OnMouseMove;

private:
    std::string_view name_;
};

// A control of the form, placed by the layout and sized to its caption.
class TControl : public TComponent
{
public:
    TControl(TForm& form, const form_layout::Control& layout);

    const std::string& Caption() const { return caption_; }
    // A caption that differs from the one shown resizes the control to its
    // text (Left and Top stay) and marks the old and the new area for
    // repainting; nothing is drawn here.
    void SetCaption(const std::string& caption);
    // In the form's client pixels at the form's dpi.
    RECT BoundsRect() const { return bounds_; }
    HFONT FontHandle() const { return font_.Get(); }

    // Makes the font and the bounds for the form's dpi.
    virtual void Scale();

protected:
    TForm& form_;
    const form_layout::Control& layout_;
    std::string caption_;
    gdi::Font font_;
    RECT bounds_{};

private:
    virtual SIZE AutoSize() const = 0;
    // Hands the caption and the bounds to the control's own window, if it has one.
    virtual void ApplyToWindow() = 0;
};

// A label without a window of its own: the form paints it and routes the
// moves over it to it.
class TLabel : public TControl
{
public:
    using TControl::TControl;
    // Fills the label's rectangle with the form's background, then its text.
    void Paint(HDC dc) const;

private:
    SIZE AutoSize() const override;
    void ApplyToWindow() override;
};

// A STATIC child window with SS_NOTIFY, so that it takes the mouse moves over it.
class TStaticText : public TControl
{
public:
    using TControl::TControl;
    ~TStaticText() override;
    void Scale() override;
    HWND Handle() const { return window_; }
    // Creates the child window with its caption and font.
    void CreateWindowIn(HWND parent);

private:
    SIZE AutoSize() const override;
    void ApplyToWindow() override;
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    WNDPROC staticProc_ = nullptr;
};

class TForm : public TComponent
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
    // The control of the layout named `name`; throws std::out_of_range for none.
    TControl& ControlNamed(std::string_view name) const;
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

// The system's error box: cancels a capture in progress and shows `message`
// with one OK button, headed by the application's title.
void ShowException(const char* message);
// Runs `handler`, showing an exception that escapes it in the error box.
template <typename Handler>
void RunGuarded(Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        ShowException(error.what());
    } catch (...) {
        ShowException("An unknown error occurred.");
    }
}
