// kwin's own view of its windows, from scripts that kwin runs and that call
// back into the test over the session bus (org.kde.kwin.Scripting), for the
// tests run under run-with-kwin.sh: the windows' captions and rectangles,
// and moving or closing one of them as its user would.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QTemporaryFile>

#include <optional>
#include <vector>

namespace kwin_scripting {

// One of kwin's windows: its caption, the rectangle of its surface in kwin's
// global layout (logical pixels; fractional where kwin 6 places it so at a
// fractional scale), the application's id, and whether it is a transient of
// another window. kwin draws the window's frame itself, around the surface
// (a Qt platform leaves the frame to a compositor that offers to draw it), so
// the surface is the client area.
struct KwinWindow {
    QString caption;
    QRectF surface;
    QString appId;
    bool transient = false;
};

// Where kwin's scripts report back: one Report call for each window, then Done.
class WindowReports : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.github.mouseupdaterate.tests.WindowReports")

public:
    static constexpr const char* Path = "/WindowReports";
    static constexpr const char* Interface = "io.github.mouseupdaterate.tests.WindowReports";

    std::vector<KwinWindow> found;
    bool done = false;

public slots:
    // One window as JSON text, so that the call's signature does not hang on
    // how kwin's script engine hands numbers to D-Bus.
    Q_SCRIPTABLE void Report(const QString& window);
    Q_SCRIPTABLE void Done() { done = true; }
};

// Runs kwin scripts on the session bus's kwin. Each call returns once the
// script has run, or after a few seconds when kwin does not answer.
class KwinScripting
{
public:
    KwinScripting();

    // Every window kwin has; nothing when kwin does not answer.
    std::optional<std::vector<KwinWindow>> Ask();
    // Moves the window of `caption` by `offset` in logical pixels, frame and
    // all; false when kwin does not answer.
    bool Move(const QString& caption, QPointF offset);
    // Asks the window of `caption` to close, as its close button does.
    bool Close(const QString& caption);

private:
    // Runs `body`, a script that reports through report(w) and done(); false
    // when kwin does not answer.
    bool Run(const QString& body);
    QDBusMessage Call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments);

    WindowReports reports_;
    QDBusConnection bus_ = QDBusConnection::sessionBus();
};

}  // namespace kwin_scripting
