// A static text with a native window of its own that takes mouse input:
// the moves over it go to it, not to the form.
#pragma once

#include "tcontrol.h"

class TStaticText : public TControl
{
    Q_OBJECT

public:
    explicit TStaticText(QWidget* parent = nullptr);
};
