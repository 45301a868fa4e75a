// Where the main window first appears: its frame, the window manager's
// decoration included, centred on the desktop that all screens span. Checked
// on the bare X server of the other window tests and under openbox, a real
// window manager that adds a title bar and borders; the frame is read from
// the X server's window tree, not from Qt. The window manager starts after
// the application, as it may on a desktop; each row runs in a process of its
// own (see CMakeLists.txt), on a display that no window has been shown on.
#include <QFileInfo>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>

#include "tapplication.h"
#include "tform1.h"

namespace {

constexpr int WaitMs = 10'000;

// The outermost window of `window` below the root, on the screen: the window
// manager's frame, or the window itself without one.
QRect OutermostOnScreen(Display* display, Window window)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    for (;;) {
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
            return {};
        if (children != nullptr)
            XFree(children);
        if (parent == root)
            break;
        window = parent;
    }
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
    // The border of the outermost window belongs to the frame too.
    return {x - attributes.border_width, y - attributes.border_width,
            attributes.width + 2 * attributes.border_width,
            attributes.height + 2 * attributes.border_width};
}

// Whether a window manager has announced itself on the root window.
bool WindowManagerRuns(Display* display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &items, &after, &data) ==
                           Success &&
                       items == 1;
    if (data != nullptr)
        XFree(data);
    return found;
}

}  // namespace

class TestPlacement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void frameIsCentredOnTheDesktop_data();
    void frameIsCentredOnTheDesktop();

private:
    Display* display_ = nullptr;
    std::unique_ptr<QProcess> windowManager_;
    std::unique_ptr<TForm1> form_;
};

void TestPlacement::initTestCase()
{
    display_ = XOpenDisplay(nullptr);
    QVERIFY2(display_ != nullptr, "needs an X server (run through run-with-xvfb.sh)");
    QVERIFY2(!WindowManagerRuns(display_), "needs an X server without a window manager");
}

void TestPlacement::cleanupTestCase()
{
    if (display_ != nullptr)
        XCloseDisplay(display_);
}

void TestPlacement::cleanup()
{
    form_.reset();
    if (windowManager_) {
        windowManager_->terminate();
        windowManager_->waitForFinished(WaitMs);
        windowManager_.reset();
    }
}

void TestPlacement::frameIsCentredOnTheDesktop_data()
{
    QTest::addColumn<QString>("windowManager");
    QTest::addColumn<bool>("framed");
    QTest::newRow("bare X server") << QString() << false;
    QTest::newRow("openbox") << QStringLiteral("openbox") << true;
}

void TestPlacement::frameIsCentredOnTheDesktop()
{
    QFETCH(QString, windowManager);
    QFETCH(bool, framed);

    if (!windowManager.isEmpty()) {
        windowManager_ = std::make_unique<QProcess>();
        windowManager_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // openbox announces itself on the root window before it has finished
        // starting, and a window mapped in between is never managed. It runs
        // the --startup command once it is ready to manage windows.
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString ready = scratch.filePath(QStringLiteral("ready"));
        windowManager_->start(windowManager, {QStringLiteral("--sm-disable"),
                                              QStringLiteral("--startup"),
                                              QStringLiteral("touch ") + ready});
        QVERIFY2(windowManager_->waitForStarted(), qPrintable(windowManager_->errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ready), WaitMs);
        QVERIFY(WindowManagerRuns(display_));
    }

    form_ = std::make_unique<TForm1>();
    form_->ShowDesktopCentred();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));

    const QRect desktop = form_->screen()->virtualGeometry();
    const Window client = static_cast<Window>(form_->winId());
    QRect frame;
    // Centred to within the half pixel that an odd difference of widths leaves.
    const auto centred = [&] {
        frame = OutermostOnScreen(display_, client);
        return std::abs(2 * frame.x() + frame.width() - (2 * desktop.x() + desktop.width())) <= 1 &&
               std::abs(2 * frame.y() + frame.height() - (2 * desktop.y() + desktop.height())) <= 1;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(centred(), qPrintable(QStringLiteral("frame at %1,%2 %3x%4")
                                                        .arg(frame.x())
                                                        .arg(frame.y())
                                                        .arg(frame.width())
                                                        .arg(frame.height())),
                              WaitMs);
    // A frame larger than the client area proves the window manager framed it.
    QCOMPARE(frame.size() != form_->size(), framed);
    // And it stays there.
    QTest::qWait(300);
    QVERIFY(centred());
}

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    TestPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_placement.moc"
