// A label drawn on the form's client area; the form's mouse moves over it
// are its own.
#pragma once

#include "tcontrol.h"

class TLabel : public TControl
{
    Q_OBJECT

public:
    explicit TLabel(QWidget* parent = nullptr);
};
