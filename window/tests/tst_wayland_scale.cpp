// The window on a Wayland output of scale 2 (run-with-sway.sh --scale 2): it
// keeps its size in logical pixels, its buffer has twice as many device
// pixels each way, and the readouts are drawn at that full resolution, not
// drawn at scale 1 and enlarged by the compositor. Read on the compositor's
// own output through grim.
#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QWindow>
#include <qpa/qplatformbackingstore.h>

#include <memory>
#include <optional>

#include "form_layout.h"
#include "tapplication.h"
#include "tcontrol.h"
#include "test_desktop.h"
#include "tform1.h"

namespace {

constexpr int WaitMs = 10'000;
constexpr int Scale = 2;
constexpr QSize ClientSize(form_layout::ClientWidth, form_layout::ClientHeight);

// Pixels of `area` (device pixels) in which `a` and `b` differ.
long DifferentPixels(const QImage& a, const QImage& b, QRect area)
{
    long different = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            different += a.pixel(x, y) != b.pixel(x, y);
    return different;
}

// Pixels of `area` that differ from its top-left corner's colour: the text.
long TextPixels(const QImage& image, QRect area)
{
    long text = 0;
    const QRgb corner = image.pixel(area.topLeft());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            text += image.pixel(x, y) != corner;
    return text;
}

}  // namespace

class TestWaylandScale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theBufferHasTwiceTheClientSize();
    void readoutsAreDrawnAtFullResolution_data();
    void readoutsAreDrawnAtFullResolution();
    void cleanupTestCase() { form_.reset(); }

private:
    // The client area as the compositor shows it, in device pixels.
    QImage Screenshot();

    std::unique_ptr<TestDesktop> desktop_;
    std::unique_ptr<TForm1> form_;
};

void TestWaylandScale::initTestCase()
{
    QString whyNot;
    desktop_ = TestDesktop::Open(whyNot);
    QVERIFY2(desktop_ != nullptr, qPrintable(whyNot));
    QVERIFY2(qstrcmp(desktop_->Name(), "sway") == 0, "needs sway with a scaled output (run-with-sway.sh --scale 2)");
    form_ = std::make_unique<TForm1>();
    form_->ShowDesktopCentred();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

QImage TestWaylandScale::Screenshot()
{
    const std::optional<QRect> shown = desktop_->ClientArea(form_->windowTitle());
    return shown ? desktop_->Screenshot(*shown) : QImage();
}

void TestWaylandScale::theBufferHasTwiceTheClientSize()
{
    QCOMPARE(form_->windowHandle()->devicePixelRatio(), double(Scale));
    // The compositor places it at its size in logical pixels...
    QTRY_COMPARE_WITH_TIMEOUT(desktop_->ClientArea(form_->windowTitle()).value_or(QRect()).size(), ClientSize,
                              WaitMs);
    // ...and shows twice as many device pixels each way, from a buffer of that size.
    QCOMPARE(Screenshot().size(), ClientSize * Scale);
    const QPaintDevice* buffer = form_->backingStore()->handle()->paintDevice();
    QCOMPARE(QSize(buffer->width(), buffer->height()), ClientSize * Scale);
    const QPixmap drawn = form_->grab();
    QCOMPARE(drawn.size(), ClientSize * Scale);
    QCOMPARE(drawn.devicePixelRatio(), double(Scale));
}

void TestWaylandScale::readoutsAreDrawnAtFullResolution_data()
{
    QTest::addColumn<QString>("readout");
    QTest::newRow("Label1") << QStringLiteral("Label1");
    QTest::newRow("Label2") << QStringLiteral("Label2");
}

void TestWaylandScale::readoutsAreDrawnAtFullResolution()
{
    QFETCH(QString, readout);
    const auto* control = form_->findChild<TControl*>(readout);
    QVERIFY(control != nullptr);
    const QRect area(control->geometry().topLeft() * Scale, control->geometry().size() * Scale);

    // The window's own drawing at scale 2, and at scale 1 enlarged as a
    // compositor enlarges a buffer of scale 1.
    const QImage full = form_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage single(ClientSize, QImage::Format_RGB32);
    form_->render(&single);
    const QImage enlarged = single.scaled(ClientSize * Scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // The two differ in the readout's text: the check below can tell them apart.
    const long text = TextPixels(full, area);
    QVERIFY2(text > 0, "the readout shows no text");
    const long enlargedDiffers = DifferentPixels(full, enlarged, area);
    qInfo("%ld text pixels; the drawing at scale 1, enlarged, differs in %ld", text, enlargedDiffers);
    QVERIFY(enlargedDiffers * 4 > text);

    // On the output: the drawing at scale 2, device pixel for device pixel.
    QImage shown;
    long differs = -1;
    QTRY_VERIFY2_WITH_TIMEOUT(
        (shown = Screenshot(), !shown.isNull() && shown.size() == full.size() &&
                                   (differs = DifferentPixels(shown, full, area)) == 0),
        qPrintable(QStringLiteral("%1 pixels differ from the drawing at scale 2, %2 from one at scale 1 enlarged")
                       .arg(differs)
                       .arg(shown.size() == full.size() ? DifferentPixels(shown, enlarged, area) : -1)),
        WaitMs);
}

int main(int argc, char** argv)
{
    TApplication application(argc, argv, MotionSourceUse::Never);
    TestWaylandScale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wayland_scale.moc"
