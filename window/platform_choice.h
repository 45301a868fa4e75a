// Which Qt platform the window asks for before Qt starts. On a Wayland
// session the program's own platform comes first (its GUI thread reads the
// compositor itself), then Qt's Wayland plugin, then X11 through Xwayland.
// A platform the user names, by QT_QPA_PLATFORM or -platform, is left alone,
// and so is an X11 session.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct PlatformSettings {
    std::string_view qtPlatform;      // QT_QPA_PLATFORM
    bool platformArgument = false;    // -platform NAME on the command line
    std::string_view sessionType;     // XDG_SESSION_TYPE
    std::string_view waylandDisplay;  // WAYLAND_DISPLAY
    std::string_view waylandSocket;   // WAYLAND_SOCKET
    bool ownPlatformBuilt = false;
};

// The platform list to set as QT_QPA_PLATFORM, or nothing for Qt's own choice.
std::optional<std::string> PlatformListFor(const PlatformSettings& settings);

// Reads the settings from the environment and the command line and sets
// QT_QPA_PLATFORM when the rule above asks for it.
void ChoosePlatform(int argc, char** argv);
