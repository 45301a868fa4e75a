#include "test_desktop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QRegularExpression>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <wayland-client.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "kwin_screenshot.h"
#include "kwin_scripting.h"
#include "kwininject.h"
#include "sway_tree.h"
#include "wlinject.h"
#include "xclose.h"
#include "xinject.h"

namespace {

constexpr int ScreenshotMs = 10'000;

// Whether the compositor that WAYLAND_DISPLAY names offers the global `interface`.
bool WaylandOffers(const char* interface)
{
    const pointer_pacing::WaylandConnection connection(nullptr);
    struct Search {
        const char* interface;
        bool found;
    } search{interface, false};
    static const wl_registry_listener listener = {
        [](void* data, wl_registry*, std::uint32_t, const char* offered, std::uint32_t) {
            auto* search = static_cast<Search*>(data);
            search->found = search->found || std::strcmp(offered, search->interface) == 0;
        },
        [](void*, wl_registry*, std::uint32_t) {}};
    wl_registry* registry = wl_display_get_registry(connection.Display());
    wl_registry_add_listener(registry, &listener, &search);
    wl_display_roundtrip(connection.Display());
    wl_registry_destroy(registry);
    return search.found;
}

class XDesktop : public TestDesktop
{
public:
    // Takes over the connection: the destructor closes it, so whoever passes it in must not.
    explicit XDesktop(Display* display) : display_(display) {}
    ~XDesktop() override { XCloseDisplay(display_); }

    const char* Name() const override { return "X server"; }

    std::optional<QRect> ClientArea(const QString& title) override
    {
        const Window window = xclose::FindMappedWindow(display_, title.toStdString());
        XWindowAttributes attributes;
        if (window == 0 || XGetWindowAttributes(display_, window, &attributes) == 0)
            return std::nullopt;
        int x = 0, y = 0;
        Window child = 0;
        // The attributes' own x and y are relative to the parent, which may be a window manager's
        // frame. Translating the window's corner 0,0 to the root gives its place on the screen.
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        return QRect(x, y, attributes.width, attributes.height);
    }

    bool Close(const QString& title) override
    {
        const Window window = xclose::FindMappedWindow(display_, title.toStdString());
        if (window == 0)
            return false;
        // This sends a request and does not wait, so true means a mapped window was found, not
        // that it has gone.
        xclose::SendDeleteWindow(display_, window);
        return true;
    }

    void MoveAcross(QRect area, double rateHz, long count) override
    {
        xinject::MoveRun run;
        run.rateHz = rateHz;
        run.count = count;
        run.area = {area.x(), area.y(), area.width(), area.height()};
        xinject::InjectMoves(display_, run);
    }

    void MoveTo(QPoint point) override { xinject::MoveTo(display_, point.x(), point.y()); }

    bool Offers(const char*) override { return false; }
    QString WhyNoScreenshots() override { return {}; }
    int OutputScale() override { return 120; }
    bool SetOutputScale(int) override { return false; }
    bool AlignOnDevicePixels(const QString&) override { return true; }

    // The root window's pixels, as the X server holds them (24-bit TrueColor).
    QImage Screenshot(QRect area) override
    {
        // The area must lie wholly on the screen, or the server answers with a BadMatch error.
        XImage* pixels = XGetImage(display_, DefaultRootWindow(display_), area.x(), area.y(),
                                   static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()),
                                   AllPlanes, ZPixmap);
        if (pixels == nullptr)
            return {};
        QImage image(area.size(), QImage::Format_RGB32);
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                image.setPixel(x, y, static_cast<QRgb>(XGetPixel(pixels, x, y) & 0xffffff));
        // The pixels were copied into the QImage, so the XImage can go before the return.
        XDestroyImage(pixels);
        return image;
    }

private:
    Display* display_;
};

class SwayDesktop : public TestDesktop
{
public:
    const char* Name() const override { return "sway"; }

    std::optional<QRect> ClientArea(const QString& title) override
    {
        const std::optional<SwayWindow> window = Titled(title);
        return window ? std::optional(window->clientArea) : std::nullopt;
    }

    bool Close(const QString& title) override
    {
        const std::optional<SwayWindow> window = Titled(title);
        // The title is resolved to an id first, so an id of 12 sends "[con_id=12] kill".
        return window && SwayCommand(QStringLiteral("[con_id=%1] kill").arg(window->id));
    }

    void MoveAcross(QRect area, double rateHz, long count) override
    {
        Pointer();
        wlinject::MoveRun run;
        run.rateHz = rateHz;
        run.frames = count;
        run.area = {area.x(), area.y(), area.width(), area.height()};
        pointer_->InjectMoves(run);
    }

