// sway's view of its windows, asked through its IPC as swaymsg asks it (the
// socket SWAYSOCK names, set by run-with-sway.sh).
#pragma once

#include <QRect>
#include <QString>

#include <functional>
#include <optional>

struct SwayWindow {
    qint64 id = 0;       // the container's id, for commands ("[con_id=N] kill")
    QString appId;
    QString title;
    QRect clientArea;    // in layout coordinates (logical pixels)
    bool floating = false;
};

// The first window of sway's tree that `match` accepts; nothing when none
// does or sway does not answer.
std::optional<SwayWindow> FindSwayWindow(const std::function<bool(const SwayWindow&)>& match);

// Runs one sway command; true when sway ran it.
bool SwayCommand(const QString& command);
