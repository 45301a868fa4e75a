// What the form's controls share: a place from the layout, a font for the
// form's dpi, and a caption that sizes the control to its text (AutoSize).
#pragma once

#include <windows.h>

#include <string>

#include "form_layout.h"
#include "gdi.h"
#include "tcomponent.h"

class TForm;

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
