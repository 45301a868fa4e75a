// A thin forms layer on Win32: a fixed-size tool window (TForm) that paints
// its windowless labels (TLabel) and hosts a static-text child (TStaticText),
// routes every WM_MOUSEMOVE to exactly one component's OnMouseMove, and keeps
// the mouse captured for the component the left button was pressed on.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "form_layout.h"
#include "gdi.h"

class TForm;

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
    HDC MeasuringDC() const { return measuring_.Get(); }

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
    TComponent& ComponentAt(POINT client);
    SIZE OuterSize() const;

    HWND window_ = nullptr;
    UINT dpi_ = form_layout::DesignDpi;
    std::vector<std::unique_ptr<TControl>> controls_;
    gdi::MemoryDC measuring_;
    // The component the left button was pressed on while the form's own
    // window holds the capture: it gets every move until the release.
    TComponent* captured_ = nullptr;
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
