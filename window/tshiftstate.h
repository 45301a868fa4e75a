// The mouse buttons and modifier keys held when a mouse event happened, as
// the forms layer passes them to event handlers.
#pragma once

#include <Qt>

struct TShiftState {
    Qt::MouseButtons Buttons;
    Qt::KeyboardModifiers Modifiers;
};
