/*
 * Drives kwin by writing a small JavaScript file, having kwin load and run it, and collecting what
 * the script sends back over D-Bus. The public calls differ in the script body they hand to Run,
 * which wraps it, starts it and waits for its Done. The reports land in one shared object that Run
 * clears first, so calls must not overlap, and Ask returns a copy.
 */
#include "kwin_scripting.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace kwin_scripting {

namespace {

constexpr int WaitMs = 10'000;

// The script's own functions: report(w) hands a window back, done() ends the
// run; `windows` is every window kwin has (kwin 6 renamed clientList to
// windowList). The caption is quoted as JSON, which JavaScript reads as is.
QString Script(const QString& service, const QString& body)
{
    // A single arg call with all four texts fills the places in one pass, so a percent sign and
    // digit inside the body are left alone.
    return QStringLiteral(R"(
var windows = workspace.windowList ? workspace.windowList() : workspace.clientList();
function report(w) {
    var g = w.bufferGeometry;
    callDBus("%1", "%2", "%3", "Report", JSON.stringify({
        caption: w.caption, appId: w.desktopFileName, transient: w.transient,
        x: g.x, y: g.y, width: g.width, height: g.height}));
}
function done() { callDBus("%1", "%2", "%3", "Done"); }
%4
)")
        .arg(service, QLatin1String(WindowReports::Path), QLatin1String(WindowReports::Interface), body);
}

QString Quoted(const QString& text)
{
    // The text goes in as the only element of an array, whose brackets are then cut off: ["a"]
    // becomes "a".
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

}  // namespace

void WindowReports::Report(const QString& window)
{
    const QJsonObject o = QJsonDocument::fromJson(window.toUtf8()).object();
    // Read as doubles, so that a fractional place such as 100.8 survives; a missing key gives 0.
    const auto at = [&o](const char* key) { return o.value(QLatin1String(key)).toDouble(); };
    found.push_back({o.value(QLatin1String("caption")).toString(), QRectF(at("x"), at("y"), at("width"), at("height")),
                     o.value(QLatin1String("appId")).toString(), o.value(QLatin1String("transient")).toBool()});
}

KwinScripting::KwinScripting()
{
    bus_.registerObject(QLatin1String(WindowReports::Path), &reports_, QDBusConnection::ExportScriptableSlots);
}

std::optional<std::vector<KwinWindow>> KwinScripting::Ask()
{
    if (!Run(QStringLiteral("for (var i = 0; i < windows.length; ++i) report(windows[i]);\ndone();")))
        return std::nullopt;
    return reports_.found;
}

bool KwinScripting::Move(const QString& caption, QPointF offset)
{
    // True tells only that the script reached done(): it is also the result when no window has the
    // caption, and when several have it, all of them are moved.
    return Run(QStringLiteral(R"(
for (var i = 0; i < windows.length; ++i) {
    var w = windows[i];
    if (w.caption != %1) continue;
    var f = w.frameGeometry;
    w.frameGeometry = {x: f.x + %2, y: f.y + %3, width: f.width, height: f.height};
}
done();
)")
                   .arg(Quoted(caption))
                   .arg(offset.x())
                   .arg(offset.y()));
}

bool KwinScripting::Close(const QString& caption)
{
    return Run(QStringLiteral(R"(
for (var i = 0; i < windows.length; ++i)
    if (windows[i].caption == %1) windows[i].closeWindow();
done();
)")
                   .arg(Quoted(caption)));
}

bool KwinScripting::Run(const QString& body)
{
    reports_.found.clear();
    reports_.done = false;
    QTemporaryFile script(QDir::tempPath() + QStringLiteral("/kwin-test-script-XXXXXX.js"));
    if (!script.open())
        return false;
    script.write(Script(bus_.baseService(), body).toUtf8());
    // Closing flushes the text for kwin to read; the file itself stays until `script` goes at the
    // end of Run.
    script.close();
    const QString plugin = QStringLiteral("mouse-update-rate-tests");
    const QDBusMessage loaded = Call(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"),
                                     QStringLiteral("loadScript"), {script.fileName(), plugin});
    if (loaded.type() != QDBusMessage::ReplyMessage || loaded.arguments().isEmpty())
        return false;
    const int id = loaded.arguments().constFirst().toInt();
    // kwin 6 keeps a loaded script at /Scripting/Script<id>, kwin 5 at /<id>.
    const QDBusMessage ran = Call(QStringLiteral("/Scripting/Script%1").arg(id), QStringLiteral("org.kde.kwin.Script"),
                                  QStringLiteral("run"), {});
    if (ran.type() == QDBusMessage::ErrorMessage)
        Call(QStringLiteral("/%1").arg(id), QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run"), {});
    // The blocking calls above run no event loop, so the script's Report and Done are handled
    // during this wait.
    const bool done = QTest::qWaitFor([this] { return reports_.done; }, WaitMs);
    // Unloaded after a timeout too, as the next Run loads under the same plugin name.
    Call(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"), QStringLiteral("unloadScript"),
         {plugin});
    return done;
}

QDBusMessage KwinScripting::Call(const QString& path, const QString& interface, const QString& method,
                                 const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), path, interface, method);
    call.setArguments(arguments);
    return bus_.call(call, QDBus::Block, WaitMs);
}

}  // namespace kwin_scripting
