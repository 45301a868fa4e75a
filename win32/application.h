// The start-up and shut-down of the program: the decimal mark, the main
// window from its layout, OnCreate, the window shown centred, the message
// loop until the window is closed. Returns the exit code, 0.
#pragma once

int RunApplication();
