/*
 * Finds the compositor's outputs and virtual-pointer manager, then sends pointer reports at a
 * steady pace. The constructor folds the outputs into one rectangle, layout_, which is computed
 * once and which Motion uses to place each position. Motion and button requests take effect as a
 * group when Frame closes and flushes them, and Sync waits until the compositor has handled them.
 * InjectMoves flushes after each report but syncs only after the last, so the paced loop does not
 * wait for round trips.
 */
#include "wlinject.h"

#include <wayland-client.h>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "deadline_clock.h"
#include "paced_command_line.h"

namespace wlinject {

namespace {

// The protocol's timestamps: milliseconds, wrapping.
std::uint32_t NowMs()
{
    const timespec t = pointer_pacing::Now();
    // Whole milliseconds, rounded down: 12 s and 345,678,901 ns give 12,345.
    return static_cast<std::uint32_t>(static_cast<unsigned long long>(t.tv_sec) * 1000U +
                                      static_cast<unsigned long long>(t.tv_nsec) / 1'000'000U);
}

}  // namespace

// What the registry offers: the seat, the virtual-pointer manager, and the
// outputs with their place and current mode.
struct VirtualPointer::Globals {
    // Allocated one by one and kept by pointer, because the output listener holds the record's
    // address and a growing vector would move records stored by value.
    struct Output {
        wl_output* output = nullptr;
        int x = 0, y = 0, width = 0, height = 0;
    };

    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
    std::vector<Output*> outputs;

    // Must run while the connection is still open. Each output proxy is destroyed before its
    // record is freed, so no event can be delivered to freed memory.
    ~Globals()
    {
        for (Output* output : outputs) {
            wl_output_destroy(output->output);
            delete output;
        }
        if (manager != nullptr)
            zwlr_virtual_pointer_manager_v1_destroy(manager);
        if (seat != nullptr)
            wl_seat_destroy(seat);
    }

    static void OutputGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t,
                               int32_t, const char*, const char*, int32_t)
    {
        auto* output = static_cast<Output*>(data);
        output->x = x;
        output->y = y;
    }
    static void OutputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height,
                           int32_t)
    {
        // An output may announce several modes; only the current one gives its size.
        if ((flags & WL_OUTPUT_MODE_CURRENT) == 0)
            return;
        auto* output = static_cast<Output*>(data);
        output->width = width;
        output->height = height;
    }
    // These events carry nothing the layout uses, but libwayland needs a function for each event
    // that can arrive.
    static void OutputDone(void*, wl_output*) {}
    static void OutputScale(void*, wl_output*, int32_t) {}
    static void OutputText(void*, wl_output*, const char*) {}

    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t)
    {
        // Outputs are bound at version 2 below, which brings the done and scale events. The last
        // two slots, name and description, belong to version 4.
        static const wl_output_listener outputListener = {OutputGeometry, OutputMode, OutputDone,
                                                          OutputScale,    OutputText, OutputText};
        auto* globals = static_cast<Globals*>(data);
        const std::string_view offered = interface;
        if (offered == wl_seat_interface.name && globals->seat == nullptr) {
            globals->seat =
                static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        } else if (offered == zwlr_virtual_pointer_manager_v1_interface.name) {
            globals->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
        } else if (offered == wl_output_interface.name) {
            auto* output = new Output;
            output->output =
                static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
            wl_output_add_listener(output->output, &outputListener, output);
            globals->outputs.push_back(output);
        }
    }
    static void GlobalRemove(void*, wl_registry*, uint32_t) {}
};

VirtualPointer::VirtualPointer(const char* display) : connection_(display)
{
    // On the heap, since the registry listener keeps this address and the output proxies outlive
    // the constructor.
    globals_ = new Globals;
    static const wl_registry_listener registryListener = {Globals::Global, Globals::GlobalRemove};
    wl_registry* registry = wl_display_get_registry(connection_.Display());
    wl_registry_add_listener(registry, &registryListener, globals_);
    // The first round trip brings the globals, the second the outputs' modes.
    wl_display_roundtrip(connection_.Display());
    // The bind requests go out from callbacks that run during the first trip, so the outputs'
    // replies can only be counted on after another one.
    wl_display_roundtrip(connection_.Display());
    wl_registry_destroy(registry);

    // A missing seat is no error: the protocol lets the virtual pointer be created with a null
    // seat.
    const char* missing = globals_->manager == nullptr ? "zwlr_virtual_pointer_manager_v1"
                          : globals_->outputs.empty()  ? "an output"
                                                       : nullptr;
    if (missing != nullptr) {
        // Deleted by hand because ~VirtualPointer does not run after a throw here. connection_ is
        // already a complete member, so it closes itself afterwards.
        delete globals_;
        throw std::runtime_error(std::string("the compositor offers no ") + missing);
    }

    // Starts inside out so that the first output replaces all four values; the check above
    // guarantees there is one. Outputs of 1280x1024 at (-1280, 0) and 1920x1080 at (0, 0) give
    // left -1280, right 1920 and bottom 1080, so layout_ is {-1280, 0, 3200, 1080}.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const Globals::Output* output : globals_->outputs) {
        left = std::min(left, output->x);
        top = std::min(top, output->y);
        right = std::max(right, output->x + output->width);
        bottom = std::max(bottom, output->y + output->height);
    }
    layout_ = {left, top, right - left, bottom - top};
    pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals_->manager,
                                                                       globals_->seat);
    Sync();
}

