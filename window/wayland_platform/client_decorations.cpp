#include "client_decorations.h"

#include <dlfcn.h>
#include <link.h>

#include <libdecor.h>

#include "display_exit.h"

namespace wayland_platform {

namespace {

// An error while libdecor starts makes Open decline; one later ends the program.
bool starting = false;
bool failedWhileStarting = false;

void OnError(libdecor*, libdecor_error, const char* message)
{
    if (starting) {
        failedWhileStarting = true;
        return;
    }
    ExitForWindowFrameError(message);
}

// libdecor's listeners have reserved slots to fill with nulls.
libdecor_interface MakeInterface()
{
    libdecor_interface listener{};
    listener.error = OnError;
    return listener;
}
libdecor_interface Interface = MakeInterface();

// libdecor 0.1 keeps the one plugin it chose loaded and, finding none, falls
// back on one of its own that draws nothing; a plugin is a loaded object that
// names itself to libdecor.
int FindPlugin(dl_phdr_info* info, std::size_t, void* found)
{
    if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0')
        return 0;
    void* object = dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD);
    if (object == nullptr)
        return 0;
    const bool plugin = dlsym(object, "libdecor_plugin_description") != nullptr;
    dlclose(object);
    *static_cast<bool*>(found) = plugin;
    return plugin ? 1 : 0;
}

bool PluginLoaded()
{
    bool found = false;
    dl_iterate_phdr(FindPlugin, &found);
    return found;
}

}  // namespace

std::unique_ptr<ClientDecorations> ClientDecorations::Open(wl_display* display)
{
    starting = true;
    failedWhileStarting = false;
    libdecor* context = libdecor_new(display, &Interface);
    std::unique_ptr<ClientDecorations> decorations(new ClientDecorations(context));
    // libdecor's globals, then its plugin's, then the plugin's check of the
    // shared-memory formats: every frame made after this is a toplevel at once.
    bool ready = PluginLoaded();
    for (int trip = 0; trip < 2 && ready; ++trip)
        ready = wl_display_roundtrip(display) >= 0;
    starting = false;
    if (!ready || failedWhileStarting)
        return nullptr;
    return decorations;
}

ClientDecorations::~ClientDecorations()
{
    libdecor_unref(context_);
}

}  // namespace wayland_platform
