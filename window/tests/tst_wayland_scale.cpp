// The window on a scaled Wayland output, at each scale of a table: 2, and
// 1.5 and 1.25 where the compositor offers fractional scales
// (wp_fractional_scale_v1 with wp_viewporter). On sway (run-with-sway.sh
// --scale 2 --mode 1200x960) the test sets each on the output as it goes, so
// that the window also follows a change of scale; on kwin (run-with-kwin.sh
// --scale S --screenshots) it runs the row of the scale the harness gave
// the output. At each, the window keeps its
// size in logical pixels, its buffer has the logical size times the scale,
// rounded, and the compositor shows the window's own drawing at that scale,
// device pixel for device pixel: not drawn at another scale and resized by
// the compositor. The error box too. A move at a logical point reaches the
// control under it at that point. Read on the compositor's own output:
// through grim on sway, through kwin's screenshot interface on kwin.
#include <QAbstractButton>
#include <QApplication>
#include <QBackingStore>
#include <QDeadlineTimer>
#include <QImage>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVersionNumber>
#include <QWindow>
#include <qpa/qplatformbackingstore.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "counting_counter.h"
#include "scale_cases.h"
#include "form_layout.h"
#include "move_meter.h"
#include "tapplication.h"
#include "tcontrol.h"
#include "test_desktop.h"
#include "tform1.h"

using namespace scale_cases;

