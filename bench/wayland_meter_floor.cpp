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
#include "wayland_bare_window.h"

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
#include <cstdint>
#include <optional>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr int FloorWidth = bare_wayland::Width;  // the program's client size
constexpr int FloorHeight = bare_wayland::Height;
constexpr int Stride = FloorWidth * 4;
constexpr int BufferBytes = Stride * FloorHeight;
constexpr QRgb ButtonFace = 0xFF000000 | form_layout::FaceColorRgb;
constexpr std::int64_t FramePeriodNs = 1'000'000'000 / 60;
constexpr std::size_t MaxText = form_layout::MaxCaptionLength;

// The two readouts where the stored layout puts them, in their font.
constexpr std::array<const form_layout::Control*, 2> Readouts = {
    &form_layout::Controls[form_layout::Label1Index], &form_layout::Controls[form_layout::Label2Index]};
constexpr form_layout::Font ReadoutFont = form_layout::Controls[form_layout::Label1Index].font;
static_assert(ReadoutFont.height < 0, "a character height in pixels");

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
    bare_wayland::Window window;
    std::array<ShmBuffer, 2> buffers;
    ShmBuffer* onScreen = nullptr;
    std::array<Text, 2> captions;  // the readouts' current texts
    QFont readoutFont;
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

void HandleMove(void* owner)
{
    auto& floor = *static_cast<Floor*>(owner);
    const std::optional<MoveTexts> texts = RecordMove();
    if (!texts)
        return;
    const bool changed = floor.captions[0].Set(texts->interval) | floor.captions[1].Set(texts->rate);
    floor.repaintWanted |= changed;
}

// --- Repaint: only what changed, into a buffer the compositor does not hold --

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
        const QRect place(Readouts[i]->left, Readouts[i]->top, metrics.horizontalAdvance(text), Readouts[i]->height);
        painter.fillRect(target->drawn[i], QColor::fromRgb(ButtonFace));
        painter.fillRect(place, QColor::fromRgb(ButtonFace));
        painter.drawText(place, Qt::AlignLeft | Qt::AlignVCenter, text);
        target->shown[i].Set(caption.View());
        target->drawn[i] = place;
    }
    painter.end();

    wl_surface* surface = floor.window.surface;
    wl_surface_attach(surface, target->buffer, 0, 0);
    for (std::size_t i = 0; i < Readouts.size(); ++i) {
        if (floor.onScreen != nullptr && floor.onScreen->shown[i].View() == target->shown[i].View())
            continue;
        const QRect damage = floor.onScreen != nullptr ? target->drawn[i].united(floor.onScreen->drawn[i])
                                                       : target->drawn[i];
        wl_surface_damage_buffer(surface, damage.x(), damage.y(), damage.width(), damage.height());
    }
    if (floor.onScreen == nullptr)
        wl_surface_damage_buffer(surface, 0, 0, FloorWidth, FloorHeight);
    if (!floor.window.painted)
        bare_wayland::WatchFirstPaint(floor.window);
    wl_surface_commit(surface);
    target->busy = true;
    floor.onScreen = target;
}

// --- The repaint, paced to the frame ---------------------------------------------

// Nanoseconds until the paced repaint is due; -1 when none is wanted or
// both buffers are held.
std::int64_t NsUntilRepaint(Floor& floor)
{
    if (!floor.repaintWanted || !floor.window.configured || FreeBuffer(floor) == nullptr)
        return -1;
    return std::max<std::int64_t>(0, floor.lastRepaintNs + FramePeriodNs - MonotonicNs());
}

void OnFirstConfigure(void* owner) { Repaint(*static_cast<Floor*>(owner)); }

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
    const QString family = QString::fromLatin1(ReadoutFont.name.data(), static_cast<qsizetype>(ReadoutFont.name.size()));
    QFont::insertSubstitutions(family, {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                        QStringLiteral("Arial")});
    floor.readoutFont = QFont(family);
    floor.readoutFont.setPixelSize(-ReadoutFont.height);
    for (std::size_t i = 0; i < Readouts.size(); ++i)
        floor.captions[i].Set(Readouts[i]->caption);
    floor.window.owner = &floor;
    floor.window.onMotion = HandleMove;
    floor.window.onFirstConfigure = OnFirstConfigure;
    if (!bare_wayland::BindGlobals(display, floor.window))
        return 1;
    for (ShmBuffer& buffer : floor.buffers)
        if (!MakeBuffer(floor.window.shm, buffer))
            return 1;
    bare_wayland::OpenToplevel(floor.window, "wayland meter floor", "wayland-meter-floor");
    return bare_wayland::RunEventLoop(
        display, floor.window, [&floor] { return NsUntilRepaint(floor); }, [&floor] { Repaint(floor); });
}
