#include "motion_source.h"

#include <QGuiApplication>
#include <QString>

#include "window_motion_source.h"

#ifdef MOUSE_RATE_XCB_MOTION
#include "xcb_motion_source.h"
#endif

std::unique_ptr<MotionSource> StartMotionSource(TForm& form)
{
#ifdef MOUSE_RATE_XCB_MOTION
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return XcbMotionSource::Start(form);
#endif
    // Wayland gives a client no pointer of its own to read: the moves come
    // through Qt's plugin, and are taken before Qt's widget routing.
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        return WindowMotionSource::Start(form);
    return nullptr;
}
