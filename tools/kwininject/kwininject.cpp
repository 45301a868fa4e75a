/*
 * Finds kwin's fake-input global in the Wayland registry and turns pointer and key calls into
 * requests on it. Both device classes open their connection first, then hand it to one shared
 * helper that checks the offered version, binds, authenticates and returns the device they send
 * on. Motions are only flushed, so a caller that needs them handled must call Sync afterwards,
 * while buttons and keys sync on their own.
 */
#include "kwininject.h"

#include <wayland-client.h>

#include "fake-input-client-protocol.h"

#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "injector_main.h"
#include "paced_command_line.h"

namespace kwininject {

namespace {

// Absolute motion came with version 3 of the interface, keys with 4.
constexpr std::uint32_t AbsoluteMotionVersion = 3;
constexpr std::uint32_t KeysVersion = 4;

// What the registry offers of fake input: its global's name and version.
struct Offer {
    // Stays 0 until a matching global arrives, which is how the helper tells that nothing was
    // offered.
    std::uint32_t name = 0;
    std::uint32_t version = 0;
};

// Called once per advertised global while the round trip below dispatches events; `data` is the
// helper's Offer.
void Global(void* data, wl_registry*, std::uint32_t name, const char* interface,
            std::uint32_t version)
{
    if (std::string_view(interface) == org_kde_kwin_fake_input_interface.name)
        *static_cast<Offer*>(data) = {name, version};
}

// Does nothing, but must exist: libwayland aborts when an event arrives for a null listener entry.
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

// kwin's fake input at `version`, bound and authenticated on `connection`
// (`why` is what kwin is told the device is for). Throws when kwin does not
// offer it to this client, or offers an older version.
org_kde_kwin_fake_input* AuthenticatedFakeInput(pointer_pacing::WaylandConnection& connection,
                                                std::uint32_t version, const char* why)
{
    Offer offer;
    static const wl_registry_listener registryListener = {Global, GlobalRemove};
    wl_registry* registry = wl_display_get_registry(connection.Display());
    wl_registry_add_listener(registry, &registryListener, &offer);
    // The globals arrive as events, so `offer` is filled only once this returns.
    wl_display_roundtrip(connection.Display());

    // The missing global is tested first, since its version is 0 too. With version 3 offered, a
    // request for 4 gets the keys text.
    const char* refusal =
        offer.name == 0 ? "the compositor offers this client no org_kde_kwin_fake_input (kwin grants "
                          "it to executables its desktop entries name, or to every client with "
                          "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1)"
        : offer.version < version
            ? (version == KeysVersion
                   ? "the compositor's org_kde_kwin_fake_input has no keys (before version 4)"
                   : "the compositor's org_kde_kwin_fake_input has no absolute motion (before version 3)")
            : nullptr;
    if (refusal != nullptr) {
        wl_registry_destroy(registry);
        throw std::runtime_error(refusal);
    }
    auto* input = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, offer.name, &org_kde_kwin_fake_input_interface, version));
    // Both paths destroy the registry before `offer` leaves scope, because its listener holds a
    // pointer to it.
    wl_registry_destroy(registry);
    // kwin ignores every request of a device before it is authenticated.
    org_kde_kwin_fake_input_authenticate(input, "mouse update rate tests", why);
    connection.Sync();
    return input;
}

}  // namespace

FakePointer::FakePointer(const char* display)
    : connection_(display), input_(AuthenticatedFakeInput(connection_, AbsoluteMotionVersion,
                                                          "moves the pointer over the window under test"))
{
}

FakePointer::~FakePointer()
{
    // Runs before the members are destroyed, so the connection still exists here.
    org_kde_kwin_fake_input_destroy(input_);
}

void FakePointer::Button(std::uint32_t button, bool pressed)
{
    org_kde_kwin_fake_input_button(input_, button,
                                   pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    Sync();
}

void FakePointer::SendMotion(int x, int y)
{
    // The protocol takes 24.8 fixed point: x = 100 travels as 25600.
    org_kde_kwin_fake_input_pointer_motion_absolute(input_, wl_fixed_from_int(x),
                                                    wl_fixed_from_int(y));
    connection_.Flush();
}

FakeKeyboard::FakeKeyboard(const char* display)
    : connection_(display),
      input_(AuthenticatedFakeInput(connection_, KeysVersion, "presses keys in the window under test"))
{
}

FakeKeyboard::~FakeKeyboard()
{
    org_kde_kwin_fake_input_destroy(input_);
}

void FakeKeyboard::Send(std::uint32_t key, bool pressed)
{
    org_kde_kwin_fake_input_keyboard_key(input_, key,
                                         pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    connection_.Sync();
}

std::optional<std::string> ParseCommandLine(int argc, const char* const* argv, MoveRun& run)
{
    return pointer_pacing::ParsePacedCommandLine(argc, argv, {run.rateHz, run.count, run.area});
}

std::optional<std::string> ParseRunLine(const std::string& line, MoveRun& run)
{
    // Passing ParseCommandLine makes a line accept the same options as the command line.
    return pointer_pacing::ParseRunLine("kwininject", line, run, ParseCommandLine);
}

}  // namespace kwininject
