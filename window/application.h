// The whole life of the application: start-up, the event loop, shut-down.
#pragma once

// Whether hover moves come from a motion source (motion_source.h) where one can start, or
// every move through Qt's own event delivery (for side-by-side measurement and the tests only;
// the program has no switch).
enum class MotionSourceUse { WhereAvailable, Never };

// Loads the decimal mark, creates the application and the main window Form1,
// runs until the window is closed and returns the exit code, 0. With no
// display to open, or when the display server goes away while it runs, it
// writes one line on stderr and ends the process with exit status 1.
int RunApplication(int& argc, char** argv, MotionSourceUse motionSourceUse = MotionSourceUse::WhereAvailable);
