// The window's texts stay legible on light and dark palettes, measured on the
// pixels the desktop shows (Xvfb's, or sway's through grim): each caption and the instruction line reach
// 4.5:1 and the large readouts 3:1 against the background around them, the
// client area and every control take the palette's button face, also after a
// palette change at run time, and on a light palette the instruction line is
// painted in exactly the layout's navy. Each case runs once per colour group
// a window is painted in, active and inactive (themes dim an inactive
// window's texts), with every group of the palette set to that group's
// colours, so that the window shows them whatever the desktop makes of its
// activation. The rows with a desktop's platform theme run each in a process
// of its own with the theme set up (see CMakeLists.txt).
#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include <algorithm>
#include <memory>
#include <utility>

#include "legible_color.h"
#include "tapplication.h"
#include "tcontrol.h"
#include "tform1.h"
#include "test_desktop.h"

namespace {

constexpr int WaitMs = 10'000;
const QColor Navy(0, 0, 128);

// When the palette is set: none (the platform's own), a dark one before the
// window is shown, a dark one once it is on screen, or a dark one before and
// a light one (the platform's own again) once it is on screen.
enum class PaletteChange { None, DarkBeforeShown, DarkAfterShown, LightAfterDark };

// Light texts on dark faces, as a desktop's dark theme sets them, dimmed in
// an inactive window below 4.5:1 on its faces (3.55:1), as GTK's Adwaita dark
// dims them (4.01:1).
QPalette DarkPalette()
{
    QPalette palette(QColor(0x29, 0x2c, 0x30), QColor(0x20, 0x23, 0x26));  // button, window
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text,
                                     QPalette::BrightText})
        palette.setColor(role, QColor(0xfc, 0xfc, 0xfc));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Inactive, role, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Base, QColor(0x14, 0x16, 0x18));
    return palette;
}

// `palette` with every colour group in `group`'s colours.
QPalette AllIn(const QPalette& palette, QPalette::ColorGroup group)
{
    QPalette one = palette;
    for (int role = 0; role != QPalette::NColorRoles; ++role) {
        const auto colorRole = static_cast<QPalette::ColorRole>(role);
        if (colorRole == QPalette::NoRole)
            continue;
        for (QPalette::ColorGroup each : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            one.setBrush(each, colorRole, palette.brush(group, colorRole));
    }
    return one;
}

struct Measure {
    QColor background;  // the most frequent colour just outside the control
    QColor fill;        // the most frequent colour inside it
    QColor text;        // the pixel inside it with the most contrast to the background
    double ratio = 1.0;
};

QColor MostFrequent(const QHash<QRgb, int>& counts)
{
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return QColor::fromRgb(best);
}

// `area` is the control's rectangle in `image`; the background is read on the
// ring two pixels outside it, which the neighbouring controls leave free, as
// far as it lies in the client area.
Measure MeasureArea(const QImage& image, const QRect& area)
{
    QHash<QRgb, int> around;
    const QRect ring = area.adjusted(-2, -2, 2, 2);
    for (int x = ring.left(); x <= ring.right(); ++x)
        for (int y : {ring.top(), ring.bottom()})
            if (image.rect().contains(x, y))
                ++around[image.pixel(x, y)];
    for (int y = ring.top(); y <= ring.bottom(); ++y)
        for (int x : {ring.left(), ring.right()})
            if (image.rect().contains(x, y))
                ++around[image.pixel(x, y)];

    Measure measure;
    measure.background = MostFrequent(around);
    QHash<QRgb, int> inside;
    const QRect shown = area & image.rect();  // a text too wide is cut at the client edge
    for (int y = shown.top(); y <= shown.bottom(); ++y)
        for (int x = shown.left(); x <= shown.right(); ++x) {
            const QColor pixel = QColor::fromRgb(image.pixel(x, y));
            ++inside[pixel.rgb()];
            const double ratio = ContrastRatio(pixel, measure.background);
            if (ratio > measure.ratio) {
                measure.ratio = ratio;
                measure.text = pixel;
            }
        }
    measure.fill = MostFrequent(inside);
    return measure;
}

}  // namespace

class TestContrast : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void textsStayLegible_data();
    void textsStayLegible();

private:
    // The client area as the desktop shows it.
    QImage Screenshot() const;
    QColor PaintedBackground() const;

    QPalette platformPalette_;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<TestDesktop> desktop_;
};

void TestContrast::initTestCase()
{
    QString whyNot;
    desktop_ = TestDesktop::Open(whyNot);
    QVERIFY2(desktop_ != nullptr, qPrintable(whyNot));
    qInfo("on %s, platform %s", desktop_->Name(), qPrintable(QGuiApplication::platformName()));
    platformPalette_ = QApplication::palette();
}

void TestContrast::cleanup()
{
    form_.reset();
    QApplication::setPalette(platformPalette_);
}

QImage TestContrast::Screenshot() const
{
    const std::optional<QRect> shown = desktop_->ClientArea(form_->windowTitle());
    return shown ? desktop_->Screenshot(*shown) : QImage();
}

