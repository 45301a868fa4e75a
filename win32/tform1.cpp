/*
 * Connects the form's events to the meter: any routed mouse move records a reading and puts its
 * two texts in the readouts, and OnCreate starts the meter. Load must come first in the
 * constructor, because the bindings and the accessibility set-up all look up controls that it
 * creates.
 */
#include "tform1.h"

#include <optional>

#include "move_meter.h"
#include "tform_accessibility.h"

TForm1* Form1 = nullptr;

TForm1::TForm1() : TForm("Form1")
{
    Load();
    // The one handler serves the form and its controls; it captures this, so the object must stay
    // at its address.
    const auto moved = [this](TComponent& sender, WPARAM shift, int x, int y) {
        Label1MouseMove(sender, shift, x, y);
    };
    OnMouseMove = moved;
    for (const auto& control : Controls())
        control->OnMouseMove = moved;
    // For screen readers: what each readout measures, and its new readings at a human pace.
    using form_layout::Label1Index, form_layout::Label2Index;
    Accessibility().Describe(Label1Index, {ControlIndex("Label3"), ControlIndex("Label4")});
    Accessibility().Describe(Label2Index, {ControlIndex("Label9"), ControlIndex("Label5"), ControlIndex("Label6")});
    Accessibility().Announce({Label1Index, Label2Index});
    OnCreate = [this](TComponent& sender) { FormCreate(sender); };
    OnMouseWheel = [this](TComponent& sender, WPARAM shift, int delta, POINT at, bool& handled) {
        FormMouseWheel(sender, shift, delta, at, handled);
    };
}

void TForm1::Label1MouseMove(TComponent& /*Sender*/, WPARAM /*Shift*/, int /*X*/, int /*Y*/)
{
    const std::optional<MoveTexts> texts = RecordMove();
    // Without texts the readouts keep their last captions.
    if (!texts)
        return;
    Label1().SetCaption(texts->interval);
    Label2().SetCaption(texts->rate);
}

void TForm1::FormCreate(TComponent& /*Sender*/)
{
    StartMeter();
}

void TForm1::FormMouseWheel(TComponent& /*Sender*/, WPARAM /*Shift*/, int /*WheelDelta*/,
                            POINT /*MousePos*/, bool& /*Handled*/)
{
}
