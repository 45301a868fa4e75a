// The layout table (form/form_layout.h) and the Qt window's stored layout give the
// same numbers: form caption, client size, stored position, fonts, and each
// control's kind, position, stored size, caption, font and colour, in order.
#include <QFile>
#include <QTest>
#include <QXmlStreamReader>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "form_layout.h"

namespace {

// One widget element as read from the .ui. The optionals stay empty when the property is absent,
// which the tests treat differently from a stored zero or black.
struct UiWidget {
    QString className, name;
    QRect geometry;
    QString caption, fontName;
    std::optional<int> fontHeight;
    std::optional<std::uint32_t> fontColor;  // 0xRRGGBB
};

// The top widget and its direct children; a child's index here is matched to the same index in
// form_layout::Controls.
struct UiForm {
    UiWidget form;
    QString title;
    std::vector<UiWidget> controls;  // in the order of the file
};

// Reads the <property> elements of interest inside the current <widget>.
void ReadProperty(QXmlStreamReader& xml, UiWidget& widget, QString* title)
{
    // Copied now, because the reader's attributes belong to the current element and are gone once
    // the loop reads on.
    const QString name = xml.attributes().value("name").toString();
    int r = 0, g = 0, b = 0;
    QRect rect;
    while (xml.readNextStartElement()) {
        const QStringView tag = xml.name();
        if (tag == u"rect") {
            while (xml.readNextStartElement()) {
                // readElementText stops at the closing tag, where name() still gives the element's
                // name, so the comparisons below work after the read. moveLeft and moveTop keep
                // the size, and setWidth and setHeight keep the corner, so x, y, width and height
                // may come in any order.
                const int v = xml.readElementText().toInt();
                if (xml.name() == u"x") rect.moveLeft(v);
                else if (xml.name() == u"y") rect.moveTop(v);
                else if (xml.name() == u"width") rect.setWidth(v);
                else if (xml.name() == u"height") rect.setHeight(v);
            }
        } else if (tag == u"color") {
            while (xml.readNextStartElement()) {
                const int v = xml.readElementText().toInt();
                if (xml.name() == u"red") r = v;
                else if (xml.name() == u"green") g = v;
                else if (xml.name() == u"blue") b = v;
            }
        } else {
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (name == u"Caption") widget.caption = text;
            else if (name == u"FontName") widget.fontName = text;
            else if (name == u"FontHeight") widget.fontHeight = text.toInt();
            else if (name == u"windowTitle" && title != nullptr) *title = text;
        }
    }
    // The values are stored only after the nested elements are consumed. Red 255, green 128, blue
    // 0 packs to 0xFF8000.
    if (name == u"geometry") widget.geometry = rect;
    else if (name == u"FontColor") widget.fontColor = static_cast<std::uint32_t>(r << 16 | g << 8 | b);
}

// Expects the reader on the widget's start tag and leaves it on the matching end tag. A non-null
// form marks the top widget: only then are the title and nested widgets collected.
void ReadWidget(QXmlStreamReader& xml, UiWidget& widget, UiForm* form)
{
    widget.className = xml.attributes().value("class").toString();
    widget.name = xml.attributes().value("name").toString();
    while (xml.readNextStartElement()) {
        if (xml.name() == u"property") {
            ReadProperty(xml, widget, form != nullptr ? &form->title : nullptr);
        } else if (xml.name() == u"widget" && form != nullptr) {
            // The null form stops the recursion at one level: widgets inside a child are skipped,
            // not listed.
            UiWidget child;
            ReadWidget(xml, child, nullptr);
            form->controls.push_back(child);
        } else {
            xml.skipCurrentElement();
        }
    }
}

UiForm ReadUi()
{
    QFile file(TFORM1_UI);
    // qFatal ends the whole test program, so no test compares against an empty form.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", TFORM1_UI);
    QXmlStreamReader xml(&file);
    UiForm form;
    // Continuing at the ui element without skipping it makes the next call step into its children.
    while (xml.readNextStartElement()) {
        if (xml.name() == u"ui")
            continue;
        if (xml.name() == u"widget")
            ReadWidget(xml, form.form, &form);
        else
            xml.skipCurrentElement();
    }
    return form;
}

// The length is passed on because a string_view need not end in a null.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// Every test function parses the .ui afresh, so none depends on another having run.
class LayoutMatchesUi : public QObject
{
    Q_OBJECT

private slots:
    void form()
    {
        const UiForm ui = ReadUi();
        QCOMPARE(ui.form.name, Q(form_layout::FormName));
        QCOMPARE(ui.title, Q(form_layout::Caption));
        QCOMPARE(ui.form.geometry, QRect(form_layout::StoredLeft, form_layout::StoredTop, form_layout::ClientWidth,
                                         form_layout::ClientHeight));
        QCOMPARE(ui.form.fontName, Q(form_layout::FormFont.name));
        QCOMPARE(ui.form.fontHeight, std::optional<int>(form_layout::FormFont.height));
        // Catches surplus controls in the .ui, since control() has rows only for the table's
        // entries.
        QCOMPARE(ui.controls.size(), form_layout::Controls.size());
    }

    // Qt Test runs this before control(), then calls control() once per row.
    void control_data()
    {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < form_layout::Controls.size(); ++i)
            QTest::newRow(std::string(form_layout::Controls[i].name).c_str()) << static_cast<int>(i);
    }

    void control()
    {
        QFETCH(int, index);
        const UiForm ui = ReadUi();
        // A failed QVERIFY returns from the function, which keeps the indexing below in range.
        QVERIFY(static_cast<std::size_t>(index) < ui.controls.size());
        const UiWidget& widget = ui.controls[static_cast<std::size_t>(index)];
        const form_layout::Control& table = form_layout::Controls[static_cast<std::size_t>(index)];
        QCOMPARE(widget.name, Q(table.name));
        QCOMPARE(widget.className, QString(table.kind == form_layout::Kind::Label ? "TLabel" : "TStaticText"));
        QCOMPARE(widget.geometry, QRect(table.left, table.top, table.width, table.height));
        QCOMPARE(widget.caption, Q(table.caption));
        // A control without a font of its own in the .ui takes the form's.
        const bool ownFont = widget.fontHeight.has_value();
        // FontHeight alone marks an own font. A control that stores the form's very font again
        // fails here, as the table then shows no difference.
        QCOMPARE(ownFont, table.font.height != form_layout::FormFont.height ||
                              table.font.name != form_layout::FormFont.name);
        QCOMPARE(ownFont ? widget.fontName : ui.form.fontName, Q(table.font.name));
        // The argument of value_or is evaluated for every row, so the form itself must have a
        // FontHeight.
        QCOMPARE(widget.fontHeight.value_or(*ui.form.fontHeight), table.font.height);
        // No colour in the .ui: the system's window text.
        QCOMPARE(widget.fontColor.has_value(), !table.font.systemTextColor);
        // colorRgb is not compared for entries that use the system text colour.
        if (widget.fontColor)
            QCOMPARE(*widget.fontColor, table.font.colorRgb);
    }
};

// No GUI application is needed, as the .ui is only parsed as XML and no window is built.
QTEST_GUILESS_MAIN(LayoutMatchesUi)
#include "tst_layout_matches_ui.moc"
