// The program's door into the Wayland transport: a pointer motion with no
// button held over one of the program's windows can go straight to a handler
// of the program's own, on the GUI thread, in the dispatch that read it, with
// nothing of Qt's event delivery between. Every other pointer event, and a
// hover move the handler does not take, goes through Qt.
#pragma once

#include <QPointF>
#include <Qt>

class QWindow;

namespace wayland_platform {

// The platform name the transport registers with Qt.
inline constexpr char PlatformName[] = "mouse-rate-wayland";

// `position` is in the window's own coordinates (device-independent pixels).
// Returns true when it took the move; false sends it on through Qt. An
// exception from the handler cannot cross the Wayland library: it is caught
// and thrown again from the event loop, through the application's notify.
using HoverHandler = bool (*)(void* context, QWindow* window, QPointF position,
                              Qt::KeyboardModifiers modifiers);

// One handler at a time; null removes it.
void SetHoverHandler(HoverHandler handler, void* context);

}  // namespace wayland_platform
