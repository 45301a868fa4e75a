// The seat's pointer. Enter and leave go to Qt. The motions of one frame are
// one move, as on Qt's own plugin. A move with no button held
// goes to the program's hover handler (hover_handler.h) where it takes it;
// every other move, button and wheel event goes through Qt's routing, so the
// capture rules stay Qt's. While a button is held, every event goes to the
// window the first button was pressed in, wherever the pointer is. Over the
// program's own title bars (title_bar.h) every event goes to the bar. Over
// the program's windows the pointer shows the cursor theme's arrow.
#pragma once

#include <QPointF>
#include <Qt>

#include <cstdint>
#include <memory>

#include <wayland-client.h>

#include "wayland_cursor.h"

namespace wayland_platform {

class Connection;
class TitleBar;
class Window;

class Pointer
{
public:
    Pointer(const Connection& connection, wl_pointer* pointer);
    ~Pointer();
    Pointer(const Pointer&) = delete;
    Pointer& operator=(const Pointer&) = delete;

    // A window that goes away is no longer the pointer's focus or grab.
    void Forget(const Window* window);
    void Forget(const TitleBar* titleBar);

private:
    static void OnEnter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
                        wl_fixed_t y);
    static void OnLeave(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface);
    static void OnMotion(void* data, wl_pointer*, std::uint32_t time, wl_fixed_t x, wl_fixed_t y);
    static void OnButton(void* data, wl_pointer*, std::uint32_t serial, std::uint32_t time, std::uint32_t button,
                         std::uint32_t state);
    static void OnAxis(void* data, wl_pointer*, std::uint32_t time, std::uint32_t axis, wl_fixed_t value);
    static void OnFrame(void* data, wl_pointer*);
    static void OnAxisSource(void* data, wl_pointer*, std::uint32_t source);
    static void OnAxisStop(void* data, wl_pointer*, std::uint32_t time, std::uint32_t axis);
    static void OnAxisDiscrete(void* data, wl_pointer*, std::uint32_t axis, std::int32_t discrete);
    // Hands each event to its handler above by its opcode, in place of a
    // listener: libwayland then calls it directly instead of building a
    // foreign-function call for each of the thousands of motions a second.
    static int Dispatch(const void* implementation, void* target, std::uint32_t opcode, const wl_message* message,
                        wl_argument* arguments);

    // Where the events go: the pressed window while a button is held.
    Window* Target() const { return grab_ != nullptr ? grab_ : focus_; }
    // The frame's motion, once: to the hover handler, or through Qt.
    void DeliverMove();
    bool OfferHover();
    void SendToQt(std::uint32_t time, Qt::MouseButton button, int type);

    const Connection& connection_;  // for the modifiers held
    wl_pointer* pointer_;
    bool hasFrames_;  // a seat too old for frames makes each motion a move of its own
    Cursor cursor_;
    Window* focus_ = nullptr;
    Window* grab_ = nullptr;
    TitleBar* titleBar_ = nullptr;  // the focus, when it is a title bar
    QPointF position_;  // in the focus window or title bar
    std::uint32_t moveTime_ = 0;
    bool movePending_ = false;  // a motion in the frame not yet delivered
    Qt::MouseButtons buttons_;
};

}  // namespace wayland_platform
