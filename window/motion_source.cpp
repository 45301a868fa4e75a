#include "motion_source.h"

#include <QGuiApplication>
#include <QString>

#include "window_motion_source.h"

#ifdef MOUSE_RATE_WAYLAND_PLATFORM
#include "wayland_platform/hover_handler.h"
#include "wayland_motion_source.h"
#endif
#ifdef MOUSE_RATE_XCB_MOTION
#include "xcb_motion_source.h"
#endif

std::unique_ptr<MotionSource> StartMotionSource(TForm& form)
{
#ifdef MOUSE_RATE_XCB_MOTION
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return XcbMotionSource::Start(form);
#endif
#ifdef MOUSE_RATE_WAYLAND_PLATFORM
    // The program's own Wayland transport hands hover moves over at once.
    if (QGuiApplication::platformName() == QLatin1String(wayland_platform::PlatformName))
        return WaylandMotionSource::Start(form);
#endif
    // On Qt's Wayland plugin the moves come through Qt's reader thread, and
    // are taken before Qt's widget routing.
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        return WindowMotionSource::Start(form);
    return nullptr;
}
