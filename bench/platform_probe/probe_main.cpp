// Starts QGuiApplication on the probe integration, linked in as a static
// plugin, and prints what Qt's shared Unix pieces gave it.
#include <QAbstractEventDispatcher>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QtPlugin>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformintegration.h>
#include <qpa/qplatformtheme.h>

#include <cstdio>

Q_IMPORT_PLUGIN(ProbeIntegrationPlugin)

int main(int argc, char** argv)
{
    // Ours first; a platform the user names in QT_QPA_PLATFORM stays in force.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "mouse-rate-probe;wayland;xcb");
    QGuiApplication application(argc, argv);
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    const QPlatformTheme* theme = QGuiApplicationPrivate::platformTheme();
    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
    std::printf("event dispatcher: %s\n", QAbstractEventDispatcher::instance()->metaObject()->className());
    std::printf("font families: %lld, general font: %s\n",
                static_cast<long long>(QFontDatabase::families().size()),
                qPrintable(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()));
    std::printf("theme: %s\n", theme != nullptr ? typeid(*theme).name() : "none");
    std::printf("window colour: %s\n", qPrintable(QGuiApplication::palette().window().color().name()));
    std::printf("input context: %s\n", integration->inputContext() != nullptr ? "yes" : "none");
    std::printf("accessibility bridge: %s\n", integration->accessibility() != nullptr ? "yes" : "none");
    return 0;
}
