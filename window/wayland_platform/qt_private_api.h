#pragma once
// The calls into Qt's private platform API whose names, signatures, defaults
// or headers changed between Qt 6.4 and 6.11, each behind the release that
// changed it, so that a Qt upgrade touches this file only. The rest of the
// private API the platform uses (QPlatformIntegration, QPlatformWindow,
// QPlatformScreen and QPlatformBackingStore virtuals, the font database, the
// event dispatchers, the AT-SPI bridge) reads the same from 6.4 to 6.11.

#include <QtGlobal>
#include <QtGui/private/qxkbcommon_p.h>
#include <qpa/qwindowsysteminterface.h>

// Qt 6.9 renamed the desktop services class and its header.
#if QT_VERSION >= QT_VERSION_CHECK(6, 9, 0)
#include <QtGui/private/qdesktopunixservices_p.h>
#else
#include <QtGui/private/qgenericunixservices_p.h>
#endif
// Qt 6.10 split the generic Unix themes into one header each; the generic
// one keeps the class name.
#if QT_VERSION >= QT_VERSION_CHECK(6, 10, 0)
#include <QtGui/private/qgenericunixtheme_p.h>
#else
#include <QtGui/private/qgenericunixthemes_p.h>
#endif

class QWindow;

namespace qt_private_api {

// Qt's desktop services (openUrl through the portal or xdg-open).
#if QT_VERSION >= QT_VERSION_CHECK(6, 9, 0)
using UnixServices = QDesktopUnixServices;
#else
using UnixServices = QGenericUnixServices;
#endif

// Qt's generic Unix theme: its names and factory choose qt6ct, GTK's theme
// and the desktop's own.
using UnixTheme = QGenericUnixTheme;

// The window that has the keyboard (nullptr: none of ours). Qt 6.7 renamed
// the call and dropped the old name in the same release.
inline void ActivateWindow(QWindow* window)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    QWindowSystemInterface::handleFocusWindowChanged(window, Qt::ActiveWindowFocusReason);
#else
    QWindowSystemInterface::handleWindowActivated(window, Qt::ActiveWindowFocusReason);
#endif
}

// The Qt key of a key press. Super and Hyper are Qt::Key_Meta, as the Meta
// modifier QXkbCommon::modifiers() reports for them: Qt 6.6 made that the
// default, Qt 6.4 and 6.5 report Key_Super_L/Key_Hyper_L unless told, so
// both are told on every release and the window sees the same key on each.
inline int QtKey(xkb_keysym_t sym, Qt::KeyboardModifiers modifiers, xkb_state* state, xkb_keycode_t code)
{
    constexpr bool superAsMeta = true;
    constexpr bool hyperAsMeta = true;
    return QXkbCommon::keysymToQtKey(sym, modifiers, state, code, superAsMeta, hyperAsMeta);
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
