#include "tstatictext.h"

namespace {

// AutoSize adds four border widths across and four border heights down,
// with the one-pixel borders of a flat static text.
constexpr int StaticTextPadding = 4;

}  // namespace

TStaticText::TStaticText(QWidget* parent)
    : TControl(parent, StaticTextPadding)
{
    setAttribute(Qt::WA_NativeWindow);
}
