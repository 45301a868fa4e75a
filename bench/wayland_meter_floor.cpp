// The floor of a Wayland transport that reads the socket on the GUI thread:
// the bare xdg-shell client of wayland_baseline.cpp, plus the meter's work on
// every motion and a paced repaint of the two readouts, as the program does
// it, with nothing else in between.
//
// - Each motion runs what the form's move handler runs: RecordMove, then the
//   interval and rate texts kept as the readouts' captions (no allocation).
// - The readouts are repainted at most once per 60 Hz frame, and only when a
//   text changed, into one of two wl_shm buffers: Qt's raster engine draws
//   the texts (QPainter on a QImage over the shared memory), as a platform
//   plugin's backing store would; only the readouts whose text differs from
//   the buffer on screen are damaged, and a buffer held by the compositor is
//   never drawn into.
// - QGuiApplication is made on the offscreen platform only so that the font
//   database (fontconfig) is there; its event loop never runs.
//
// Reports through bench_report.h, as the bare client does: snapshots on
// SIGUSR1, "first_paint_ms" and "pointer_enter X Y". Each run of RecordMove
// counts one handled move, read where the program's counting build reads it.
#include "bench_report.h"
#include "decimal_mark.h"
#include "form_layout.h"
#include "move_meter.h"

#include <wayland-client.h>

#include "xdg-shell-client-protocol.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <optional>
#include <poll.h>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr int FloorWidth = form_layout::ClientWidth;  // the program's client size
constexpr int FloorHeight = form_layout::ClientHeight;
constexpr int Stride = FloorWidth * 4;
constexpr int BufferBytes = Stride * FloorHeight;
constexpr QRgb ButtonFace = 0xFFF0F0F0;
constexpr std::int64_t FramePeriodNs = 1'000'000'000 / 60;
constexpr std::size_t MaxText = 63;  // as TControl::MaxCaptionLength

// The two readouts where the stored layout puts them: Label1, Label2.
struct ReadoutPlace {
    int x;
    int y;
    int height;
};
constexpr std::array<ReadoutPlace, 2> Readouts = {{{72, 128, 37}, {248, 128, 37}}};
constexpr int ReadoutPixelSize = 32;  // FontHeight -32 in the layout

struct Text {
    std::array<char, MaxText> chars{};
    std::size_t length = 0;
    std::string_view View() const { return {chars.data(), length}; }
    bool Set(std::string_view text)  // true when it changed
    {
        text = text.substr(0, MaxText);
        if (text == View())
            return false;
        std::copy(text.begin(), text.end(), chars.begin());
        length = text.size();
        return true;
    }
};

struct ShmBuffer {
    wl_buffer* buffer = nullptr;
    QImage image;  // over the shared memory
    bool busy = false;  // attached, not yet released by the compositor
    std::array<Text, 2> shown;  // what each readout shows in this buffer
    std::array<QRect, 2> drawn;  // where it was drawn
};

struct Floor {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_surface* surface = nullptr;
    std::array<ShmBuffer, 2> buffers;
    ShmBuffer* onScreen = nullptr;
    std::array<Text, 2> captions;  // the readouts' current texts
    QFont readoutFont;
    bool configured = false;
    bool painted = false;
    bool entered = false;
    bool closed = false;
    bool repaintWanted = false;
    std::int64_t lastRepaintNs = -FramePeriodNs;
};

// --- The move handler: the form's, minus Qt ---------------------------------

std::int64_t CountingFrequency() { return 1'000'000'000; }
std::int64_t CountingRead()
{
    const std::int64_t now = MonotonicNs();
    RecordHandledMove(now);
    Bench.lastMoveNs.store(now, std::memory_order_relaxed);
    return now;
}

void HandleMove(Floor& floor)
{
    const std::optional<MoveTexts> texts = RecordMove();
    if (!texts)
        return;
    const bool changed = floor.captions[0].Set(texts->interval) | floor.captions[1].Set(texts->rate);
    floor.repaintWanted |= changed;
}

// --- Repaint: only what changed, into a buffer the compositor does not hold --

void Repaint(Floor& floor);

void OnBufferRelease(void* data, wl_buffer*)
{
    static_cast<ShmBuffer*>(data)->busy = false;
}
constexpr wl_buffer_listener BufferListener = {OnBufferRelease};

bool MakeBuffer(wl_shm* shm, ShmBuffer& out)
{
    const int fd = memfd_create("wayland-meter-floor", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, BufferBytes) != 0)
        return false;
    void* pixels = mmap(nullptr, BufferBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        return false;
    }
    // WL_SHM_FORMAT_XRGB8888 is QImage's RGB32 on a little-endian machine.
    out.image = QImage(static_cast<uchar*>(pixels), FloorWidth, FloorHeight, Stride, QImage::Format_RGB32);
    out.image.fill(ButtonFace);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, BufferBytes);
    out.buffer = wl_shm_pool_create_buffer(pool, 0, FloorWidth, FloorHeight, Stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(out.buffer, &BufferListener, &out);
    return true;
}

