// The contrast ratio and the shading of a text colour that would not be
// legible on its background: the layout's navy on light and dark button faces
// of real palettes, on a mid-grey, and where no shade reaches the ratio; and
// the HSL of the shared rule (form/text_contrast.h) held against QColor's
// over every 8-bit colour, so that the shades are exactly those QColor gives;
// and a text's colour as painted, whose antialiased strokes must reach the
// minimum too.
#include <QTest>

#include "legible_color.h"

namespace {

// Checks the colour rules at two levels. The first tests are table-driven: each `_data` slot lists
// colour pairs, and the matching test puts one row at a time through ContrastRatio, LegibleColor
// or LegibleTextColor. A changed colour must reach the minimum and also be the nearest shade that
// does, so the tests rebuild the shade one step of lightness back and require it to fall short.
// The last two tests have no tables: they run form::ToHsl and form::FromHsl over their whole 8-bit
// range beside QColor, count the differences and report the first.
const QColor Navy(0, 0, 128);

// What becomes of the colour.
enum Outcome { Kept, Lighter, Darker, MostContrast };

}  // namespace

// The class holds no state and has no init or cleanup slot, so the tests can run singly or in any
// order.
class TestLegibleColor : public QObject
{
    Q_OBJECT

private slots:
    // QTest finds a test's table by name: `contrastRatio_data` runs before `contrastRatio`, which
    // then runs once per row. Renaming one without the other breaks the pairing.
    void contrastRatio_data();
    void contrastRatio();
    void legibleColor_data();
    void legibleColor();
    void textColorStrokesReachTheMinimum_data();
    void textColorStrokesReachTheMinimum();
    void hslIsQColors();
    void rgbFromHslIsQColors();
};

void TestLegibleColor::contrastRatio_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");

    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    // The same pair swapped must give the same ratio, so callers need not care which colour is the
    // text.
    QTest::newRow("white on black, the other way round") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("a colour on itself") << Navy << Navy << 1.0;
    // Well-known pairs, to two decimals (#777777 just misses 4.5 on white).
    QTest::newRow("navy on white") << Navy << QColor(Qt::white) << 16.01;
    QTest::newRow("#777777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
    QTest::newRow("pure red on white") << QColor(Qt::red) << QColor(Qt::white) << 4.0;
    // The button faces of the palettes the window meets.
    QTest::newRow("navy on Qt's light button face #efefef") << Navy << QColor(0xef, 0xef, 0xef) << 13.92;
    QTest::newRow("navy on qt6ct darker's button face #424245") << Navy << QColor(0x42, 0x42, 0x45) << 1.60;
}

void TestLegibleColor::contrastRatio()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    const double measured = ContrastRatio(a, b);
    // The expected figures are rounded to two decimals, so half a unit of the last decimal is
    // allowed. Pure red on white, for example, works out at about 3.998 and passes as 4.0.
    QVERIFY2(std::abs(measured - ratio) < 0.005,
             qPrintable(QStringLiteral("%1, expected %2").arg(measured, 0, 'f', 4).arg(ratio)));
}

void TestLegibleColor::legibleColor_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<double>("minimum");
    // The outcome travels as an int because the enum is not declared to Qt's metatype system,
    // which a QTest column type needs.
    QTest::addColumn<int>("outcome");

    QTest::newRow("navy on white: kept") << Navy << QColor(Qt::white) << 4.5 << int(Kept);
    QTest::newRow("navy on Qt's light button face: kept") << Navy << QColor(0xef, 0xef, 0xef) << 4.5 << int(Kept);
    QTest::newRow("navy on a grey where it just reaches 4.5: kept")
        << Navy << QColor(0x8a, 0x8a, 0x8a) << 4.5 << int(Kept);
    QTest::newRow("navy on qt6ct darker #424245: lighter") << Navy << QColor(0x42, 0x42, 0x45) << 4.5 << int(Lighter);
    QTest::newRow("navy on Adwaita dark #353535: lighter") << Navy << QColor(0x35, 0x35, 0x35) << 4.5 << int(Lighter);
    QTest::newRow("navy on black: lighter") << Navy << QColor(Qt::black) << 4.5 << int(Lighter);
    // Navy has only about 4.05:1 here. White would give about 3.95:1 and black about 5.32:1, so
    // 4.5 can be reached only by going darker.
    QTest::newRow("navy on a grey just too dark for it: darker")
        << Navy << QColor(0x80, 0x80, 0x80) << 4.5 << int(Darker);
    QTest::newRow("large text 3:1, navy on #424245: lighter") << Navy << QColor(0x42, 0x42, 0x45) << 3.0 << int(Lighter);
    // The same grey with a higher minimum: even black stops at about 5.32:1, so the better of the
    // two extremes is expected.
    QTest::newRow("7:1 on mid-grey, reached by no shade") << Navy << QColor(0x80, 0x80, 0x80) << 7.0 << int(MostContrast);
    QTest::newRow("a grey text on a dark grey: lighter")
        << QColor(0x60, 0x60, 0x60) << QColor(0x30, 0x30, 0x30) << 4.5 << int(Lighter);
    QTest::newRow("a light blue on white: darker")
        << QColor(0x80, 0x80, 0xff) << QColor(Qt::white) << 4.5 << int(Darker);
}