namespace {

constexpr int WaitMs = 10'000;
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

// Where two images of one size differ, in device pixels, for a failure's message.
QString DifferenceBounds(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    QRect bounds;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                bounds |= QRect(x, y, 1, 1);
    return QStringLiteral("differing pixels within %1,%2 %3 x %4")
        .arg(bounds.x())
        .arg(bounds.y())
        .arg(bounds.width())
        .arg(bounds.height());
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

// `widget` as it draws itself at `ratio`, in device pixels.
QImage DrawnAt(QWidget* widget, qreal ratio)
{
    QImage image(QSize(qRound(widget->width() * ratio), qRound(widget->height() * ratio)), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    widget->render(&image);
    image.setDevicePixelRatio(1);
    return image;
}

// The drawings a compositor shows when the window draws at another scale
// than the output's: at scale 1, enlarged; and at the integer scale above a
// fractional one, shrunk (where the compositor offers only integer scales).
struct WrongScales {
    QImage enlarged;
    QImage shrunk;  // null at an integer scale
};

WrongScales WrongScalesOf(QWidget* widget, int units)
{
    const QSize pixels = Scaled(widget->size(), units);
    WrongScales wrong{DrawnAt(widget, 1).scaled(pixels, Qt::IgnoreAspectRatio, Qt::FastTransformation), QImage()};
    if (units % 120 != 0)
        wrong.shrunk = DrawnAt(widget, std::ceil(Ratio(units)))
                           .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return wrong;
}

}  // namespace

class TestWaylandScale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theBufferHasTheScaledClientSize_data() { AddScaleRows(); }
    void theBufferHasTheScaledClientSize();
    void theWindowIsDrawnAtTheScale_data();
    void theWindowIsDrawnAtTheScale();
    void aMoveReachesTheControlAtItsLogicalPoint_data();
    void aMoveReachesTheControlAtItsLogicalPoint();
    void theErrorBoxIsDrawnAtTheScale_data() { AddScaleRows(); }
    void theErrorBoxIsDrawnAtTheScale();

private:
    // The column "scale" (in 120ths), a row for each scale the run takes.
    void AddScaleRows();
    // Sets the row's scale on the output and waits until the window draws
    // at it, where the compositor shows it.
    void UseScale(int units);
    // What the compositor shows of `area`, in device pixels.
    QImage Screenshot(QRect area) { return desktop_->Screenshot(area); }
    std::optional<QRect> ClientArea() { return desktop_->ClientArea(form_->windowTitle()); }

    std::unique_ptr<TestDesktop> desktop_;
    TForm1* form_ = nullptr;  // the application's
    bool fractionalOffered_ = false;
    int outputScale_ = StartUnits;
    QString whyNoScreenshots_;  // empty where the desktop gives screenshots
    // The table's scales the compositor takes: all on sway, which changes its
    // output's scale as the test asks; on kwin, the output's own.
    std::vector<ScaleCase> scales_;
};

void TestWaylandScale::initTestCase()
{
    QString whyNot;
    desktop_ = TestDesktop::Open(whyNot);
    QVERIFY2(desktop_ != nullptr, qPrintable(whyNot));
    fractionalOffered_ = desktop_->Offers("wp_fractional_scale_manager_v1") && desktop_->Offers("wp_viewporter");
    whyNoScreenshots_ = desktop_->WhyNoScreenshots();
    if (qstrcmp(desktop_->Name(), "sway") == 0) {
        QCOMPARE(desktop_->OutputScale(), outputScale_);
        scales_.assign(std::begin(Scales), std::end(Scales));
    } else {
        QVERIFY2(qstrcmp(desktop_->Name(), "kwin") == 0,
                 "needs sway with a scaled output (run-with-sway.sh --scale 2 --mode 1200x960) or kwin with one "
                 "(run-with-kwin.sh --scale 1.5 --screenshots)");
        outputScale_ = desktop_->OutputScale();
        for (const ScaleCase& scale : Scales)
            if (scale.units == outputScale_)
                scales_.push_back(scale);
        QVERIFY2(!scales_.empty(), qPrintable(QStringLiteral("kwin's output has the scale %1, none of the table's")
                                                  .arg(Ratio(outputScale_))));
    }
    // The seat has a pointer (the test's virtual one) before the window
    // comes, which then has its pointer from the start.
    desktop_->MoveTo(QPoint(1, 1));
    // Each move is a known interval after the one before: the readouts' figures are known.
    counting_counter::Install();
    // The error box closes the last window shown but one.
    qApp->setQuitOnLastWindowClosed(false);
    static_cast<TApplication*>(qApp)->CreateForm(Form1);
    form_ = Form1;
    QVERIFY(QTest::qWaitForWindowExposed(form_));
    QTRY_VERIFY_WITH_TIMEOUT(ClientArea().has_value(), WaitMs);
    QVERIFY(desktop_->AlignOnDevicePixels(form_->windowTitle()));
}

void TestWaylandScale::AddScaleRows()
{
    QTest::addColumn<int>("scale");
    for (const ScaleCase& scale : scales_)
        QTest::newRow(scale.name) << scale.units;
}

void TestWaylandScale::UseScale(int units)
{
    if (units != outputScale_) {
        QVERIFY(desktop_->SetOutputScale(units));
        outputScale_ = units;
    }
    QTRY_COMPARE_WITH_TIMEOUT(form_->windowHandle()->devicePixelRatio(), Ratio(units), WaitMs);
    QVERIFY(desktop_->AlignOnDevicePixels(form_->windowTitle()));
    // sway's tree has a move or a new scale at once, its screen and its
    // pointer once the window has answered: until then the window shows
    // elsewhere, and moves go there. sway draws the cursor into what grim
    // reads: it rests outside the window.
    desktop_->MoveTo(QPoint(1, 1));
    if (!whyNoScreenshots_.isEmpty())
        return;
    // The readouts, drawn on the window's own surface (Qt's Wayland plugin
    // shows the native child otherwise: theWindowIsDrawnAtTheScale).
    const QRect readouts =
        Scaled(form_->findChild<TControl*>(QStringLiteral("Label1"))->geometry(), units) |
        Scaled(form_->findChild<TControl*>(QStringLiteral("Label2"))->geometry(), units);
    const auto readoutsOf = [&readouts](const QImage& image) { return image.copy(readouts); };
    QImage shown;
    QImage drawn;
    QTRY_VERIFY2_WITH_TIMEOUT(
        (drawn = readoutsOf(form_->grab().toImage().convertToFormat(QImage::Format_RGB32)),
         shown = readoutsOf(Screenshot(ClientArea().value_or(QRect()))), shown == drawn),
        qPrintable(QStringLiteral("%1 x %2 shown, %3 x %4 drawn: not the drawing at the scale (%5)")
                       .arg(shown.width())
                       .arg(shown.height())
                       .arg(drawn.width())
                       .arg(drawn.height())
                       .arg(DifferenceBounds(shown, drawn))),
        WaitMs);
}

void TestWaylandScale::theBufferHasTheScaledClientSize()
{
    QFETCH(int, scale);
    if (IsFractional(scale) && !fractionalOffered_)
        QSKIP(NotOfferedReason);
    UseScale(scale);
    if (QTest::currentTestFailed())
        return;
    const QSize pixels = Scaled(ClientSize, scale);
    // The compositor places it at its size in logical pixels...
    QTRY_COMPARE_WITH_TIMEOUT(ClientArea().value_or(QRect()).size(), ClientSize, WaitMs);
    QCOMPARE(form_->size(), ClientSize);
    // ...and shows the scaled size in device pixels, from a buffer of that size.
    QTRY_COMPARE_WITH_TIMEOUT(
        [this] {
            const QPaintDevice* buffer = form_->backingStore()->handle()->paintDevice();
            return QSize(buffer->width(), buffer->height());
        }(),
        pixels, WaitMs);
    if (whyNoScreenshots_.isEmpty())
        QCOMPARE(Screenshot(*ClientArea()).size(), pixels);
    QCOMPARE(form_->windowHandle()->devicePixelRatio(), Ratio(scale));
    // The window's widgets take their ratio from Qt's window where Qt asks
    // the platform for it: from 6.6, which has the call that tells them the
    // window's changed. Before, they keep the screen's, the output's integer
    // scale, though the window draws into a buffer at its own ratio
    // (theWindowIsDrawnAtTheScale).
    if (IsFractional(scale) && QLibraryInfo::version() < QVersionNumber(6, 6))
        QEXPECT_FAIL("", "Qt before 6.6 gives the window's widgets the screen's integer ratio", Abort);
    QCOMPARE(form_->devicePixelRatio(), Ratio(scale));
    const QPixmap drawn = form_->grab();
    QCOMPARE(drawn.size(), pixels);
    QCOMPARE(drawn.devicePixelRatio(), Ratio(scale));
}

void TestWaylandScale::theWindowIsDrawnAtTheScale_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("part");  // a control, or the whole client area
    for (const ScaleCase& scale : scales_)
        for (const char* part : {"Label1", "Label2", "StaticText1", "client area"})
            QTest::addRow("%s %s", scale.name, part) << scale.units << QString::fromLatin1(part);
}

