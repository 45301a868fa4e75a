/*
 * WaylandPlatformPlugin::create() opens the connection and hands it to an Integration, through
 * which Qt obtains everything else. Reading starts only in initialize(), and windows made later
 * are given the same connection. The create methods return new objects for Qt to own, while
 * fontDatabase(), services(), inputContext() and accessibility() lend objects the Integration
 * keeps.
 */
#include "wayland_integration.h"

#include <QtGui/private/qgenericunixeventdispatcher_p.h>
#include <QtGui/private/qgenericunixfontdatabase_p.h>
#include <QtGui/private/qgenericunixservices_p.h>
#include <QtGui/private/qgenericunixthemes_p.h>
#include <QtGui/private/qspiaccessiblebridge_p.h>
#include <qpa/qplatforminputcontextfactory_p.h>
#include <qpa/qwindowsysteminterface.h>

#include "hover_handler.h"
#include "wayland_backing_store.h"
#include "wayland_connection.h"
#include "wayland_window.h"

namespace wayland_platform {

Integration::Integration(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)),
      fonts_(std::make_unique<QGenericUnixFontDatabase>()),
      services_(std::make_unique<QGenericUnixServices>()),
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
    return createUnixEventDispatcher();  // glib's loop when Qt was built with it, as Qt's plugins
}

QPlatformFontDatabase* Integration::fontDatabase() const
{
    return fonts_.get();
}

QStringList Integration::themeNames() const
{
    // Qt tries these names in order with createPlatformTheme() until one gives a theme.
    return QGenericUnixTheme::themeNames();
}

QPlatformTheme* Integration::createPlatformTheme(const QString& name) const
{
    return QGenericUnixTheme::createUnixTheme(name);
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
