// How the program ends when it has no display: one line on stderr and exit
// status 1, with nothing of Qt's run after it (with the server gone, Qt's
// windows and connections are gone too, and tearing them down could crash).
#pragma once

#include <QObject>

#include <memory>

constexpr int DisplayExitCode = 1;

// No X server and no Wayland compositor could be opened at start.
[[noreturn]] void ExitForNoDisplay();

// The display server went away while the window was open.
[[noreturn]] void ExitForLostDisplay();

// The display server closed the connection over a request it refused.
[[noreturn]] void ExitForDisplayProtocolError();

// Qt's platform plugins, when their connection breaks, write a warning of
// their own and end the process themselves, with exit status 1 or 255, and on
// X11 through exit(), which runs the process's destructors beside threads
// still at work. From here on those warnings become ExitForLostDisplay.
void ExitForLostDisplayOnQtsWarning();

// Watches the display server where Qt alone might miss its going away, and
// then calls ExitForLostDisplay; null where nothing needs watching.
std::unique_ptr<QObject> WatchForLostDisplay();
