/*
 * The constructor makes one block of memory and wraps it twice, as a wl_buffer for the compositor
 * and as a QImage for drawing; an empty size or failed allocation leaves buffer_ null, which
 * valid() reports. SetBusy() then marks the buffer as handed over, and the release event clears
 * the mark.
 */
#include "shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

namespace wayland_platform {

const wl_buffer_listener ShmBuffer::Listener = {OnRelease};

ShmBuffer::ShmBuffer(wl_shm* shm, QSize pixels, QImage::Format format)
{
    const int stride = pixels.width() * 4;
    // Four bytes a pixel: 100 by 50 pixels give a stride of 400 and 20000 bytes.
    bytes_ = static_cast<std::size_t>(stride) * pixels.height();
    if (bytes_ == 0)
        return;
    const int fd = memfd_create("mouse-update-rate-window", MFD_CLOEXEC);
    if (fd < 0)
        return;
    if (ftruncate(fd, static_cast<off_t>(bytes_)) == 0) {
        memory_ = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (memory_ == MAP_FAILED) {
            memory_ = nullptr;
        } else {
            // XRGB8888 and ARGB8888 are QImage's RGB32 and premultiplied ARGB32
            // on a little-endian machine.
            const auto shmFormat = format == QImage::Format_ARGB32_Premultiplied ? WL_SHM_FORMAT_ARGB8888
                                                                                 : WL_SHM_FORMAT_XRGB8888;
            wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes_));
            buffer_ = wl_shm_pool_create_buffer(pool, 0, pixels.width(), pixels.height(), stride, shmFormat);
            // The buffer keeps the pool's memory alive, so the pool need not be held.
            wl_shm_pool_destroy(pool);
            wl_buffer_add_listener(buffer_, &Listener, this);
            // The QImage neither copies nor frees the memory. Drawing while another QImage shares
            // it would make Qt detach it, and the pixels would miss the compositor.
            image_ = QImage(static_cast<uchar*>(memory_), pixels.width(), pixels.height(), stride, format);
            stale_ = QRect(QPoint(), pixels);
        }
    }
    // The mapping outlives the descriptor, so it is closed whether or not the mapping succeeded.
    close(fd);
}

ShmBuffer::~ShmBuffer()
{
    if (buffer_ != nullptr)
        wl_buffer_destroy(buffer_);
    if (memory_ != nullptr)
        munmap(memory_, bytes_);
}

void ShmBuffer::OnRelease(void* data, wl_buffer*)
{
    static_cast<ShmBuffer*>(data)->busy_ = false;
}

}  // namespace wayland_platform
