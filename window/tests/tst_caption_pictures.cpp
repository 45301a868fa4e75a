// A readout shows the pixels that drawing its text directly gives, whether
// its caption is drawn for the first time or copied from its recent
// pictures: at whole and fractional scales, at a position on a whole device
// pixel and off it, for a caption that comes back after another, after a
// change of colour and after a change of font; and it leaves the pixels
// around it as they were.
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTest>

#include <string>

#include "legible_color.h"
#include "tlabel.h"

class TestCaptionPictures : public QObject
{
    Q_OBJECT

private slots:
    void drawnAsItsText_data();
    void drawnAsItsText();
};

namespace {

const QColor Around(255, 0, 255);

// The label at `offset` on an image at `ratio`, as its paint draws it.
QImage Rendered(TLabel& label, QPoint offset, qreal ratio, QSize size)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Around);
    label.render(&image, offset, QRegion(), QWidget::RenderFlags());
    return image;
}

// The same, drawing the text on the label's background directly.
QImage DrawnDirectly(const TLabel& label, QPoint offset, qreal ratio, QSize size)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Around);
    QPainter painter(&image);
    painter.translate(offset);
    const QBrush& background = label.palette().brush(label.backgroundRole());
    painter.fillRect(label.rect(), background);
    painter.setFont(label.font());
    painter.setPen(LegibleTextColor(label.palette().color(QPalette::WindowText), background.color(),
                                    MinimumTextContrast));
    painter.drawText(0, QFontMetrics(label.font()).ascent(), label.Caption());
    return image;
}

}  // namespace

void TestCaptionPictures::drawnAsItsText_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QPoint>("offset");
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        QTest::addRow("%g, on a device pixel", ratio) << ratio << QPoint(72, 128);
        QTest::addRow("%g, off it", ratio) << ratio << QPoint(73, 131);
    }
}

void TestCaptionPictures::drawnAsItsText()
{
    QFETCH(qreal, ratio);
    QFETCH(QPoint, offset);
    QWidget parent;
    auto* label = new TLabel(&parent);
    label->setFontName(QStringLiteral("MS Sans Serif"));
    label->setFontHeight(-32);
    const QSize size(200, 200);

    struct Step {
        const char* name;
        const char* caption;
        QColor color;  // invalid: unchanged
        int fontHeight;
    };
    const Step steps[] = {
        {"first", "25", {}, -32},
        {"again", "25", {}, -32},
        {"another", "1.25E3", {}, -32},
        {"back", "25", {}, -32},
        {"another colour", "25", QColor(0, 0, 128), -32},
        {"another font", "25", {}, -24},
        {"the first font again", "25", {}, -32},
    };
    for (const Step& step : steps) {
        if (step.color.isValid())
            label->setFontColor(step.color);
        label->setFontHeight(step.fontHeight);
        label->setCaption(std::string_view(step.caption));
        const QImage drawn = Rendered(*label, offset, ratio, size);
        const QImage expected = DrawnDirectly(*label, offset, ratio, size);
        QVERIFY2(drawn == expected, step.name);
    }
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    TestCaptionPictures test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_caption_pictures.moc"
