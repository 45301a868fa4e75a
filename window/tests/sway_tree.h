// sway's view of its windows, asked through its IPC as swaymsg asks it (the
// socket SWAYSOCK names, set by run-with-sway.sh).
#pragma once

#include <QList>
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

// One of sway's outputs: its place in the layout (logical pixels) and its
// scale, fractional ones too.
struct SwayOutput {
    QString name;
    QRect rect;
    double scale = 1.0;
};

// The outputs sway shows (none when sway does not answer).
QList<SwayOutput> SwayOutputs();

// The first window of sway's tree that `match` accepts; nothing when none
// does or sway does not answer.
std::optional<SwayWindow> FindSwayWindow(const std::function<bool(const SwayWindow&)>& match);

// Runs one sway command; true when sway ran it.
bool SwayCommand(const QString& command);
