#pragma once
// The calls into Qt's private platform API whose names or signatures changed
// between Qt releases, each behind the version that changed it, so that a Qt
// upgrade touches this file only.

#include <QtGlobal>
#include <qpa/qwindowsysteminterface.h>

class QWindow;

namespace qt_private_api {

// The window that has the keyboard (nullptr: none of ours).
inline void ActivateWindow(QWindow* window)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    QWindowSystemInterface::handleFocusWindowChanged(window, Qt::ActiveWindowFocusReason);
#else
    QWindowSystemInterface::handleWindowActivated(window, Qt::ActiveWindowFocusReason);
#endif
}

} // namespace qt_private_api

// The device pixel ratio of a window changed (the compositor's preferred
// scale for it): Qt keeps its own copy from 6.6 on and is told; before, it
// asks the platform window each time, and the redraw is the platform's.
namespace qt_private_api {

inline void WindowDevicePixelRatioChanged([[maybe_unused]] QWindow* window)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    QWindowSystemInterface::handleWindowDevicePixelRatioChanged(window);
#endif
}

}  // namespace qt_private_api
