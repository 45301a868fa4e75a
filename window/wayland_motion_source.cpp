/*
 * Registers one static callback with the transport for the source's lifetime; each hover passes
 * through it to windows_, whose answer goes back.
 */
#include "wayland_motion_source.h"

#include <QGuiApplication>
#include <QString>
#include <QWindow>

#include "wayland_platform/hover_handler.h"
#include "window_motion_source.h"

std::unique_ptr<WaylandMotionSource> WaylandMotionSource::Start(TForm& form)
{
    if (QGuiApplication::platformName() != QLatin1String(wayland_platform::PlatformName))
        return nullptr;
    // make_unique could not call the private constructor.
    return std::unique_ptr<WaylandMotionSource>(new WaylandMotionSource(WindowMotionSource::Start(form)));
}

WaylandMotionSource::WaylandMotionSource(std::unique_ptr<WindowMotionSource> windows)
    : windows_(std::move(windows))
{
    wayland_platform::SetHoverHandler(&WaylandMotionSource::TakeHover, this);
}

WaylandMotionSource::~WaylandMotionSource()
{
    // Runs before windows_ is destroyed, so no later hover uses a dangling context.
    wayland_platform::SetHoverHandler(nullptr, nullptr);
}

bool WaylandMotionSource::TakeHover(void* context, QWindow* window, QPointF position,
                                    Qt::KeyboardModifiers modifiers)
{
    // toPoint rounds to whole pixels: 10.6 becomes 11.
    return static_cast<WaylandMotionSource*>(context)->windows_->Deliver(window, position.toPoint(), modifiers);
}
