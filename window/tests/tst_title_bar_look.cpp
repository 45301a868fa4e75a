// The colours of the program's own title bar on Wayland, from palettes light,
// dark and of high contrast: the bar stands apart from the window, and the
// title stays legible on it, active or not. No display needed.
#include <QPalette>
#include <QTest>

#include "legible_color.h"
#include "title_bar_look.h"

using wayland_platform::TitleBarColors;
using wayland_platform::TitleBarColorsFor;

namespace {

QPalette PaletteOf(QColor window, QColor text, QColor disabledText)
{
    QPalette palette(text, window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    return palette;
}

}  // namespace

class TestTitleBarColors : public QObject
{
    Q_OBJECT

private slots:
    void barStandsApartAndItsTextIsLegible_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light") << PaletteOf(QColor(0xef, 0xef, 0xef), Qt::black, QColor(0xbe, 0xbe, 0xbe));
        QTest::newRow("dark") << PaletteOf(QColor(0x35, 0x35, 0x35), QColor(0xee, 0xee, 0xec),
                                           QColor(0x91, 0x91, 0x90));
        QTest::newRow("high contrast, black") << PaletteOf(Qt::black, Qt::white, QColor(0x40, 0x40, 0x40));
        QTest::newRow("high contrast, white") << PaletteOf(Qt::white, Qt::black, QColor(0xd0, 0xd0, 0xd0));
        QTest::newRow("mid grey, a disabled text close to it")
            << PaletteOf(QColor(0x80, 0x80, 0x80), Qt::black, QColor(0x90, 0x90, 0x90));
        QTest::newRow("a tinted window") << PaletteOf(QColor(0x20, 0x30, 0x60), QColor(0xf0, 0xf0, 0xff),
                                                      QColor(0x30, 0x40, 0x70));
    }

    void barStandsApartAndItsTextIsLegible()
    {
        QFETCH(QPalette, palette);
        const QColor window = palette.color(QPalette::Window);
        const TitleBarColors active = TitleBarColorsFor(palette, true);
        const TitleBarColors inactive = TitleBarColorsFor(palette, false);
        QVERIFY2(ContrastRatio(active.bar, window) >= 1.05, qPrintable(active.bar.name()));
        QVERIFY2(ContrastRatio(active.separator, active.bar) >= 1.1, qPrintable(active.separator.name()));
        QCOMPARE(inactive.bar, active.bar);
        QVERIFY2(ContrastRatio(active.text, active.bar) >= MinimumTextContrast, qPrintable(active.text.name()));
        QVERIFY2(ContrastRatio(inactive.text, inactive.bar) >= MinimumTextContrast,
                 qPrintable(inactive.text.name()));
        // Inactive is never the louder of the two.
        QVERIFY(ContrastRatio(inactive.text, inactive.bar) <= ContrastRatio(active.text, active.bar));
        // The close button's disc shows under the pointer, darker when pressed.
        QVERIFY(active.hover.alpha() > 0 && active.pressed.alpha() > active.hover.alpha());
    }

    // A palette's own text colour is kept wherever it is legible already.
    void legibleTextKeepsThePalettesColour()
    {
        const QPalette palette = PaletteOf(QColor(0xef, 0xef, 0xef), QColor(0x20, 0x20, 0x20), Qt::gray);
        QCOMPARE(TitleBarColorsFor(palette, true).text, QColor(0x20, 0x20, 0x20));
    }
};

QTEST_GUILESS_MAIN(TestTitleBarColors)

#include "tst_title_bar_look.moc"
