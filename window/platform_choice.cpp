/*
 * Decides whether Qt is given a platform list through the environment, which must happen before
 * the application object is created. ChoosePlatform collects the settings, and PlatformListFor
 * judges them without reading the environment itself; when it returns nothing, the variable stays
 * as it was.
 */
#include "platform_choice.h"

#include <cstdlib>
#include <cstring>

#include <QByteArray>
#include <QtGlobal>

namespace {

constexpr std::string_view OwnFirstList = "mouse-rate-wayland;wayland;xcb";

// An unset variable reads the same as an empty one. The view points into the environment itself,
// so it must not be used after that variable changes.
std::string_view Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

// Qt takes both -platform and --platform, as a separate argument or with "=".
bool NamesPlatform(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        // Dropping one dash lets one test cover both spellings: "--platform=xcb" becomes
        // "-platform=xcb", while "-platformtheme" still does not match.
        if (argument.starts_with("--"))
            argument.remove_prefix(1);
        if (argument == "-platform" || argument.starts_with("-platform="))
            return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> PlatformListFor(const PlatformSettings& settings)
{
    if (!settings.ownPlatformBuilt || !settings.qtPlatform.empty() || settings.platformArgument)
        return std::nullopt;
    // Tested before the Wayland variables, so an X11 session keeps Qt's own choice even with
    // WAYLAND_DISPLAY set.
    if (settings.sessionType == "x11")
        return std::nullopt;
    // A Wayland display is in reach when one is named, or when the session
    // says it is Wayland (libwayland then tries "wayland-0").
    const bool wayland = !settings.waylandDisplay.empty() || !settings.waylandSocket.empty() ||
                         settings.sessionType == "wayland";
    if (!wayland)
        return std::nullopt;
    return std::string(OwnFirstList);
}

void ChoosePlatform(int argc, char** argv)
{
    PlatformSettings settings;
    settings.qtPlatform = Environment("QT_QPA_PLATFORM");
    settings.platformArgument = NamesPlatform(argc, argv);
    settings.sessionType = Environment("XDG_SESSION_TYPE");
    settings.waylandDisplay = Environment("WAYLAND_DISPLAY");
    settings.waylandSocket = Environment("WAYLAND_SOCKET");
#ifdef MOUSE_RATE_WAYLAND_PLATFORM
    settings.ownPlatformBuilt = true;
#endif
    if (const std::optional<std::string> list = PlatformListFor(settings))
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*list));
}