void TestLegibleColor::legibleColor()
{
    QFETCH(QColor, color);
    QFETCH(QColor, background);
    QFETCH(double, minimum);
    QFETCH(int, outcome);

    const QColor legible = LegibleColor(color, background, minimum);
    const QString shown = QStringLiteral("%1 at %2:1").arg(legible.name()).arg(ContrastRatio(legible, background));
    if (outcome == Kept) {
        // rgba() compares the 8-bit channels, whereas QColor's own equality also tells apart
        // colours stored as RGB and as HSL.
        QCOMPARE(legible.rgba(), color.rgba());  // exactly, not a near shade
        return;
    }
    const int lightness = legible.lightness();
    // Rebuilds a shade from the original colour's hue and saturation, not the result's. A grey has
    // hue -1, which fromHsl accepts as "no hue".
    const auto shade = [&](int l) { return QColor::fromHsl(color.hslHue(), color.hslSaturation(), l); };
    switch (outcome) {
    case Lighter:
    case Darker: {
        // The hue and saturation stay; only the lightness moves.
        QCOMPARE(legible.hslHue(), color.hslHue());
        QCOMPARE(legible.hslSaturation(), color.hslSaturation());
        QVERIFY2(ContrastRatio(legible, background) >= minimum, qPrintable(shown));
        // One comparison serves both directions: the left side must be true for Lighter and false
        // for Darker.
        QCOMPARE(lightness > color.lightness(), outcome == Lighter);
        // Just enough: one step back towards the colour's own lightness falls short.
        const int back = outcome == Lighter ? lightness - 1 : lightness + 1;
        QVERIFY2(ContrastRatio(shade(back), background) < minimum, qPrintable(shown));
        break;
    }
    // At lightness 0 and 255 the shade is black and white whatever the hue. Contrast with a fixed
    // background is greatest at one of these ends, so if both fall short, so does every shade
    // between them.
    case MostContrast:
        // Black or white, whichever stands out more.
        QVERIFY(ContrastRatio(shade(0), background) < minimum);
        QVERIFY(ContrastRatio(shade(255), background) < minimum);
        // Compares ratios rather than colours, so either extreme would do if the two tied.
        QCOMPARE(ContrastRatio(legible, background),
                 std::max(ContrastRatio(shade(0), background), ContrastRatio(shade(255), background)));
        break;
    }
}

namespace {

// A stroke pixel of `pen` on `background`, as LegibleTextColor reckons it.
QColor Stroke(const QColor& pen, const QColor& background)
{
    const auto mix = [](int ink, int paper) {
        // Blends the stored channel values directly and rounds to 8 bits. It has to match the
        // blend in LegibleTextColor: a different rounding could tip a shade across the minimum and
        // upset the one-step-back check.
        return qRound(StrokeCoverage * ink + (1.0 - StrokeCoverage) * paper);
    };
    return QColor(mix(pen.red(), background.red()), mix(pen.green(), background.green()),
                  mix(pen.blue(), background.blue()));
}

}  // namespace

