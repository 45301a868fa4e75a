// The program's own Qt platform on Wayland, linked into the program as a
// static plugin: the connection is read on the GUI thread (wayland_connection.h),
// so no thread of Qt's stands between the compositor and the window. Fonts
// (fontconfig), the event dispatcher, the platform theme (so qt6ct and the
// GTK theme still apply), desktop services, the input context and the
// AT-SPI accessibility bridge are Qt's own shared Unix pieces.
#pragma once

#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformfontdatabase.h>
#include <qpa/qplatforminputcontext.h>
#include <qpa/qplatformintegration.h>
#include <qpa/qplatformintegrationplugin.h>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformservices.h>

#include <memory>

namespace wayland_platform {

class Connection;

class Integration final : public QPlatformIntegration
{
public:
    explicit Integration(std::unique_ptr<Connection> connection);
    ~Integration() override;

    void initialize() override;
    bool hasCapability(Capability capability) const override;
    QPlatformWindow* createPlatformWindow(QWindow* window) const override;
    QPlatformBackingStore* createPlatformBackingStore(QWindow* window) const override;
    QAbstractEventDispatcher* createEventDispatcher() const override;
    QPlatformFontDatabase* fontDatabase() const override;
    QStringList themeNames() const override;
    QPlatformTheme* createPlatformTheme(const QString& name) const override;
    QPlatformServices* services() const override;
    QPlatformInputContext* inputContext() const override;
    QPlatformAccessibility* accessibility() const override;
    // Qt's default, which names no native resource: the AT-SPI bridge asks it.
    QPlatformNativeInterface* nativeInterface() const override { return nativeInterface_.get(); }

private:
    std::unique_ptr<Connection> connection_;
    std::unique_ptr<QPlatformFontDatabase> fonts_;
    std::unique_ptr<QPlatformServices> services_;
    std::unique_ptr<QPlatformNativeInterface> nativeInterface_;
    std::unique_ptr<QPlatformInputContext> inputContext_;
    mutable std::unique_ptr<QPlatformAccessibility> accessibility_;
};

}  // namespace wayland_platform

class WaylandPlatformPlugin : public QPlatformIntegrationPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QPlatformIntegrationFactoryInterface_iid FILE "wayland_platform.json")

public:
    // Null when there is no compositor to use: Qt then tries the next platform.
    QPlatformIntegration* create(const QString& key, const QStringList& parameters) override;
};
