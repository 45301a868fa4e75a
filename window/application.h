// The whole life of the application: start-up, the event loop, shut-down.
#pragma once

// How hover moves reach the meter on X11: straight from the X server on the GUI thread where it can, or
// always through Qt's own event delivery (for side-by-side measurement only; the program has no switch).
enum class MotionRoute { Direct, QtOnly };

// Loads the decimal mark, creates the application and the main window Form1,
// runs until the window is closed and returns the exit code, 0. With no
// display to open, or when the display server goes away while it runs, it
// writes one line on stderr and ends the process with exit status 1.
int RunApplication(int& argc, char** argv, MotionRoute route = MotionRoute::Direct);
