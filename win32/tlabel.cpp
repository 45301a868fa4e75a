#include "tlabel.h"

#include "tform.h"
#include "wide_text.h"

namespace {

constexpr UINT LabelTextFormat = DT_SINGLELINE | DT_EXPANDTABS | DT_LEFT | DT_TOP;

}  // namespace

SIZE TLabel::AutoSize() const
{
    // The bounding box of the text drawn on one line.
    const HDC dc = form_.MeasuringDC();
    const gdi::Selection font(dc, font_.Get());
    const WideText text = Widen(caption_);
    RECT box{0, 0, 0, 0};
    DrawTextW(dc, text.text, text.length, &box, LabelTextFormat | DT_CALCRECT);
    return SIZE{box.right - box.left, box.bottom - box.top};
}

void TLabel::ApplyToWindow()
{
    // The form paints labels; the invalidation is enough.
}

void TLabel::Paint(HDC dc) const
{
    // Opaque: the background first, so that a shorter text leaves nothing of a longer one.
    FillRect(dc, &bounds_, form_.FaceBrush());
    const gdi::Selection font(dc, font_.Get());
    SetTextColor(dc, form_.TextColor(layout_.font));
    SetBkMode(dc, TRANSPARENT);
    WideText text = Widen(caption_);
    RECT box = bounds_;
    DrawTextW(dc, text.text, text.length, &box, LabelTextFormat);
}
