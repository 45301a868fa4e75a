/*
 * Shows a caption in a real STATIC child window whose messages pass through this class first.
 * CreateWindowIn makes the window, ties it to the object and puts Proc in front of the STATIC's
 * own procedure, which still gets what Proc does not handle. Until then there is no window, and
 * ApplyToWindow does nothing.
 */
#include "tstatictext.h"

#include <string>

#include "creation_failed.h"
#include "tform.h"
#include "wide_text.h"

TStaticText::~TStaticText()
{
    // Destroying a parent window destroys its children too, so the handle kept here may already be
    // dead.
    if (window_ != nullptr && IsWindow(window_))
        DestroyWindow(window_);
}

SIZE TStaticText::AutoSize() const
{
    // The text's extent and four border widths (and heights) around it.
    const HDC dc = form_.MeasuringDC();
    const gdi::Selection font(dc, font_.Get());
    const WideText text = Widen(caption_);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.text, text.length, &extent);
    // With borders one pixel thick, a text of 30 by 13 gives 34 by 17.
    return SIZE{extent.cx + 4 * GetSystemMetrics(SM_CXBORDER), extent.cy + 4 * GetSystemMetrics(SM_CYBORDER)};
}

void TStaticText::Scale()
{
    TControl::Scale();
    if (window_ != nullptr) {
        // The message passes a handle, not a copy, so the font must live as long as the window
        // draws with it.
        SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
        ApplyToWindow();
    }
}

void TStaticText::ApplyToWindow()
{
    if (window_ == nullptr)
        return;
    const WideText text = Widen(caption_);
    SetWindowTextW(window_, text.text);
    SetWindowPos(window_, nullptr, bounds_.left, bounds_.top, bounds_.right - bounds_.left,
                 bounds_.bottom - bounds_.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TStaticText::CreateWindowIn(HWND parent)
{
    const WideText text = Widen(caption_);
    SetLastError(0);
    window_ = CreateWindowExW(0, L"STATIC", text.text, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOTIFY,
                              bounds_.left, bounds_.top, bounds_.right - bounds_.left,
                              bounds_.bottom - bounds_.top, parent, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
    if (window_ == nullptr)
        throw CreationFailed("The window of " + std::string(Name()) + " could not be created");
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    // Must come before the procedure is replaced: Proc uses this pointer without a null check on
    // every message it gets.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    staticProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TStaticText::Proc)));
}

LRESULT CALLBACK TStaticText::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<TStaticText*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_MOUSEMOVE:
        self->form_.MouseMove(*self, window, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // The static keeps the mouse until the left button is released.
        SetCapture(window);
        return 0;
    case WM_LBUTTONUP:
        // The capture may have passed to another window since the press; only this window's own is
        // given up.
        if (GetCapture() == window)
            ReleaseCapture();
        return 0;
    default:
        return CallWindowProcW(self->staticProc_, window, message, wParam, lParam);
    }
}
