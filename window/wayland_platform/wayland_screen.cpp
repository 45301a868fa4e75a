/*
 * Collects what the compositor tells about one output and turns it into the geometry Qt reads. The
 * events store their values one by one; OnDone then computes the layout rectangle from position,
 * mode, transform and scale, marks the screen ready and calls the owner's callback.
 */
#include "wayland_screen.h"

#include <utility>

namespace wayland_platform {

const wl_output_listener Screen::Listener = {OnGeometry, OnMode, OnDone, OnScale, OnName, OnDescription};

Screen::Screen(wl_output* output, std::function<void(Screen&)> onDone)
    : output_(output), onDone_(std::move(onDone))
{
    wl_output_add_listener(output_, &Listener, this);
}

Screen::~Screen()
{
    if (wl_output_get_version(output_) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(output_);
    else
        wl_output_destroy(output_);
}

void Screen::OnGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t widthMm,
                        std::int32_t heightMm, std::int32_t, const char* make, const char* model,
                        std::int32_t transform)
{
    auto* screen = static_cast<Screen*>(data);
    screen->position_ = {x, y};
    screen->physicalSize_ = QSizeF(widthMm, heightMm);
    screen->make_ = QString::fromUtf8(make);
    screen->model_ = QString::fromUtf8(model);
    screen->transform_ = transform;
}

void Screen::OnMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
                    std::int32_t refresh)
{
    // An output may also list modes it is not using; only the current one counts.
    if ((flags & WL_OUTPUT_MODE_CURRENT) == 0)
        return;
    auto* screen = static_cast<Screen*>(data);
    screen->modePixels_ = {width, height};
    screen->refreshMilliHz_ = refresh;
}

void Screen::OnScale(void* data, wl_output*, std::int32_t factor)
{
    // Kept at 1 or more, because OnDone divides by it.
    static_cast<Screen*>(data)->scale_ = factor > 0 ? factor : 1;
}

void Screen::OnName(void* data, wl_output*, const char* name)
{
    static_cast<Screen*>(data)->name_ = QString::fromUtf8(name);
}

void Screen::OnDescription(void*, wl_output*, const char*) {}

void Screen::OnDone(void* data, wl_output*)
{
    auto* screen = static_cast<Screen*>(data);
    // A quarter turn swaps the output's width and height in the layout.
    const bool turned = (screen->transform_ & 1) != 0;
    // The odd transforms are the quarter turns, flipped or not. A 3840x2160 mode, turned, at scale
    // 2 becomes 2160x3840 and then 1080x1920.
    const QSize pixels = turned ? screen->modePixels_.transposed() : screen->modePixels_;
    screen->geometry_ = QRect(screen->position_, pixels / screen->scale_);
    if (screen->name_.isEmpty())
        screen->name_ = screen->model_;
    // Set before the callback, so that ready() is already true inside it.
    screen->ready_ = true;
    screen->onDone_(*screen);
}

}  // namespace wayland_platform
