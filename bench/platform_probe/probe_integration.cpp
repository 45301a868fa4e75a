/*
 * Answers Qt's platform calls with Qt's generic Unix pieces and one fixed screen, while the window
 * and backing store calls return null. The plugin's create() builds the integration when its key
 * is asked for. Fonts and services exist from the constructor on, but the input context and
 * accessibility bridge are made in initialize(), so their getters return null before it. The
 * integration owns these four, and the getters lend plain pointers that must not be deleted.
 */
#include "probe_integration.h"

#include "form_layout.h"

#include <QtGui/private/qgenericunixeventdispatcher_p.h>
#include <QtGui/private/qgenericunixfontdatabase_p.h>
#include <QtGui/private/qgenericunixservices_p.h>
#include <QtGui/private/qgenericunixthemes_p.h>
#include <QtGui/private/qspiaccessiblebridge_p.h>
#include <qpa/qplatforminputcontext.h>
#include <qpa/qplatforminputcontextfactory_p.h>
#include <qpa/qplatformservices.h>
#include <qpa/qplatformscreen.h>
#include <qpa/qwindowsysteminterface.h>

#include <QImage>
#include <QRect>

namespace {

// One screen of the program's window size, so that QGuiApplication has a
// primary screen; a Wayland transport would make one per wl_output.
class ProbeScreen : public QPlatformScreen
{
public:
    QRect geometry() const override { return {0, 0, form_layout::ClientWidth, form_layout::ClientHeight}; }
    int depth() const override { return 32; }
    QImage::Format format() const override { return QImage::Format_RGB32; }
};

}  // namespace

ProbeIntegration::ProbeIntegration()
    : fonts_(std::make_unique<QGenericUnixFontDatabase>()),
      services_(std::make_unique<QGenericUnixServices>())
{
}

ProbeIntegration::~ProbeIntegration() = default;

void ProbeIntegration::initialize()
{
    // The new screen passes to Qt here; the integration keeps no pointer to it.
    QWindowSystemInterface::handleScreenAdded(new ProbeScreen);
    // The compose-key input context, or another the user names in QT_IM_MODULE.
    inputContext_.reset(QPlatformInputContextFactory::create());
    accessibility_ = std::make_unique<QSpiAccessibleBridge>();
}

bool ProbeIntegration::hasCapability(Capability capability) const
{
    // Adds pixmaps used outside the GUI thread to what the base class grants; other capabilities
    // keep its answer.
    return capability == ThreadedPixmaps || QPlatformIntegration::hasCapability(capability);
}

QPlatformWindow* ProbeIntegration::createPlatformWindow(QWindow* /*window*/) const
{
    return nullptr;  // no windows: the transport's part
}

QPlatformBackingStore* ProbeIntegration::createPlatformBackingStore(QWindow* /*window*/) const
{
    return nullptr;
}

QAbstractEventDispatcher* ProbeIntegration::createEventDispatcher() const
{
    return createUnixEventDispatcher();  // glib's loop when Qt was built with it, as Qt's plugins
}

QPlatformFontDatabase* ProbeIntegration::fontDatabase() const
{
    return fonts_.get();
}

QStringList ProbeIntegration::themeNames() const
{
    // The order matters: Qt tries these names in turn until createPlatformTheme returns a theme.
    return QGenericUnixTheme::themeNames();
}

QPlatformTheme* ProbeIntegration::createPlatformTheme(const QString& name) const
{
    // Null for a name it does not know, which sends Qt on to the next one.
    return QGenericUnixTheme::createUnixTheme(name);
}

QPlatformServices* ProbeIntegration::services() const
{
    return services_.get();
}

QPlatformInputContext* ProbeIntegration::inputContext() const
{
    return inputContext_.get();
}

QPlatformAccessibility* ProbeIntegration::accessibility() const
{
    return accessibility_.get();
}

QPlatformIntegration* ProbeIntegrationPlugin::create(const QString& key, const QStringList& /*parameters*/)
{
    // Case is ignored, so "Mouse-Rate-Probe" matches too. Another key gets null, and a match gives
    // a new object that the caller owns.
    return key.compare(QLatin1String("mouse-rate-probe"), Qt::CaseInsensitive) == 0 ? new ProbeIntegration
                                                                                       : nullptr;
}
