// A window's pixels in memory shared with the compositor: one wl_buffer over
// an anonymous file, seen by the program as a QImage. It remembers whether
// the compositor still holds it and which of its pixels are older than the
// window's latest contents.
#pragma once

#include <QImage>
#include <QRegion>
#include <QSize>

#include <wayland-client.h>

namespace wayland_platform {

class ShmBuffer
{
public:
    // An invalid buffer when the memory cannot be had.
    ShmBuffer(wl_shm* shm, QSize pixels, QImage::Format format);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    bool valid() const { return buffer_ != nullptr; }
    wl_buffer* buffer() const { return buffer_; }
    QImage& image() { return image_; }
    QSize size() const { return image_.size(); }
    // Attached and not yet released by the compositor: not to be drawn into.
    bool busy() const { return busy_; }
    void SetBusy() { busy_ = true; }
    // Pixels that differ from the window's latest contents; all of them at first.
    QRegion& stale() { return stale_; }

private:
    static void OnRelease(void* data, wl_buffer*);
    static const wl_buffer_listener Listener;

    wl_buffer* buffer_ = nullptr;
    void* memory_ = nullptr;
    std::size_t bytes_ = 0;
    QImage image_;
    QRegion stale_;
    bool busy_ = false;
};

}  // namespace wayland_platform
