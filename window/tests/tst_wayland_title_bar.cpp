// The title bar the window draws itself where the compositor draws no
// decorations, read on sway's own output: sway runs through a proxy that
// hides its xdg-decoration global (with-hidden-globals.sh), on an output of
// each scale of the table in scale_cases.h (run-with-sway.sh --scale 2 --mode
// 1200x960). The window's geometry, as sway keeps it, is the client area with
// the title bar above it, and the bar on the output is its drawing at the
// scale, device pixel for device pixel.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <memory>
#include <optional>

#include "form_layout.h"
#include "scale_cases.h"
#include "tapplication.h"
#include "test_desktop.h"
#include "tform1.h"
#include "title_bar_look.h"

using wayland_platform::PaintTitleBar;
using wayland_platform::TitleBarHeight;
using wayland_platform::TitleBarState;
using namespace scale_cases;

namespace {

constexpr int WaitMs = 10'000;
constexpr QSize ClientSize(form_layout::ClientWidth, form_layout::ClientHeight);

// Loops over a's size, so b must be at least as large; callers pass images of equal size. Both are
// Format_RGB32, so alpha cannot make two pixels differ.
long DifferentPixels(const QImage& a, const QImage& b)
{
    long different = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            different += a.pixel(x, y) != b.pixel(x, y);
    return different;
}

// Painted by calling PaintTitleBar directly, so a match shows that the drawing reached the output
// unaltered, not that it looks right.
QImage Drawn(const QString& title, bool active, int scale)
{
    QImage image(Scaled(QSize(ClientSize.width(), TitleBarHeight), scale), QImage::Format_RGB32);
    // Set before the painter opens, so that painting is in device-independent units: at ratio 2 a
    // bar w units wide fills 2w pixels.
    image.setDevicePixelRatio(Ratio(scale));
    QPainter painter(&image);
    PaintTitleBar(painter, ClientSize.width(), title, TitleBarState{active, false, false});
    return image;
}

}  // namespace

class TestWaylandTitleBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString whyNot;
        desktop_ = TestDesktop::Open(whyNot);
        QVERIFY2(desktop_ != nullptr, qPrintable(whyNot));
        QVERIFY2(qstrcmp(desktop_->Name(), "sway") == 0, "needs sway (run-with-sway.sh --scale 2 --mode 1200x960)");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("mouse-rate-wayland"));
        form_ = std::make_unique<TForm1>();
        form_->ShowDesktopCentred();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        // Both are needed: the first tells the client a fractional scale, the second maps its
        // buffer to a size in logical units.
        fractionalOffered_ = desktop_->Offers("wp_fractional_scale_manager_v1") && desktop_->Offers("wp_viewporter");
    }

    void theWindowIsTheClientAreaAndTheBarAboveIt()
    {
        QCOMPARE(form_->size(), ClientSize);
        // sway takes up the window in its own time, so this polls; a window not yet found gives an
        // empty size, which fails the comparison and is tried again.
        QTRY_COMPARE_WITH_TIMEOUT(desktop_->ClientArea(form_->windowTitle()).value_or(QRect()).size(),
                                  ClientSize + QSize(0, TitleBarHeight), WaitMs);
        QCOMPARE(form_->windowHandle()->frameMargins(), QMargins(0, TitleBarHeight, 0, 0));
    }

    void theBarIsDrawnAtTheScale_data()
    {
        QTest::addColumn<int>("scale");
        for (const ScaleCase& scale : Scales)
            QTest::newRow(scale.name) << scale.units;
    }

    // sway shows the window focused, or not: the bar is one of the two drawings.
    void theBarIsDrawnAtTheScale()
    {
        QFETCH(int, scale);
        if (IsFractional(scale) && !fractionalOffered_)
            QSKIP(NotOfferedReason);
        // The output keeps its scale from row to row, so it is set only on a change; a first row
        // at StartUnits sets nothing.
        if (scale != outputScale_) {
            QVERIFY(desktop_->SetOutputScale(scale));
            outputScale_ = scale;
        }
        QTRY_COMPARE_WITH_TIMEOUT(form_->windowHandle()->devicePixelRatio(), Ratio(scale), WaitMs);
        // At scale 1.5 a window at x = 1 would begin at device pixel 1.5, and its bar could not
        // match the drawing pixel for pixel.
        QVERIFY(desktop_->AlignOnDevicePixels(form_->windowTitle()));
        const QImage active = Drawn(form_->windowTitle(), true, scale);
        const QImage inactive = Drawn(form_->windowTitle(), false, scale);
        QVERIFY(DifferentPixels(active, inactive) > 0);
        QImage shown;
        // A count still at -1 in the failure message means that no screenshot of the right size
        // was compared.
        long fromActive = -1;
        long fromInactive = -1;
        // Each poll reads the window's place and takes a new screenshot, since the bar may be
        // repainted after the ratio has changed. The size check must come before the counting,
        // which could otherwise read outside an image.
        const auto matches = [&] {
            const std::optional<QRect> window = desktop_->ClientArea(form_->windowTitle());
            if (!window)
                return false;
            // The window's geometry includes the bar, so its top TitleBarHeight rows are the bar.
            shown = desktop_->Screenshot(QRect(window->topLeft(), QSize(window->width(), TitleBarHeight)))
                        .convertToFormat(QImage::Format_RGB32);
            if (shown.size() != active.size())
                return false;
            fromActive = DifferentPixels(shown, active);
            fromInactive = DifferentPixels(shown, inactive);
            return fromActive == 0 || fromInactive == 0;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(matches(),
                                  qPrintable(QStringLiteral("%1 x %2 shown; %3 pixels differ from the active bar, "
                                                            "%4 from the inactive one")
                                                 .arg(shown.width())
                                                 .arg(shown.height())
                                                 .arg(fromActive)
                                                 .arg(fromInactive)),
                                  WaitMs);
    }

    void cleanupTestCase() { form_.reset(); }

private:
    std::unique_ptr<TestDesktop> desktop_;
    std::unique_ptr<TForm1> form_;
    bool fractionalOffered_ = false;
    int outputScale_ = StartUnits;
};

int main(int argc, char** argv)
{
    // Declared before the test object, so it is destroyed after it: the form is a widget and needs
    // the application alive.
    TApplication application(argc, argv, MotionSourceUse::Never);
    TestWaylandTitleBar test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wayland_title_bar.moc"
