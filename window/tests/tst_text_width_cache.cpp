// The widths of recent captions: a text is found only as it was added (not
// a prefix or an extension of it), a ninth text replaces the oldest, a text
// added again takes its new width, clearing forgets all, and a text longer
// than a caption is not kept.
#include <QTest>

#include <string>
#include <string_view>
#include <vector>

#include "text_width_cache.h"

using Texts = std::vector<std::pair<std::string, int>>;

class TestTextWidthCache : public QObject
{
    Q_OBJECT

private slots:
    void find_data();
    void find();
};

void TestTextWidthCache::find_data()
{
    QTest::addColumn<Texts>("added");
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("width");  // -1: not found

    const Texts readouts = {{"1E3", 40}, {"999", 35}, {"1.01E3", 62}};
    QTest::newRow("found") << readouts << false << "999" << 35;
    QTest::newRow("not a prefix") << readouts << false << "1" << -1;
    QTest::newRow("not an extension") << readouts << false << "1E30" << -1;
    QTest::newRow("empty, never added") << readouts << false << "" << -1;
    QTest::newRow("empty, added") << Texts{{"", 0}} << false << "" << 0;
    QTest::newRow("added again: the new width") << Texts{{"25", 18}, {"25", 20}} << false << "25" << 20;

    Texts nine;
    for (int i = 0; i < 9; ++i)
        nine.emplace_back(std::to_string(i), 10 + i);
    QTest::newRow("a ninth replaces the oldest") << nine << false << "0" << -1;
    QTest::newRow("the second oldest stays") << nine << false << "1" << 11;
    QTest::newRow("the ninth is found") << nine << false << "8" << 18;

    QTest::newRow("cleared") << readouts << true << "1E3" << -1;
    const std::string longest(TextWidthCache::MaxLength, '8');
    const std::string tooLong(TextWidthCache::MaxLength + 1, '8');
    QTest::newRow("the longest caption") << Texts{{longest, 500}} << false << QString::fromStdString(longest)
                                         << 500;
    QTest::newRow("longer than a caption") << Texts{{tooLong, 501}} << false << QString::fromStdString(tooLong)
                                           << -1;
}

void TestTextWidthCache::find()
{
    QFETCH(Texts, added);
    QFETCH(bool, cleared);
    QFETCH(QString, asked);
    QFETCH(int, width);

    TextWidthCache cache;
    for (const auto& [text, textWidth] : added)
        cache.Add(text, textWidth);
    if (cleared)
        cache.Clear();
    const std::string key = asked.toStdString();
    const std::optional<int> found = cache.Find(key);
    QCOMPARE(found.value_or(-1), width);
}

QTEST_APPLESS_MAIN(TestTextWidthCache)
#include "tst_text_width_cache.moc"
