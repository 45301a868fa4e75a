/*
 * Passes zero padding and, unlike TStaticText, requests no native window.
 */
#include "tlabel.h"

TLabel::TLabel(QWidget* parent)
    : TControl(parent, 0)
{
}