void OnFrameDone(void* data, wl_callback* callback, std::uint32_t)
{
    wl_callback_destroy(callback);
    auto* floor = static_cast<Floor*>(data);
    if (!floor->painted) {
        floor->painted = true;
        WriteBenchFact("first_paint_ms %.1f", MsSinceLaunch());
    }
}
constexpr wl_callback_listener FrameListener = {OnFrameDone};

// The buffer to draw into: one the compositor does not hold, preferably not
// the one on screen; null while it holds both.
ShmBuffer* FreeBuffer(Floor& floor)
{
    ShmBuffer* free = nullptr;
    for (ShmBuffer& buffer : floor.buffers)
        if (!buffer.busy && (free == nullptr || free == floor.onScreen))
            free = &buffer;
    return free;
}

void Repaint(Floor& floor)
{
    ShmBuffer* target = FreeBuffer(floor);
    if (target == nullptr)
        return;  // the next release wakes the loop, which tries again
    floor.repaintWanted = false;
    floor.lastRepaintNs = MonotonicNs();

    QPainter painter(&target->image);
    painter.setFont(floor.readoutFont);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(floor.readoutFont);
    for (std::size_t i = 0; i < Readouts.size(); ++i) {
        const Text& caption = floor.captions[i];
        if (target->shown[i].View() == caption.View())
            continue;
        const QString text = QString::fromLatin1(caption.View().data(), static_cast<qsizetype>(caption.length));
        const QRect place(Readouts[i].x, Readouts[i].y, metrics.horizontalAdvance(text), Readouts[i].height);
        painter.fillRect(target->drawn[i], QColor::fromRgb(ButtonFace));
        painter.fillRect(place, QColor::fromRgb(ButtonFace));
        painter.drawText(place, Qt::AlignLeft | Qt::AlignVCenter, text);
        target->shown[i].Set(caption.View());
        target->drawn[i] = place;
    }
    painter.end();

    wl_surface_attach(floor.surface, target->buffer, 0, 0);
    for (std::size_t i = 0; i < Readouts.size(); ++i) {
        if (floor.onScreen != nullptr && floor.onScreen->shown[i].View() == target->shown[i].View())
            continue;
        const QRect damage = floor.onScreen != nullptr ? target->drawn[i].united(floor.onScreen->drawn[i])
                                                       : target->drawn[i];
        wl_surface_damage_buffer(floor.surface, damage.x(), damage.y(), damage.width(), damage.height());
    }
    if (floor.onScreen == nullptr)
        wl_surface_damage_buffer(floor.surface, 0, 0, FloorWidth, FloorHeight);
    if (!floor.painted)
        wl_callback_add_listener(wl_surface_frame(floor.surface), &FrameListener, &floor);
    wl_surface_commit(floor.surface);
    target->busy = true;
    floor.onScreen = target;
}

// --- Pointer, seat, shell: as the bare client -----------------------------------

void OnPointerEnter(void* data, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y)
{
    auto* floor = static_cast<Floor*>(data);
    if (!floor->entered) {
        floor->entered = true;
        WriteBenchFact("pointer_enter %d %d", wl_fixed_to_int(x), wl_fixed_to_int(y));
    }
}
void OnPointerLeave(void*, wl_pointer*, std::uint32_t, wl_surface*) {}
void OnPointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t)
{
    HandleMove(*static_cast<Floor*>(data));
}
void OnPointerButton(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void OnPointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void OnPointerFrame(void*, wl_pointer*) {}
void OnPointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void OnPointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void OnPointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
constexpr wl_pointer_listener PointerListener = {
    OnPointerEnter, OnPointerLeave, OnPointerMotion, OnPointerButton, OnPointerAxis,
    OnPointerFrame, OnPointerAxisSource, OnPointerAxisStop, OnPointerAxisDiscrete,
    nullptr,  // axis_value120: newer than the seat version bound
};

void OnSeatCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities)
{
    auto* floor = static_cast<Floor*>(data);
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) != 0 && floor->pointer == nullptr) {
        floor->pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(floor->pointer, &PointerListener, floor);
    }
}
void OnSeatName(void*, wl_seat*, const char*) {}
constexpr wl_seat_listener SeatListener = {OnSeatCapabilities, OnSeatName};

