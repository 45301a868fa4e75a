// A label without a window of its own: the form paints it and routes the
// moves over it to it.
#pragma once

#include <windows.h>

#include "tcontrol.h"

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
