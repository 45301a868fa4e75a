#include "wayland_window.h"

#include <QGuiApplication>
#include <QWindow>

#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <cstring>

#include "wayland_connection.h"
#include "qt_private_api.h"
#include "scaled_size.h"
#include "wayland_keyboard.h"
#include "wayland_pointer.h"
#include "wayland_screen.h"

namespace wayland_platform {

namespace {

// Tells the program's surfaces from any other proxy of the connection.
const char* const SurfaceTag = "mouse-update-rate window";

// Wayland's "no limit" is 0; Qt's is QWINDOWSIZE_MAX.
int SizeLimit(int qtSize)
{
    // QWINDOWSIZE_MAX or more becomes 0; 800 stays 800.
    return qtSize >= QWINDOWSIZE_MAX ? 0 : qtSize;
}

// The desktop entry's name, so the desktop finds the icon and the launcher.
QByteArray AppId()
{
    QString appId = QGuiApplication::desktopFileName();
    if (appId.endsWith(QLatin1String(".desktop")))
        appId.chop(8);
    return appId.toUtf8();
}

// Copies `rect`, given in the target's coordinates, from the place shifted by sourceOrigin in the
// source. It is clipped to the source only, so the caller must keep it inside the target. With an
// 80 pixel wide source and an origin of (10, 0), a rectangle 100 wide at 0 copies 70 columns. Both
// images must have the same format with 4 bytes per pixel.
void CopyPixels(const QImage& source, QPoint sourceOrigin, QImage& target, const QRect& rect)
{
    const QRect from = QRect(rect.topLeft() + sourceOrigin, rect.size()).intersected(source.rect());
    const QRect to(from.topLeft() - sourceOrigin, from.size());
    if (to.isEmpty())
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(to.width()) * 4;
    for (int y = 0; y < to.height(); ++y)
        std::memcpy(target.scanLine(to.y() + y) + to.x() * 4, source.constScanLine(from.y() + y) + from.x() * 4,
                    rowBytes);
}

}  // namespace

const wl_surface_listener Window::SurfaceListener = {OnSurfaceEnter, OnSurfaceLeave};
const xdg_surface_listener Window::XdgSurfaceListener = {OnXdgSurfaceConfigure};
// The two null entries belong to events of later xdg_toplevel versions. libwayland aborts on an
// event without a handler, so binding such a version needs functions here.
const xdg_toplevel_listener Window::ToplevelListener = {OnToplevelConfigure, OnToplevelClose, nullptr, nullptr};

Window::Window(QWindow* window, Connection& connection) : QPlatformWindow(window), connection_(connection)
{
    surface_ = wl_compositor_create_surface(connection_.compositor());
    wl_proxy_set_tag(reinterpret_cast<wl_proxy*>(surface_), &SurfaceTag);
    wl_surface_add_listener(surface_, &SurfaceListener, this);
    auto* parent = window->parent() != nullptr ? static_cast<Window*>(window->parent()->handle()) : nullptr;
    if (parent != nullptr && connection_.subcompositor() != nullptr) {
        subsurface_ = wl_subcompositor_get_subsurface(connection_.subcompositor(), surface_, parent->surface_);
        // Its own commits take effect at once, not with the parent's.
        wl_subsurface_set_desync(subsurface_);
    }
    viewport_ = SurfaceViewport::Create(connection_, surface_);
    if (IsTopLevel())
        preferredScale_ = PreferredScale::Create(connection_, surface_, [this](int) { OnPreferredScale(); });
    setGeometry(window->geometry());
}

Window::~Window()
{
    if (Pointer* pointer = connection_.pointer())
        pointer->Forget(this);
    if (Keyboard* keyboard = connection_.keyboard())
        keyboard->Forget(this);
    DropRole();
    buffers_.clear();
    preferredScale_.reset();
    viewport_.reset();
    if (subsurface_ != nullptr)
        wl_subsurface_destroy(subsurface_);
    wl_surface_destroy(surface_);
}

Window* Window::FromSurface(wl_surface* surface)
{
    // An event can name a surface that is already destroyed, which arrives as null. The tag makes
    // the cast below valid: tagged surfaces carry their Window as user data, set when the listener
    // was added.
    if (surface == nullptr || wl_proxy_get_tag(reinterpret_cast<wl_proxy*>(surface)) != &SurfaceTag)
        return nullptr;
    return static_cast<Window*>(wl_surface_get_user_data(surface));
}

void Window::setGeometry(const QRect& rect)
{
    QPlatformWindow::setGeometry(rect);
    if (!IsTopLevel()) {
        // A child's place is its parent's state: the parent's next commit applies it.
        wl_subsurface_set_position(subsurface_, rect.x(), rect.y());
        if (auto* parent = static_cast<Window*>(window()->parent()->handle()))
            wl_surface_commit(parent->surface_);
    }
    // Told to Qt directly, as no answer from the compositor is awaited. A top-level's position is
    // not sent at all, because xdg-shell has no request for it.
    QWindowSystemInterface::handleGeometryChange(window(), rect);
}

void Window::setVisible(bool visible)
{
    // A repeated show must stop here, or ShowTopLevel would create a second set of role objects
    // for the same surface.
    if (visible == visible_)
        return;
    visible_ = visible;
    if (IsTopLevel()) {
        if (visible)
            ShowTopLevel();  // exposed once the compositor configures it
        else
            HideTopLevel();
        return;
    }
    if (!visible) {
        // A null buffer unmaps the child while its subsurface stays. Nothing is on screen after
        // that, so the next Present has to damage the whole surface.
        wl_surface_attach(surface_, nullptr, 0, 0);
        wl_surface_commit(surface_);
        onScreen_ = nullptr;
        damageAll_ = true;
    }
    // Subsurfaces get no configure, so a child is exposed at once if its parent is.
    SendExpose();
}

void Window::ShowTopLevel()
{
    xdgSurface_ = xdg_wm_base_get_xdg_surface(connection_.wmBase(), surface_);
    xdg_surface_add_listener(xdgSurface_, &XdgSurfaceListener, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    xdg_toplevel_add_listener(toplevel_, &ToplevelListener, this);
    if (connection_.decorationManager() == nullptr)
        titleBar_ = std::make_unique<TitleBar>(connection_, surface_, toplevel_,
                                               [this] { QWindowSystemInterface::handleCloseEvent(window()); });
    setWindowTitle(window()->title());
    if (const QByteArray appId = AppId(); !appId.isEmpty())
        xdg_toplevel_set_app_id(toplevel_, appId.constData());
    if (const QWindow* transientParent = window()->transientParent())
        if (auto* parent = static_cast<Window*>(transientParent->handle()); parent != nullptr && parent->toplevel_)
            xdg_toplevel_set_parent(toplevel_, parent->toplevel_);
    propagateSizeHints();
    if (connection_.decorationManager() != nullptr) {
        decoration_ = zxdg_decoration_manager_v1_get_toplevel_decoration(connection_.decorationManager(), toplevel_);
        zxdg_toplevel_decoration_v1_set_mode(decoration_, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    // The first commit carries no buffer: the compositor answers with a configure.
    wl_surface_commit(surface_);
    connection_.Flush();
}

void Window::HideTopLevel()
{
    if (toplevel_ == nullptr)
        return;
    // setVisible has already cleared visible_, so the expose that follows carries an empty region,
    // and the children, which ask their parent, turn unexposed too.
    DropRole();
    SendExpose();
    ExposeChildren();
}

void Window::DropRole()
{
    if (toplevel_ == nullptr)
        return;
    if (Pointer* pointer = connection_.pointer(); pointer != nullptr && titleBar_ != nullptr)
        pointer->Forget(titleBar_.get());
    titleBar_.reset();
    sentGeometrySize_ = QSize();  // the next role's xdg_surface has none
    if (decoration_ != nullptr)
        zxdg_toplevel_decoration_v1_destroy(decoration_);
    if (toplevel_ != nullptr)
        xdg_toplevel_destroy(toplevel_);
    if (xdgSurface_ != nullptr)
        xdg_surface_destroy(xdgSurface_);
    decoration_ = nullptr;
    toplevel_ = nullptr;
    xdgSurface_ = nullptr;
    wl_surface_attach(surface_, nullptr, 0, 0);
    wl_surface_commit(surface_);
    configured_ = false;
    onScreen_ = nullptr;
    damageAll_ = true;
}

void Window::setWindowTitle(const QString& title)
{
    if (titleBar_ != nullptr)
        titleBar_->SetTitle(title);
    if (toplevel_ != nullptr)
        xdg_toplevel_set_title(toplevel_, title.toUtf8().constData());
}

void Window::propagateSizeHints()
{
    const QSize minimum = windowMinimumSize();
    const QSize maximum = windowMaximumSize();
    if (toplevel_ == nullptr)
        return;
    // The client area's limits, also with the title bar above it: mutter 43
    // adds the bar to them, and with the bar's height added here it asks for
    // a window that much taller than the geometry.
    xdg_toplevel_set_min_size(toplevel_, minimum.width(), minimum.height());
    xdg_toplevel_set_max_size(toplevel_, SizeLimit(maximum.width()), SizeLimit(maximum.height()));
}

// The program's own title bar lies above the client area.
QMargins Window::frameMargins() const
{
    return titleBar_ != nullptr ? QMargins(0, TitleBarHeight, 0, 0) : QMargins();
}

bool Window::isExposed() const
{
    if (!visible_)
        return false;
    if (IsTopLevel())
        return configured_;
    // A child asks its parent, and so on up to the top-level, whose configured_ decides.
    const QWindow* parent = window()->parent();
    return parent != nullptr && parent->handle() != nullptr && parent->handle()->isExposed();
}

void Window::SendExpose()
{
    const bool exposed = isExposed();
    // A repeated "hidden" is dropped, but a repeated "exposed" is sent again, which makes Qt
    // repaint.
    if (exposed == exposed_ && !exposed)
        return;
    exposed_ = exposed;
    QWindowSystemInterface::handleExposeEvent(window(), exposed ? QRegion(QRect(QPoint(), geometry().size()))
                                                                : QRegion());
}

void Window::ExposeChildren()
{
    for (QObject* object : window()->children())
        if (auto* child = qobject_cast<QWindow*>(object); child != nullptr && child->handle() != nullptr)
            static_cast<Window*>(child->handle())->SendExpose();
}

qreal Window::devicePixelRatio() const
{
    return Scale() / qreal(ScaleUnit);
}

int Window::Scale() const
{
    if (!IsTopLevel())
        if (const QWindow* parent = window()->parent(); parent != nullptr && parent->handle() != nullptr)
            return static_cast<const Window*>(parent->handle())->Scale();
    if (preferredScale_ != nullptr && preferredScale_->scale() > 0)
        return preferredScale_->scale();
    // Until the compositor prefers one, and where it cannot: the output's integer scale.
    const QPlatformScreen* screen = this->screen();
    return (screen != nullptr ? std::max(1, qRound(screen->devicePixelRatio())) : 1) * ScaleUnit;
}

QSize Window::BufferSize(QSize logical) const
{
    return Scaled(logical, Scale());
}

void Window::OnPreferredScale()
{
    // Qt's window and those of its native children read their ratio again;
    // the backing store takes it at the next paint (BackingStore::beginPaint).
    qt_private_api::WindowDevicePixelRatioChanged(window());
    for (QObject* object : window()->children())
        if (auto* child = qobject_cast<QWindow*>(object); child != nullptr && child->handle() != nullptr)
            qt_private_api::WindowDevicePixelRatioChanged(child);
    if (!isExposed())
        return;
    SendExpose();
    ExposeChildren();
    window()->requestUpdate();
}

void Window::OnSurfaceEnter(void* data, wl_surface*, wl_output* output)
{
    auto* window = static_cast<Window*>(data);
    Screen* screen = window->connection_.ScreenOf(output);
    if (screen != nullptr && screen->screen() != window->window()->screen() && window->IsTopLevel())
        QWindowSystemInterface::handleWindowScreenChanged(window->window(), screen->screen());
}

void Window::OnSurfaceLeave(void*, wl_surface*, wl_output*) {}

void Window::OnToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                                 wl_array* states)
{
    auto* window = static_cast<Window*>(data);
    window->configuredSize_ = QSize(width, height);
    window->configuredActive_ = false;
    const auto* state = static_cast<const std::uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i)
        if (state[i] == XDG_TOPLEVEL_STATE_ACTIVATED)
            window->configuredActive_ = true;
}

void Window::OnXdgSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial)
{
    auto* window = static_cast<Window*>(data);
    xdg_surface_ack_configure(surface, serial);
    window->active_ = window->configuredActive_;
    // The size asked for is the window geometry's: with the title bar.
    QSize asked = window->configuredSize_;
    if (window->titleBar_ != nullptr && !asked.isEmpty())
        asked.rheight() -= TitleBarHeight;
    window->ApplyConfigure(window->SizeFor(asked));
    // A shown window answers at once, as a new state may change nothing it
    // draws; the first picture answers the first configure.
    if (window->titleBar_ != nullptr && window->onScreen_ != nullptr) {
        window->CommitWindowGeometry();
        wl_surface_commit(window->surface_);
    }
}

QSize Window::SizeFor(QSize asked) const
{
    // A size of 0 leaves it to the window; one outside its limits (a fixed
    // window asked to fill a tile) keeps the window's own.
    const QSize minimum = windowMinimumSize();
    const QSize maximum = windowMaximumSize();
    if (!asked.isEmpty() && asked.width() >= minimum.width() && asked.height() >= minimum.height() &&
        asked.width() <= maximum.width() && asked.height() <= maximum.height())
        return asked;
    return geometry().size();
}

void Window::ApplyConfigure(QSize size)
{
    if (size != geometry().size()) {
        const QRect rect(geometry().topLeft(), size);
        QPlatformWindow::setGeometry(rect);
        QWindowSystemInterface::handleGeometryChange(window(), rect);
    }
    if (titleBar_ != nullptr)
        titleBar_->Show(size.width(), Scale(), active_);
    if (!configured_) {
        configured_ = true;
        SendExpose();
        ExposeChildren();
    }
}

// The window is the client area and the title bar above it. It goes with a
// commit of the window's picture: compositors bound the geometry by what
// the surfaces show when it arrives, and before the first picture that is
// the title bar alone.
void Window::CommitWindowGeometry()
{
    const QSize size = geometry().size();
    if (size == sentGeometrySize_)
        return;
    sentGeometrySize_ = size;
    xdg_surface_set_window_geometry(xdgSurface_, 0, -TitleBarHeight, size.width(), size.height() + TitleBarHeight);
}

void Window::OnToplevelClose(void* data, xdg_toplevel*)
{
    // Only a request: Qt may refuse it, and nothing is torn down here.
    QWindowSystemInterface::handleCloseEvent(static_cast<Window*>(data)->window());
}

ShmBuffer* Window::FreeBuffer(QSize pixels, QImage::Format format)
{
    // All buffers share one size and format, so the first one speaks for the rest.
    if (!buffers_.empty() && (buffers_.front()->size() != pixels || buffers_.front()->image().format() != format)) {
        buffers_.clear();
        onScreen_ = nullptr;
        damageAll_ = true;
    }
    for (;;) {
        ShmBuffer* free = nullptr;
        // Prefers a free buffer other than the one shown last. If that one comes first in the
        // list, a later free buffer replaces it; it is taken only when no other is free.
        for (const auto& buffer : buffers_)
            if (!buffer->busy() && (free == nullptr || free == onScreen_))
                free = buffer.get();
        if (free != nullptr)
            return free;
        if (buffers_.size() < MostBuffers) {
            auto buffer = std::make_unique<ShmBuffer>(connection_.shm(), pixels, format);
            // Present drops the frame when it gets null.
            if (!buffer->valid())
                return nullptr;
            buffers_.push_back(std::move(buffer));
            continue;
        }
        connection_.Roundtrip();  // the compositor holds them all: wait for a release
    }
}

void Window::Present(const QImage& source, const QRegion& region, QPoint offset)
{
    if (!isExposed())
        return;
    const int scale = Scale();
    // A new scale or palette shows on the title bar with the contents.
    if (titleBar_ != nullptr)
        titleBar_->Show(geometry().width(), scale, active_);
    const QSize pixels = BufferSize(geometry().size());
    ShmBuffer* target = FreeBuffer(pixels, source.format());
    if (target == nullptr)
        return;
    const QRegion changed = Covering(region, scale) & QRect(QPoint(), pixels);
    // The target catches up on everything it missed, then the others fall behind.
    target->stale() += changed;
    const QPoint sourceOrigin = Scaled(offset, scale);
    for (const QRect& rect : target->stale())
        CopyPixels(source, sourceOrigin, target->image(), rect);
    target->stale() = QRegion();
    for (const auto& buffer : buffers_)
        if (buffer.get() != target)
            buffer->stale() += changed;

    wl_surface_attach(surface_, target->buffer(), 0, 0);
    if (titleBar_ != nullptr)
        CommitWindowGeometry();
    if (scale != appliedScale_) {
        // Through the viewport the buffer scale stays 1, whatever the scale.
        if (viewport_ == nullptr)
            wl_surface_set_buffer_scale(surface_, scale / ScaleUnit);
        appliedScale_ = scale;
        damageAll_ = true;
    }
    if (viewport_ != nullptr)
        viewport_->SetSize(geometry().size());
    const QRegion damage = damageAll_ ? QRegion(QRect(QPoint(), pixels)) : changed;
    const bool inBufferPixels = wl_surface_get_version(surface_) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
    if (!inBufferPixels && viewport_ != nullptr) {
        wl_surface_damage(surface_, 0, 0, geometry().width(), geometry().height());
    } else {
        const int integer = scale / ScaleUnit;
        for (const QRect& rect : damage) {
            if (inBufferPixels)
                wl_surface_damage_buffer(surface_, rect.x(), rect.y(), rect.width(), rect.height());
            else
                wl_surface_damage(surface_, rect.x() / integer, rect.y() / integer,
                                  (rect.width() + integer - 1) / integer, (rect.height() + integer - 1) / integer);
        }
    }
    wl_surface_commit(surface_);
    target->SetBusy();
    onScreen_ = target;
    damageAll_ = false;
}

}  // namespace wayland_platform
