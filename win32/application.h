// The start-up and shut-down of the program: the decimal mark, the main
// window from its layout, OnCreate, the window shown centred, the message
// loop until the window is closed. Returns the exit code: 0, or 1 when
// start-up failed (the window class or a window could not be made, or an
// exception escaped before the message loop), after an error box that says why.
#pragma once

int RunApplication();
