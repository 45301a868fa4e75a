// The smallest Qt platform integration of the program's own that starts: a
// static plugin that makes no windows, with Qt's shared Unix pieces for the
// event dispatcher, the fonts (fontconfig), the platform theme (so qt6ct and
// the GTK theme still apply), desktop services, the input context (compose
// key) and the AT-SPI accessibility bridge. It shows that a Wayland transport
// of our own can be a platform plugin linked into the program, on Debian's
// Qt 6.4.2 private API; it is no part of the program.
#pragma once

#include <qpa/qplatformintegration.h>
#include <qpa/qplatformintegrationplugin.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformfontdatabase.h>
#include <qpa/qplatforminputcontext.h>
#include <qpa/qplatformservices.h>

#include <memory>

class ProbeIntegration : public QPlatformIntegration
{
public:
    ProbeIntegration();
    ~ProbeIntegration() override;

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

private:
    std::unique_ptr<QPlatformFontDatabase> fonts_;
    std::unique_ptr<QPlatformServices> services_;
    std::unique_ptr<QPlatformInputContext> inputContext_;
    std::unique_ptr<QPlatformAccessibility> accessibility_;
};

class ProbeIntegrationPlugin : public QPlatformIntegrationPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QPlatformIntegrationFactoryInterface_iid FILE "probe.json")

public:
    QPlatformIntegration* create(const QString& key, const QStringList& parameters) override;
};