    void MoveTo(QPoint point) override { Pointer().MoveTo(point.x(), point.y()); }

    bool Offers(const char* interface) override { return WaylandOffers(interface); }

    QString WhyNoScreenshots() override { return {}; }

    int OutputScale() override
    {
        const QList<SwayOutput> outputs = SwayOutputs();
        return outputs.isEmpty() ? 120 : static_cast<int>(std::lround(outputs.first().scale * 120));
    }

    bool SetOutputScale(int units) override
    {
        const QList<SwayOutput> outputs = SwayOutputs();
        return !outputs.isEmpty() &&
               SwayCommand(QStringLiteral("output %1 scale %2").arg(outputs.first().name).arg(units / 120.0));
    }

    bool AlignOnDevicePixels(const QString& title) override
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::optional<SwayWindow> window = Titled(title);
            if (!window)
                return false;
            const int right = (4 - window->clientArea.x() % 4) % 4;
            const int down = (4 - window->clientArea.y() % 4) % 4;
            if (right == 0 && down == 0)
                return true;
            if (!SwayCommand(QStringLiteral("[con_id=%1] move right %2 px").arg(window->id).arg(right)) ||
                !SwayCommand(QStringLiteral("[con_id=%1] move down %2 px").arg(window->id).arg(down)))
                return false;
        }
        return false;
    }

    // grim, through sway's screencopy, at the scale of the output the area
    // starts on. grim's image is the area's size times the scale, cut short:
    // it takes a logical pixel more each way and keeps the rounded size.
    QImage Screenshot(QRect area) override
    {
        double scale = 1.0;
        for (const SwayOutput& output : SwayOutputs())
            if (output.rect.contains(area.topLeft()))
                scale = output.scale;
        QProcess grim;
        grim.start(QStringLiteral("grim"), {QStringLiteral("-s"), QString::number(scale), QStringLiteral("-g"),
                                            QStringLiteral("%1,%2 %3x%4")
                                                .arg(area.x())
                                                .arg(area.y())
                                                .arg(area.width() + 1)
                                                .arg(area.height() + 1),
                                            QStringLiteral("-")});
        if (!grim.waitForFinished(ScreenshotMs) || grim.exitStatus() != QProcess::NormalExit ||
            grim.exitCode() != 0)
            return {};
        const auto scaled = [scale](int length) { return static_cast<int>(std::lround(length * scale)); };
        const QSize shown(scaled(area.x() + area.width()) - scaled(area.x()),
                          scaled(area.y() + area.height()) - scaled(area.y()));
        return QImage::fromData(grim.readAllStandardOutput(), "PNG")
            .copy(QRect(QPoint(), shown))
            .convertToFormat(QImage::Format_RGB32);
    }

private:
    // The virtual pointer, made at the first motion, its positions in sway's
    // logical layout as it is now (an output's scale may have changed).
    wlinject::VirtualPointer& Pointer()
    {
        if (!pointer_)
            pointer_ = std::make_unique<wlinject::VirtualPointer>();
        QRect layout;
        for (const SwayOutput& output : SwayOutputs())
            layout |= output.rect;
        if (!layout.isEmpty())
            pointer_->SetLayout({layout.x(), layout.y(), layout.width(), layout.height()});
        return *pointer_;
    }

    static std::optional<SwayWindow> Titled(const QString& title)
    {
        return FindSwayWindow([&title](const SwayWindow& window) { return window.title == title; });
    }

    std::unique_ptr<wlinject::VirtualPointer> pointer_;  // made at the first stream
};

class KwinDesktop : public TestDesktop
{
public:
    const char* Name() const override { return "kwin"; }

    // The surface's rectangle, rounded: kwin 6 has a surface's logical size
    // as its buffer's device pixels over the scale (545 / 1.5 = 363.33 for a
    // window of 363 logical pixels), and places it at fractional points.
    std::optional<QRect> ClientArea(const QString& title) override
    {
        const std::optional<QRectF> surface = Surface(title);
        return surface ? std::optional(surface->toRect()) : std::nullopt;
    }

    bool Close(const QString& title) override { return Surface(title) && scripting_.Close(title); }

    void MoveAcross(QRect area, double rateHz, long count) override
    {
        kwininject::MoveRun run;
        run.rateHz = rateHz;
        run.count = count;
        run.area = {area.x(), area.y(), area.width(), area.height()};
        Pointer().InjectMoves(run);
    }

    void MoveTo(QPoint point) override { Pointer().MoveTo(point.x(), point.y()); }

    bool Offers(const char* interface) override { return WaylandOffers(interface); }

