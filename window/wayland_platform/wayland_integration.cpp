#include "wayland_integration.h"

#include <QtGui/private/qgenericunixeventdispatcher_p.h>
#include <QtGui/private/qgenericunixfontdatabase_p.h>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qspiaccessiblebridge_p.h>
#include <QtGui/private/qunixeventdispatcher_qpa_p.h>
#include <qpa/qplatforminputcontextfactory_p.h>
#include <qpa/qplatformtheme.h>
#include <qpa/qwindowsysteminterface.h>

#include <string_view>
#include <typeinfo>

#include "hover_handler.h"
#include "qt_private_api.h"
#include "wayland_backing_store.h"
#include "wayland_connection.h"
#include "wayland_window.h"

namespace wayland_platform {

namespace {

bool NeedsGlibLoop(const QPlatformTheme* theme)
{
    // GTK's theme is a plugin of Qt's (libqgtk3) with no name of its own to ask.
    return theme != nullptr && std::string_view(typeid(*theme).name()).find("QGtk3Theme") != std::string_view::npos;
}

}  // namespace

Integration::Integration(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)),
      fonts_(std::make_unique<QGenericUnixFontDatabase>()),
      services_(std::make_unique<qt_private_api::UnixServices>()),
      nativeInterface_(std::make_unique<QPlatformNativeInterface>())
{
}

Integration::~Integration()
{
    // connection_ is declared first and would otherwise be destroyed last. Resetting it here
    // reports the screens' removal to Qt while the other members still exist.
    connection_.reset();
}

// Start() connects to the event dispatcher's signals, and Qt calls this once the dispatcher
// exists; the constructor would be too early.
void Integration::initialize()
{
    connection_->Start();
    // The compose-key input context, or another the user names in QT_IM_MODULE.
    inputContext_.reset(QPlatformInputContextFactory::create());
}

bool Integration::hasCapability(Capability capability) const
{
    switch (capability) {
    case ThreadedPixmaps:
    case NonFullScreenWindows:
    case MultipleWindows:
        return true;
    case WindowActivation:  // the compositor decides which window is active
        return false;
    default:
        return QPlatformIntegration::hasCapability(capability);
    }
}

QPlatformWindow* Integration::createPlatformWindow(QWindow* window) const
{
    return new Window(window, *connection_);
}

QPlatformBackingStore* Integration::createPlatformBackingStore(QWindow* window) const
{
    return new BackingStore(window);
}

QAbstractEventDispatcher* Integration::createEventDispatcher() const
{
    // Qt's own Unix loop: every batch of moves is a wake-up of the loop, and
    // glib's loop spends more on each. GTK's platform theme hears of the
    // desktop's settings through glib's loop: with it, glib's loop stays,
    // as Qt's own plugins have it (and QT_NO_GLIB=1 still turns it off).
    // The theme exists by now: Qt makes it with the integration.
    if (NeedsGlibLoop(QGuiApplicationPrivate::platformTheme()))
        return createUnixEventDispatcher();
    return new QUnixEventDispatcherQPA();
}

QPlatformFontDatabase* Integration::fontDatabase() const
{
    return fonts_.get();
}

QStringList Integration::themeNames() const
{
    return qt_private_api::UnixTheme::themeNames();
}

QPlatformTheme* Integration::createPlatformTheme(const QString& name) const
{
    return qt_private_api::UnixTheme::createUnixTheme(name);
}

QPlatformServices* Integration::services() const
{
    return services_.get();
}

// Null until initialize() has run.
QPlatformInputContext* Integration::inputContext() const
{
    return inputContext_.get();
}

QPlatformAccessibility* Integration::accessibility() const
{
    // Made on first use, as Qt's own plugins do.
    if (accessibility_ == nullptr)
        accessibility_ = std::make_unique<QSpiAccessibleBridge>();
    return accessibility_.get();
}

}  // namespace wayland_platform

QPlatformIntegration* WaylandPlatformPlugin::create(const QString& key, const QStringList&)
{
    // The name is checked before anything is opened, so a request for another platform costs no
    // connection. Case does not matter: "Mouse-Rate-Wayland" matches too.
    if (key.compare(QLatin1String(wayland_platform::PlatformName), Qt::CaseInsensitive) != 0)
        return nullptr;
    std::unique_ptr<wayland_platform::Connection> connection = wayland_platform::Connection::Open();
    return connection != nullptr ? new wayland_platform::Integration(std::move(connection)) : nullptr;
}
