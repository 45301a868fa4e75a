// Hover moves straight from the program's own Wayland transport
// (wayland_platform/): the transport reads the compositor on the GUI thread
// and hands each motion with no button held to this source in the dispatch
// that read it, which passes it to TForm::HoverMove for the form's windows
// (the form's own surface and the static text's subsurface). Moves with a
// button held, and moves the form does not take (while it holds a capture),
// go through Qt's routing, so the capture rules stay Qt's.
#pragma once

#include <QPointF>
#include <Qt>

#include <memory>

#include "motion_source.h"

class QWindow;
class TForm;
class WindowMotionSource;

class WaylandMotionSource final : public MotionSource
{
public:
    // Null when the program is not on its own Wayland transport.
    static std::unique_ptr<WaylandMotionSource> Start(TForm& form);
    ~WaylandMotionSource() override;

private:
    explicit WaylandMotionSource(std::unique_ptr<WindowMotionSource> windows);
    static bool TakeHover(void* context, QWindow* window, QPointF position, Qt::KeyboardModifiers modifiers);

    // Which of the form's windows is which widget, kept up to date as Qt
    // makes windows; shared with the source of Qt's own Wayland plugin.
    std::unique_ptr<WindowMotionSource> windows_;
};