    // kwin's screenshot takes the area's size times the scale, rounded as it
    // rounds: a logical pixel more each way, cut to the scaled edges.
    QImage Screenshot(QRect area) override
    {
        const double scale = OutputScale() / 120.0;
        QString whyNot;
        const QImage shown = kwin_screenshot::CaptureArea(area.adjusted(0, 0, 1, 1), whyNot);
        if (shown.isNull()) {
            qWarning("no screenshot from kwin: %s", qPrintable(whyNot));
            return {};
        }
        const auto scaled = [scale](int length) { return static_cast<int>(std::lround(length * scale)); };
        return shown.copy(QRect(0, 0, scaled(area.x() + area.width()) - scaled(area.x()),
                                scaled(area.y() + area.height()) - scaled(area.y())));
    }

    // kwin serves its screenshot interface from its screenshot effect, which
    // it loads only where it composites with OpenGL.
    QString WhyNoScreenshots() override
    {
        if (QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.kde.KWin.ScreenShot2")))
            return {};
        return QStringLiteral("kwin serves no screenshots (org.kde.KWin.ScreenShot2): its screenshot effect loads only "
                              "with OpenGL compositing, and a headless kwin without a render device composites with "
                              "QPainter");
    }

    // kwin's own account of its outputs (org.kde.KWin's support information):
    // the first "Scale:" line is the first output's.
    int OutputScale() override
    {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), QStringLiteral("/KWin"),
                                           QStringLiteral("org.kde.KWin"), QStringLiteral("supportInformation")),
            QDBus::Block, ScreenshotMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return 0;
        static const QRegularExpression scaleLine(QStringLiteral("^Scale: ([0-9.]+)$"),
                                                  QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = scaleLine.match(reply.arguments().constFirst().toString());
        return match.hasMatch() ? static_cast<int>(std::lround(match.captured(1).toDouble() * 120)) : 0;
    }

    bool SetOutputScale(int) override { return false; }

    // kwin places a window where it likes, at a fractional logical point too
    // (kwin 6 keeps a window's edges on device pixels, as they fall): the
    // test moves it, frame and all, onto the next multiple of 4. kwin's
    // figures carry float error: within a hundredth counts as on the point.
    bool AlignOnDevicePixels(const QString& title) override
    {
        constexpr double Slack = 0.01;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::optional<QRectF> surface = Surface(title);
            if (!surface)
                return false;
            const QPointF corner = surface->topLeft();
            const QPointF aligned(std::ceil((corner.x() - Slack) / 4) * 4, std::ceil((corner.y() - Slack) / 4) * 4);
            const QPointF offset = aligned - corner;
            if (std::abs(offset.x()) < Slack && std::abs(offset.y()) < Slack)
                return true;
            qInfo("kwin has the window's surface at %g,%g %g x %g; moved to %g,%g", corner.x(), corner.y(),
                  surface->width(), surface->height(), aligned.x(), aligned.y());
            if (!scripting_.Move(title, offset))
                return false;
        }
        return false;
    }

private:
    kwininject::FakePointer& Pointer()
    {
        if (!pointer_)
            pointer_ = std::make_unique<kwininject::FakePointer>();
        return *pointer_;
    }

    // The surface of the window of `title` in kwin's layout, as kwin has it.
    std::optional<QRectF> Surface(const QString& title)
    {
        const std::optional<std::vector<kwin_scripting::KwinWindow>> windows = scripting_.Ask();
        if (windows)
            for (const kwin_scripting::KwinWindow& window : *windows)
                if (window.caption == title)
                    return window.surface;
        return std::nullopt;
    }

    kwin_scripting::KwinScripting scripting_;
    std::unique_ptr<kwininject::FakePointer> pointer_;  // made at the first motion
};

}  // namespace

std::unique_ptr<TestDesktop> TestDesktop::Open(QString& whyNot)
{
    if (qEnvironmentVariableIsSet("SWAYSOCK"))
        return std::make_unique<SwayDesktop>();
    if (qEnvironmentVariableIsSet("KWIN_LOG")) {
        if (!QDBusConnection::sessionBus().isConnected()) {
            whyNot = QStringLiteral("no session bus: run under run-with-kwin.sh");
            return nullptr;
        }
        return std::make_unique<KwinDesktop>();
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        whyNot = QStringLiteral("needs sway (run-with-sway.sh), kwin (run-with-kwin.sh) or an X server (run-with-xvfb.sh)");
        return nullptr;
    }
    if (!xinject::HasXTest(display)) {
        XCloseDisplay(display);
        whyNot = QStringLiteral("the X server has no XTest");
        return nullptr;
    }
    return std::make_unique<XDesktop>(display);
}