VirtualPointer::~VirtualPointer()
{
    // The pointer goes first, then the manager and the seat. The connection_ member is destroyed
    // after this body and flushes the queued destroy requests.
    zwlr_virtual_pointer_v1_destroy(pointer_);
    delete globals_;
}

// Queues one motion without sending it; Frame must follow. Positions are shifted to the layout's
// own corner: with layout_ {-1280, 0, 3200, 1080}, (100, 50) goes out as 1380 of 3200 across and
// 50 of 1080 down. Positions outside are clamped to the edge, which also keeps the unsigned casts
// from seeing a negative number.
void VirtualPointer::Motion(int x, int y)
{
    // Positions span the whole layout: x_extent pixels across, y_extent down.
    const int layoutX = std::clamp(x - layout_.x, 0, layout_.width);
    const int layoutY = std::clamp(y - layout_.y, 0, layout_.height);
    zwlr_virtual_pointer_v1_motion_absolute(pointer_, NowMs(), static_cast<uint32_t>(layoutX),
                                            static_cast<uint32_t>(layoutY),
                                            static_cast<uint32_t>(layout_.width),
                                            static_cast<uint32_t>(layout_.height));
    // Keeps the caller's position, before the shift and the clamp, in the same coordinates as
    // run.area, because InjectMoves gives both to FirstStep.
    last_ = std::pair(x, y);
}

void VirtualPointer::Frame()
{
    zwlr_virtual_pointer_v1_frame(pointer_);
    // Without the flush the report would sit in the client's buffer, and its send time would no
    // longer follow the pacer.
    connection_.Flush();
}

void VirtualPointer::MoveTo(int x, int y)
{
    Motion(x, y);
    Frame();
    Sync();
}

void VirtualPointer::Button(std::uint32_t button, bool pressed)
{
    zwlr_virtual_pointer_v1_button(pointer_, NowMs(), button,
                                   pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    Frame();
    Sync();
}

RunResult VirtualPointer::InjectMoves(const MoveRun& run)
{
    // Both checks come before the first request, so a refused run leaves the pointer where it was.
    pointer_pacing::CheckRun(run.rateHz, run.area, "reports");
    if (run.motionsPerFrame < 1)
        throw std::invalid_argument("a report needs at least one motion");

    // Start the walk where the last motion did not go, so the first one moves too.
    long step = pointer_pacing::FirstStep(run.area, last_);
    int x = 0, y = 0;

    const pointer_pacing::Pacer pacer(run.rateHz);
    for (long frame = 0; frame < run.frames; ++frame) {
        // The tick is the report's index, so the rate counts reports, however many motions each
        // one holds.
        pacer.SleepUntilTick(frame);
        for (int motion = 0; motion < run.motionsPerFrame; ++motion) {
            // The step advances per motion and carries over between reports: with 4 motions per
            // frame, the second report starts 4 steps after the first.
            WalkPosition(run.area, step++, x, y);
            Motion(x, y);
        }
        Frame();
    }
    // Read before Sync, so the time spent waiting for the compositor to catch up is not counted.
    const double seconds = pacer.SecondsSinceStart();
    Sync();
    // Motions first, then reports: 5 frames of 4 motions return 20 and 5. With no frames the loop
    // is skipped and both are 0.
    return {run.frames * run.motionsPerFrame, run.frames, seconds};
}

std::optional<std::string> ParseCommandLine(int argc, const char* const* argv, MoveRun& run)
{
    return pointer_pacing::ParsePacedCommandLine(
        argc, argv, {run.rateHz, run.frames, run.area},
        [&run](std::string_view option, std::string_view value) -> std::optional<bool> {
            // The callback has three answers: true accepts the value, false refuses it, and
            // nullopt says the option is not one of this tool's own. "--per-frame 0" parses as a
            // number but gives false.
            if (option == "--per-frame")
                return pointer_pacing::ParseNumber(value, run.motionsPerFrame) &&
                       run.motionsPerFrame >= 1;
            return std::nullopt;
        });
}

}  // namespace wlinject
