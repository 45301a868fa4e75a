// A STATIC child window with SS_NOTIFY, so that it takes the mouse moves over
// it; it hands them to the form's routing and keeps the mouse from a press
// of the left button until its release.
#pragma once

#include <windows.h>

#include "tcontrol.h"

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
