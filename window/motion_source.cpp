#include "motion_source.h"

#include <QGuiApplication>
#include <QString>

#ifdef MOUSE_RATE_XCB_MOTION
#include "xcb_motion_source.h"
#endif

std::unique_ptr<MotionSource> StartDirectMotion(TForm& form)
{
#ifdef MOUSE_RATE_XCB_MOTION
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return XcbMotionSource::Start(form);
#else
    (void)form;
#endif
    return nullptr;
}
