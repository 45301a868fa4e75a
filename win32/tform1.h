// The main window: two live readouts of the meter, their captions and a line
// of instruction; every mouse move over it runs the meter once.
#pragma once

#include <windows.h>

#include "tcomponent.h"
#include "tcontrol.h"
#include "tform.h"

class TForm1 : public TForm
{
public:
    // Loads the stored layout and binds the events to the handlers below.
    TForm1();

    // Bound to the OnMouseMove of the form and of all eight controls; the
    // arguments play no part.
    void Label1MouseMove(TComponent& Sender, WPARAM Shift, int X, int Y);
    void FormCreate(TComponent& Sender);
    // The wheel measures nothing: the turn is left unhandled.
    void FormMouseWheel(TComponent& Sender, WPARAM Shift, int WheelDelta, POINT MousePos, bool& Handled);

    TControl& Label1() const { return Control(form_layout::Label1Index); }
    TControl& Label2() const { return Control(form_layout::Label2Index); }
};

// The one main window, created by the application.
extern TForm1* Form1;