QColor TestContrast::PaintedBackground() const
{
    // The bare client area below every control; nothing while the desktop
    // does not show the window yet.
    const QImage screenshot = Screenshot();
    return screenshot.isNull() ? QColor() : screenshot.pixelColor(8, form_->height() - 8);
}

void TestContrast::textsStayLegible_data()
{
    QTest::addColumn<QByteArray>("platformTheme");
    QTest::addColumn<PaletteChange>("change");
    QTest::addColumn<bool>("light");
    QTest::addColumn<QPalette::ColorGroup>("group");

    const auto addRows = [](const char* name, const QByteArray& theme, PaletteChange change, bool light) {
        for (const auto& [group, window] :
             {std::pair{QPalette::Active, "active"}, std::pair{QPalette::Inactive, "inactive"}})
            QTest::addRow("%s, %s window", name, window) << theme << change << light << group;
    };
    addRows("default light palette", QByteArray(), PaletteChange::None, true);
    addRows("dark palette set before the window is shown", QByteArray(), PaletteChange::DarkBeforeShown, false);
    addRows("dark palette set at run time", QByteArray(), PaletteChange::DarkAfterShown, false);
    addRows("light palette again at run time after a dark one", QByteArray(), PaletteChange::LightAfterDark, true);
    addRows("qt6ct darker", QByteArray("qt6ct"), PaletteChange::None, false);
    addRows("gtk3 Adwaita dark", QByteArray("gtk3"), PaletteChange::None, false);
    addRows("gtk3 HighContrast", QByteArray("gtk3"), PaletteChange::None, true);
}

void TestContrast::textsStayLegible()
{
    QFETCH(QByteArray, platformTheme);
    QFETCH(PaletteChange, change);
    QFETCH(bool, light);
    QFETCH(QPalette::ColorGroup, group);

    if (qgetenv("QT_QPA_PLATFORMTHEME") != platformTheme)
        QSKIP("runs in a process of its own with QT_QPA_PLATFORMTHEME set to the row's theme");

    const QPalette platformPalette = AllIn(platformPalette_, group);
    const QPalette darkPalette = AllIn(DarkPalette(), group);
    QApplication::setPalette(change == PaletteChange::DarkBeforeShown || change == PaletteChange::LightAfterDark
                                 ? darkPalette
                                 : platformPalette);
    form_ = std::make_unique<TForm1>();
    form_->ShowDesktopCentred();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    QTRY_COMPARE_WITH_TIMEOUT(PaintedBackground(), QApplication::palette().color(QPalette::Button),
                              WaitMs);
    if (change == PaletteChange::DarkAfterShown)
        QApplication::setPalette(darkPalette);
    else if (change == PaletteChange::LightAfterDark)
        QApplication::setPalette(platformPalette);

    // The client area follows the palette's button face, whenever it is set.
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    QTRY_COMPARE_WITH_TIMEOUT(PaintedBackground(), buttonFace, WaitMs);
    // A dark row is dark indeed: the platform theme has taken effect.
    QCOMPARE(ContrastRatio(buttonFace, Qt::black) < 3.0, !light);

    // The static text has a window of its own, which may show its new colours
    // a moment after the form's: the checks below look once every control has.
    const QList<TControl*> controls = form_->findChildren<TControl*>();
    const bool settled = QTest::qWaitFor(
        [&] {
            const QImage screenshot = Screenshot();
            return std::all_of(controls.cbegin(), controls.cend(), [&](const TControl* control) {
                return MeasureArea(screenshot, control->geometry()).fill == buttonFace;
            });
        },
        WaitMs);
    if (!settled)
        qWarning("not every control took the button face within %d ms", WaitMs);

    const QImage screenshot = Screenshot();
    for (const TControl* control : controls) {
        const QString name = control->objectName();
        const bool readout = name == QLatin1String("Label1") || name == QLatin1String("Label2");
        const double minimum = readout ? MinimumLargeTextContrast : MinimumTextContrast;
        const QRect area = control->geometry();
        const Measure measure = MeasureArea(screenshot, area);
        const QString seen = QStringLiteral("%1 (%2,%3 %4x%5): %6 on %7 (fill %8) at %9:1, needs %10:1")
                                 .arg(name)
                                 .arg(area.x())
                                 .arg(area.y())
                                 .arg(area.width())
                                 .arg(area.height())
                                 .arg(measure.text.name(), measure.background.name(), measure.fill.name())
                                 .arg(measure.ratio, 0, 'f', 2)
                                 .arg(minimum);
        qInfo().noquote() << seen;
        QVERIFY2(measure.background == buttonFace, qPrintable(seen));
        QVERIFY2(measure.fill == buttonFace, qPrintable(seen));
        QVERIFY2(measure.ratio >= minimum, qPrintable(seen));
        if (light && name == QLatin1String("StaticText1"))
            QVERIFY2(measure.text == Navy, qPrintable(seen));
    }
}

int main(int argc, char** argv)
{
    // The application object of the program: its font substitutes give the
    // texts the extents they have there.
    TApplication application(argc, argv, MotionSourceUse::Never);
    TestContrast test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_contrast.moc"
