/*
 * Learns about sway's windows and outputs, and gives sway commands, by running the swaymsg program
 * once per request and parsing the JSON it prints. A window is found by walking the layout tree
 * depth first until the caller's predicate accepts a node. Nothing is kept between calls, so an
 * answer describes only the moment it was asked for.
 */
#include "sway_tree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

constexpr int AnswerMs = 10'000;

std::optional<QByteArray> Swaymsg(const QStringList& arguments)
{
    QProcess swaymsg;
    swaymsg.start(QStringLiteral("swaymsg"), QStringList{QStringLiteral("-r")} + arguments);
    // Failing to start, taking too long, crashing and exiting with an error all give the same
    // empty result.
    if (!swaymsg.waitForFinished(AnswerMs) || swaymsg.exitStatus() != QProcess::NormalExit ||
        swaymsg.exitCode() != 0)
        return std::nullopt;
    return swaymsg.readAllStandardOutput();
}

int At(const QJsonObject& rect, const char* key)
{
    return rect.value(QLatin1String(key)).toInt();
}

// A view's node has a window_rect: its client area inside the node's rect.
std::optional<SwayWindow> Find(const QJsonObject& node, bool floating,
                               const std::function<bool(const SwayWindow&)>& match)
{
    if (node.contains(QLatin1String("window_rect"))) {
        const QJsonObject rect = node.value(QLatin1String("rect")).toObject();
        const QJsonObject inner = node.value(QLatin1String("window_rect")).toObject();
        // window_rect counts from the node's own corner, so the two are added: a node at (100, 50)
        // with an inner rectangle at (2, 24) has its client area at (102, 74).
        const SwayWindow window{static_cast<qint64>(node.value(QLatin1String("id")).toDouble()),
                                node.value(QLatin1String("app_id")).toString(),
                                node.value(QLatin1String("name")).toString(),
                                QRect(At(rect, "x") + At(inner, "x"), At(rect, "y") + At(inner, "y"),
                                      At(inner, "width"), At(inner, "height")),
                                floating};
        if (match(window))
            return window;
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        // Once below a floating_nodes list the flag stays set, so a window nested in a floating
        // container counts as floating too.
        const bool inFloating = floating || qstrcmp(children, "floating_nodes") == 0;
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray()) {
            if (auto found = Find(child.toObject(), inFloating, match))
                return found;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<SwayWindow> FindSwayWindow(const std::function<bool(const SwayWindow&)>& match)
{
    const std::optional<QByteArray> tree = Swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")});
    if (!tree)
        return std::nullopt;
    // Text that is not JSON parses to an empty object, in which nothing is found.
    return Find(QJsonDocument::fromJson(*tree).object(), false, match);
}

bool SwayCommand(const QString& command)
{
    const std::optional<QByteArray> answer = Swaymsg({command});
    if (!answer)
        return false;
    const QJsonArray results = QJsonDocument::fromJson(*answer).array();
    // The first result decides; an empty or unreadable answer counts as failure.
    return !results.isEmpty() && results.first().toObject().value(QLatin1String("success")).toBool();
}

QList<SwayOutput> SwayOutputs()
{
    QList<SwayOutput> outputs;
    const std::optional<QByteArray> answer = Swaymsg({QStringLiteral("-t"), QStringLiteral("get_outputs")});
    if (!answer)
        return outputs;
    for (const QJsonValue value : QJsonDocument::fromJson(*answer).array()) {
        const QJsonObject output = value.toObject();
        if (!output.value(QLatin1String("active")).toBool())
            continue;
        const QJsonObject rect = output.value(QLatin1String("rect")).toObject();
        // The rectangle is in logical pixels: a 1200x960 mode at scale 2 gives 600x480.
        outputs.append({output.value(QLatin1String("name")).toString(),
                        QRect(At(rect, "x"), At(rect, "y"), At(rect, "width"), At(rect, "height")),
                        output.value(QLatin1String("scale")).toDouble(1.0)});
    }
    return outputs;
}