void TestWaylandScale::theWindowIsDrawnAtTheScale()
{
    QFETCH(int, scale);
    QFETCH(QString, part);
    if (IsFractional(scale) && !fractionalOffered_)
        QSKIP(NotOfferedReason);
    UseScale(scale);
    if (QTest::currentTestFailed())
        return;
    QRect logical(QPoint(), ClientSize);
    if (part != QLatin1String("client area")) {
        const auto* control = form_->findChild<TControl*>(part);
        QVERIFY(control != nullptr);
        logical = control->geometry();
    }
    const QRect area = Scaled(logical, scale);

    // The window's drawing at the scale, as it paints into its buffer.
    const QImage full = DrawnAt(form_, Ratio(scale));
    QCOMPARE(full.size(), Scaled(ClientSize, scale));
    // Drawn at another scale and resized, the part differs in its text: the
    // check below can tell them apart.
    const WrongScales wrong = WrongScalesOf(form_, scale);
    const long text = TextPixels(full, area);
    QVERIFY2(text > 0, "the part shows no text");
    const long enlargedDiffers = DifferentPixels(full, wrong.enlarged, area);
    const long shrunkDiffers = wrong.shrunk.isNull() ? text : DifferentPixels(full, wrong.shrunk, area);
    qInfo("%ld text pixels; drawn at scale 1 and enlarged, %ld differ; at the integer scale and shrunk, %ld", text,
          enlargedDiffers, shrunkDiffers);
    QVERIFY(enlargedDiffers * 4 > text);
    QVERIFY(shrunkDiffers * 4 > text);

    // Qt's Wayland plugin from 6.8 (not 6.4) shows the native child's
    // subsurface otherwise than the window draws it, at scale 2 too.
    const bool withTheChild = part == QLatin1String("StaticText1") || part == QLatin1String("client area");
    const bool qtsPlugin = QGuiApplication::platformName() == QLatin1String("wayland") &&
                           QLibraryInfo::version() >= QVersionNumber(6, 8);
    if (!whyNoScreenshots_.isEmpty()) {
        // At least the buffer the window hands the compositor holds that drawing.
        const QImage buffer = form_->backingStore()->handle()->toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(buffer.size(), full.size());
        const long differs = DifferentPixels(buffer, full, area);
        QVERIFY2(differs == 0, qPrintable(QStringLiteral("%1 pixels of the window's buffer differ from its drawing at "
                                                         "the scale (%2)")
                                              .arg(differs)
                                              .arg(DifferenceBounds(buffer.copy(area), full.copy(area)))));
        QSKIP(qPrintable(QStringLiteral("the window's buffer holds its drawing at the scale; what the output shows "
                                        "is not read: ") +
                         whyNoScreenshots_));
    }
    if (withTheChild && qtsPlugin)
        QEXPECT_FAIL("", "Qt 6.8's Wayland plugin shows the native child unlike the window's own drawing", Abort);
    // On the output: the drawing at the scale, device pixel for device pixel.
    QImage shown;
    long differs = -1;
    QTRY_VERIFY2_WITH_TIMEOUT(
        (shown = Screenshot(*ClientArea()), !shown.isNull() && shown.size() == full.size() &&
                                                (differs = DifferentPixels(shown, full, area)) == 0),
        qPrintable(QStringLiteral("%1 x %2 shown; %3 pixels differ from the drawing at the scale, %4 from one at "
                                  "scale 1 enlarged, %5 from one at the integer scale shrunk")
                       .arg(shown.width())
                       .arg(shown.height())
                       .arg(differs)
                       .arg(shown.size() == full.size() ? DifferentPixels(shown, wrong.enlarged, area) : -1)
                       .arg(shown.size() == full.size() && !wrong.shrunk.isNull()
                                ? DifferentPixels(shown, wrong.shrunk, area)
                                : -1)),
        withTheChild && qtsPlugin ? 2'000 : WaitMs);
}

void TestWaylandScale::aMoveReachesTheControlAtItsLogicalPoint_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("place");  // the form (its bare area) or a control
    QTest::addColumn<QPoint>("point");   // in the place, logical
    const auto& staticText = form_layout::Controls[form_layout::StaticText1Index];
    const auto& label1 = form_layout::Controls[form_layout::Label1Index];
    for (const ScaleCase& scale : scales_) {
        QTest::addRow("%s Form1", scale.name)
            << scale.units << QStringLiteral("Form1")
            << QPoint(form_layout::BareArea.left + 101, form_layout::BareArea.top + 23);
        QTest::addRow("%s Label1", scale.name)
            << scale.units << QStringLiteral("Label1") << QPoint(label1.width / 2 + 1, label1.height / 2);
        // A native child: a subsurface of its own, at the window's scale.
        QTest::addRow("%s StaticText1", scale.name)
            << scale.units << QStringLiteral("StaticText1") << QPoint(staticText.width - 41, staticText.height / 2 + 3);
    }
}