void OnPing(void*, xdg_wm_base* wmBase, std::uint32_t serial) { xdg_wm_base_pong(wmBase, serial); }
constexpr xdg_wm_base_listener WmBaseListener = {OnPing};

void OnSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial)
{
    auto* floor = static_cast<Floor*>(data);
    xdg_surface_ack_configure(surface, serial);
    if (floor->configured)
        return;
    floor->configured = true;
    Repaint(*floor);
}
constexpr xdg_surface_listener SurfaceListener = {OnSurfaceConfigure};

void OnToplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
void OnToplevelClose(void* data, xdg_toplevel*) { static_cast<Floor*>(data)->closed = true; }
constexpr xdg_toplevel_listener ToplevelListener = {OnToplevelConfigure, OnToplevelClose, nullptr, nullptr};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version)
{
    auto* floor = static_cast<Floor*>(data);
    const auto bind = [&](const wl_interface* wanted, std::uint32_t newest) {
        return wl_registry_bind(registry, name, wanted, version < newest ? version : newest);
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        floor->compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        floor->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        floor->wmBase = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 2));
        xdg_wm_base_add_listener(floor->wmBase, &WmBaseListener, floor);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && floor->seat == nullptr) {
        floor->seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        wl_seat_add_listener(floor->seat, &SeatListener, floor);
    }
}
void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener RegistryListener = {OnGlobal, OnGlobalRemove};

// --- The loop: one read per wake-up, the repaint paced to the frame ------------

// Nanoseconds until the paced repaint is due; -1 when none is wanted or
// both buffers are held.
std::int64_t NsUntilRepaint(Floor& floor)
{
    if (!floor.repaintWanted || !floor.configured || FreeBuffer(floor) == nullptr)
        return -1;
    return std::max<std::int64_t>(0, floor.lastRepaintNs + FramePeriodNs - MonotonicNs());
}

int RunEventLoop(wl_display* display, Floor& floor)
{
    pollfd socket{wl_display_get_fd(display), POLLIN, 0};
    while (!floor.closed) {
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0)
                return 1;
        }
        wl_display_flush(display);
        const std::int64_t waitNs = NsUntilRepaint(floor);
        const timespec wait{static_cast<time_t>(waitNs / 1'000'000'000), static_cast<long>(waitNs % 1'000'000'000)};
        const int ready = ppoll(&socket, 1, waitNs < 0 ? nullptr : &wait, nullptr);
        if (ready < 0) {
            wl_display_cancel_read(display);
            if (errno == EINTR)
                continue;
            return 1;
        }
        if (ready == 0)
            wl_display_cancel_read(display);
        else if (wl_display_read_events(display) < 0)
            return 1;
        if (wl_display_dispatch_pending(display) < 0)
            return 1;
        if (NsUntilRepaint(floor) == 0)
            Repaint(floor);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    OpenBenchReport(TermHandling::SnapshotOnTerm);
    LoadDecimalMark();
    SetMeterCounter(MeterCounter{CountingFrequency, CountingRead});
    StartMeter();

    // The font database only: no window, no event loop.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication fonts(argc, argv);

    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr)
        return 1;
    Floor floor;
    // The face the program draws the layout's "MS Sans Serif" with.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                QStringLiteral("Arial")});
    floor.readoutFont = QFont(QStringLiteral("MS Sans Serif"));
    floor.readoutFont.setPixelSize(ReadoutPixelSize);
    floor.captions[0].Set("25");
    floor.captions[1].Set("40");
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &RegistryListener, &floor);
    wl_display_roundtrip(display);
    if (floor.compositor == nullptr || floor.shm == nullptr || floor.wmBase == nullptr || floor.seat == nullptr)
        return 1;
    for (ShmBuffer& buffer : floor.buffers)
        if (!MakeBuffer(floor.shm, buffer))
            return 1;

    floor.surface = wl_compositor_create_surface(floor.compositor);
    xdg_surface* shellSurface = xdg_wm_base_get_xdg_surface(floor.wmBase, floor.surface);
    xdg_surface_add_listener(shellSurface, &SurfaceListener, &floor);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(shellSurface);
    xdg_toplevel_add_listener(toplevel, &ToplevelListener, &floor);
    xdg_toplevel_set_title(toplevel, "wayland meter floor");
    xdg_toplevel_set_app_id(toplevel, "wayland-meter-floor");
    xdg_toplevel_set_min_size(toplevel, FloorWidth, FloorHeight);
    xdg_toplevel_set_max_size(toplevel, FloorWidth, FloorHeight);
    wl_surface_commit(floor.surface);

    return RunEventLoop(display, floor);
}
