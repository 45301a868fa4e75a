// Where a form's hover moves (moves with no button held) come from.
//
// Qt's own delivery brings every mouse event, but on X11 each move first
// crosses Qt's event-reader thread. Where it can, a motion source reads the
// hover moves straight from the display server on the GUI thread and hands
// each one to the form; on the program's own Wayland platform, which reads
// the compositor on the GUI thread, the platform hands them over as it reads
// them; on Qt's Wayland plugin the source takes the hover moves from the
// form's windows before Qt's widget routing. Moves with a button held still come through Qt, so
// the capture rules stay Qt's. Where it cannot (another platform, or any step
// of setting it up fails), there is no source and Qt brings them all.
#pragma once

#include <memory>

class TForm;

class MotionSource
{
public:
    virtual ~MotionSource() = default;
};

// Starts the motion source of the display protocol in use for `form`; the
// form is shown and has its window. Null where that is not possible: the form
// then gets every move through Qt, as it would without a source.
std::unique_ptr<MotionSource> StartMotionSource(TForm& form);