void TestLegibleColor::textColorStrokesReachTheMinimum_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("kept");

    QTest::newRow("navy on Qt's light button face: kept") << Navy << QColor(0xef, 0xef, 0xef) << true;
    QTest::newRow("Adwaita dark's text on its face: kept")
        << QColor(0xff, 0xff, 0xff) << QColor(0x32, 0x32, 0x32) << true;
    QTest::newRow("Adwaita dark's inactive text #90908f on #323232 (4.01:1): lighter")
        << QColor(0x90, 0x90, 0x8f) << QColor(0x32, 0x32, 0x32) << false;
    // #9a9a9a itself reaches 4.5 on #292c30, the blend of its strokes does not.
    QTest::newRow("a grey just past 4.5:1 on a dark face: lighter")
        << QColor(0x9a, 0x9a, 0x9a) << QColor(0x29, 0x2c, 0x30) << false;
    QTest::newRow("navy on qt6ct darker #424245: lighter") << Navy << QColor(0x42, 0x42, 0x45) << false;
    // LegibleColor keeps this pair, as navy itself has about 4.64:1. A stroke mixed with the
    // background loses some of that, so here the colour has to move.
    QTest::newRow("navy on a grey where it just reaches 4.5: darker") << Navy << QColor(0x8a, 0x8a, 0x8a) << false;
}

void TestLegibleColor::textColorStrokesReachTheMinimum()
{
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    QFETCH(bool, kept);

    const QColor pen = LegibleTextColor(text, background, MinimumTextContrast);
    const QString shown = QStringLiteral("%1, stroke %2 at %3:1")
                              .arg(pen.name(), Stroke(pen, background).name())
                              .arg(ContrastRatio(Stroke(pen, background), background));
    // Stands before the `kept` branch so that an unchanged colour must also prove its strokes
    // legible.
    QVERIFY2(ContrastRatio(Stroke(pen, background), background) >= MinimumTextContrast, qPrintable(shown));
    if (kept) {
        QCOMPARE(pen.rgba(), text.rgba());
        return;
    }
    // The nearest shade: one step of lightness back towards the text's own
    // has strokes that fall short.
    QVERIFY2(pen != text, qPrintable(shown));
    // The rows say only whether the colour is kept, so the direction is read off the result.
    const int back = pen.lightness() > text.lightness() ? pen.lightness() - 1 : pen.lightness() + 1;
    const QColor nearer = QColor::fromHsl(text.hslHue(), text.hslSaturation(), back);
    QVERIFY2(ContrastRatio(Stroke(nearer, background), background) < MinimumTextContrast,
             qPrintable(shown + QStringLiteral(", one step nearer %1").arg(nearer.name())));
}

// Walks all 256 × 256 × 256 = 16,777,216 colours. Differences are counted in plain code and
// checked once at the end, which avoids a QTest check per colour.
void TestLegibleColor::hslIsQColors()
{
    long mismatches = 0;
    QString first;
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                const QColor color(r, g, b);
                const form::Hsl hsl = form::ToHsl({std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)});
                if (hsl.hue == color.hslHue() && hsl.saturation == color.hslSaturation() &&
                    hsl.lightness == color.lightness())
                    continue;
                // The post-increment counts every difference but yields 0 only for the first, so
                // the message is built once.
                if (mismatches++ == 0)
                    first = QStringLiteral("%1: %2 %3 %4, QColor %5 %6 %7").arg(color.name()).arg(hsl.hue)
                                .arg(hsl.saturation).arg(hsl.lightness).arg(color.hslHue())
                                .arg(color.hslSaturation()).arg(color.lightness());
            }
    QVERIFY2(mismatches == 0, qPrintable(QStringLiteral("%1 colours differ, first %2").arg(mismatches).arg(first)));
}

void TestLegibleColor::rgbFromHslIsQColors()
{
    long mismatches = 0;
    QString first;
    // Starts at -1, the hue QColor gives greys, and pairs it with every saturation, not just 0.
    // That makes 361 × 256 × 256 combinations.
    for (int h = -1; h < 360; ++h)
        for (int s = 0; s < 256; ++s)
            for (int l = 0; l < 256; ++l) {
                // fromHsl keeps the colour in HSL form; converting once here spares red(), green()
                // and blue() a conversion each.
                const QColor color = QColor::fromHsl(h, s, l).toRgb();
                const form::Rgb rgb = form::FromHsl({h, s, l});
                if (rgb.r == color.red() && rgb.g == color.green() && rgb.b == color.blue())
                    continue;
                if (mismatches++ == 0)
                    first = QStringLiteral("hsl(%1, %2, %3): %4 %5 %6, QColor %7").arg(h).arg(s).arg(l)
                                .arg(rgb.r).arg(rgb.g).arg(rgb.b).arg(color.name());
            }
    QVERIFY2(mismatches == 0, qPrintable(QStringLiteral("%1 colours differ, first %2").arg(mismatches).arg(first)));
}

// QColor arithmetic needs no application object, so the test runs without one and without a
// display.
QTEST_APPLESS_MAIN(TestLegibleColor)
#include "tst_legible_color.moc"
