#include "tcontrol.h"

#include "form_trace.h"
#include "layout_font.h"
#include "tform.h"

namespace {

RECT SizedRect(int left, int top, SIZE size)
{
    return RECT{left, top, left + size.cx, top + size.cy};
}

}  // namespace

TControl::TControl(TForm& form, const form_layout::Control& layout)
    : TComponent(layout.name), form_(form), layout_(layout), caption_(layout.caption)
{
}

void TControl::Scale()
{
    font_ = gdi::Font(CreateLayoutFont(layout_.font, form_.Dpi(), form_.MeasuringDC()));
    bounds_ = SizedRect(form_.Scaled(layout_.left), form_.Scaled(layout_.top), AutoSize());
}

void TControl::SetCaption(const std::string& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    const RECT old = bounds_;
    bounds_ = SizedRect(bounds_.left, bounds_.top, AutoSize());
    ApplyToWindow();
    // The old and the new area share their top-left corner: one rectangle
    // holds both, and one invalidation costs one request to the system.
    RECT both{};
    UnionRect(&both, &old, &bounds_);
    form_.Invalidate(both);
    form_trace::CaptionSet(*this);
}