void TestWaylandScale::aMoveReachesTheControlAtItsLogicalPoint()
{
    QFETCH(int, scale);
    QFETCH(QString, place);
    QFETCH(QPoint, point);
    if (IsFractional(scale) && !fractionalOffered_)
        QSKIP(NotOfferedReason);
    UseScale(scale);
    if (QTest::currentTestFailed())
        return;
    QWidget* target = place == QLatin1String("Form1") ? static_cast<QWidget*>(form_)
                                                       : form_->findChild<TControl*>(place);
    QVERIFY(target != nullptr);
    const QPoint inClient = target == form_ ? point : target->geometry().topLeft() + point;
    const QPoint onScreen = ClientArea().value_or(QRect()).topLeft() + inClient;

    // A figure of its own for each row: the interval readout shows it.
    static int rows = 0;
    const int intervalMs = 10 + ++rows;
    counting_counter::StepTicks = intervalMs * counting_counter::Frequency / 1000;
    QSignalSpy moves(target, SIGNAL(OnMouseMove(QObject*, TShiftState, int, int)));
    // Into the place beside the point (an enter, which moves nothing), to the
    // point, then a pixel on.
    desktop_->MoveTo(onScreen - QPoint(1, 0));
    desktop_->MoveTo(onScreen);
    const bool qtsOldPlugin = QGuiApplication::platformName() == QLatin1String("wayland") &&
                              QLibraryInfo::version() < QVersionNumber(6, 8);
    if (qtsOldPlugin && place == QLatin1String("StaticText1"))
        QEXPECT_FAIL("", "Qt 6.4's Wayland plugin hands no move over a native child's subsurface to it", Abort);
    QTRY_VERIFY_WITH_TIMEOUT(!moves.isEmpty(), qtsOldPlugin ? 2'000 : WaitMs);
    desktop_->MoveTo(onScreen + QPoint(1, 0));
    QTRY_COMPARE_WITH_TIMEOUT(form_->findChild<TControl*>(QStringLiteral("Label1"))->Caption(),
                              QString::number(intervalMs), WaitMs);
    bool atThePoint = false;
    QStringList seen;
    for (const QList<QVariant>& move : moves) {
        const QPoint at(move.at(2).toInt(), move.at(3).toInt());
        atThePoint = atThePoint || at == point;
        seen << QStringLiteral("%1,%2").arg(at.x()).arg(at.y());
    }
    QVERIFY2(atThePoint, qPrintable(QStringLiteral("moves at %1, not %2,%3 in %4")
                                        .arg(seen.join(u' '))
                                        .arg(point.x())
                                        .arg(point.y())
                                        .arg(place)));
}

void TestWaylandScale::theErrorBoxIsDrawnAtTheScale()
{
    QFETCH(int, scale);
    if (IsFractional(scale) && !fractionalOffered_)
        QSKIP(NotOfferedReason);
    if (!whyNoScreenshots_.isEmpty())
        QSKIP(qPrintable(whyNoScreenshots_));
    UseScale(scale);
    if (QTest::currentTestFailed())
        return;
    struct Seen {
        QMessageBox* box = nullptr;
        bool busy = false;
        bool matched = false;
        QString last;
    } seen;
    // The box runs its own event loop; this timer reads it from inside and closes it.
    QTimer watcher;
    watcher.setInterval(50);
    QDeadlineTimer deadline(WaitMs);
    connect(&watcher, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || seen.busy)
            return;
        seen.busy = true;
        seen.box = box;
        const QString title = box->windowTitle();
        // On a device pixel first: the box comes where the compositor places it.
        if (box->windowHandle()->devicePixelRatio() == Ratio(scale) && desktop_->AlignOnDevicePixels(title)) {
            desktop_->MoveTo(QPoint(1, 1));  // sway draws the cursor into what grim reads
            const std::optional<QRect> window = desktop_->ClientArea(title);
            if (window) {
                const QImage drawn = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
                const QImage shown = Screenshot(*window);
                const long differs = shown.size() == drawn.size() ? DifferentPixels(shown, drawn, shown.rect()) : -1;
                seen.matched = differs == 0 && drawn.size() == Scaled(box->size(), scale);
                seen.last = QStringLiteral("%1 x %2 shown, %3 x %4 drawn; %5 pixels differ")
                                .arg(shown.width())
                                .arg(shown.height())
                                .arg(drawn.width())
                                .arg(drawn.height())
                                .arg(differs);
            }
        }
        if (seen.matched || deadline.hasExpired())
            box->button(QMessageBox::Ok)->click();
        seen.busy = false;
    });
    watcher.start();
    // After a move handled on the window, the next move's interval divides
    // by zero (the counter's frequency is 0): its handler throws, and the box opens.
    const QPoint bare =
        ClientArea().value_or(QRect()).topLeft() + QPoint(form_layout::BareArea.left + 40 + scale / 30,
                                                          form_layout::BareArea.top + 10);
    counting_counter::Reads = 0;
    desktop_->MoveTo(bare);
    desktop_->MoveTo(bare + QPoint(1, 0));
    QTRY_VERIFY_WITH_TIMEOUT(counting_counter::Reads >= 1, WaitMs);
    CounterFrequency = 0;
    desktop_->MoveTo(bare + QPoint(2, 0));
    QTRY_VERIFY_WITH_TIMEOUT(seen.box != nullptr, WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, WaitMs + 2'000);
    watcher.stop();
    CounterFrequency = counting_counter::Frequency;
    StartMeter();
    QVERIFY2(seen.matched, qPrintable(seen.last.isEmpty() ? QStringLiteral("the box was not found at the scale")
                                                          : seen.last));
}

int main(int argc, char** argv)
{
    TApplication application(argc, argv, MotionSourceUse::Never);
    TestWaylandScale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wayland_scale.moc"
