// The main window on a real X server (Xvfb at 96 dpi), driven by real X
// input through XTest: layout, the routing of moves, capture, wheel, the
// first move, paced repaints, the locale reload and the error box; the hover
// moves straight from the server, with presses mid-stream and a window made
// again. WINDOW_TESTS_MOTION_SOURCE=never runs them all with every move through Qt.
#include <QAbstractButton>
#include <QMessageBox>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <clocale>
#include <initializer_list>
#include <locale.h>
#include <stdexcept>
#include <utility>

#include "counting_counter.h"
#include "decimal_mark.h"
#include "form_cases.h"
#include "form_layout.h"
#include "move_meter.h"
#include "readout_format.h"
#include "tapplication.h"
#include "tform1.h"
#include "tlabel.h"
#include "tstatictext.h"
#include "test_pointer.h"

using xinject::Button;

Q_DECLARE_METATYPE(Button)

namespace {

constexpr int WaitMs = 10'000;  // for conditions that normally hold within milliseconds
constexpr QPoint BareClientPoint(8, 300);  // below every control
constexpr QSize ClientSize(form_layout::ClientWidth, form_layout::ClientHeight);

// Whether the form under test has a motion source, from WINDOW_TESTS_MOTION_SOURCE:
// "never" for every move through Qt's own delivery.
MotionSourceUse SourceUse = MotionSourceUse::WhereAvailable;

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The cases number the buttons as X does.
Button XButton(form_cases::Button button) { return static_cast<Button>(button); }

// A _data() table of one bool column, one named row per value.
void BoolColumn(const char* column, std::initializer_list<std::pair<const char*, bool>> rows)
{
    QTest::addColumn<bool>(column);
    for (const auto& [name, value] : rows)
        QTest::newRow(name) << value;
}

TControl* Component(const QString& name)
{
    return Form1->findChild<TControl*>(name);
}

QObject* SenderNamed(const QString& name)
{
    return name == QLatin1String("Form1") ? static_cast<QObject*>(Form1) : Component(name);
}

// A few pixels well inside a component, or the bare client area for the form.
QRect InnerArea(const QString& name)
{
    if (name == QLatin1String("Form1"))
        return {Form1->mapToGlobal(BareClientPoint), QSize(8, 8)};
    const QRect whole = ScreenRect(Component(name));
    return {whole.topLeft() + QPoint(1, 2), QSize(qMin(8, whole.width() - 2), 4)};
}

// Counts the paint events of a widget and notes the caption each one painted.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(TControl* control) : control_(control) { control->installEventFilter(this); }
    ~PaintCounter() override { control_->removeEventFilter(this); }

    int paints = 0;
    QString lastPainted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == control_ && event->type() == QEvent::Paint) {
            ++paints;
            lastPainted = control_->Caption();
        }
        return false;
    }

private:
    TControl* control_;
};

// Counts the mouse moves that Qt delivers to the form and its controls.
class QtMoveCounter : public QObject
{
public:
    QtMoveCounter()
    {
        Form1->installEventFilter(this);
        for (QWidget* child : Form1->findChildren<QWidget*>())
            child->installEventFilter(this);
    }
    ~QtMoveCounter() override
    {
        Form1->removeEventFilter(this);
        for (QWidget* child : Form1->findChildren<QWidget*>())
            child->removeEventFilter(this);
    }

    long moves = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove)
            ++moves;
        return false;
    }
};

// Hover moves reach the handler without Qt delivering them from a motion
// source, and through Qt without one.
long QtMovesFor(long hoverMoves)
{
    return SourceUse == MotionSourceUse::WhereAvailable ? 0 : hoverMoves;
}

}  // namespace

class TestTForm1 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void layout_data();
    void layout();
    void windowSettings();
    void layoutScalesWithTheScreenDpi_data();
    void layoutScalesWithTheScreenDpi();
    void autoSizeGrowsRightAndLeavesNoTrace();
    void autoSizeFollowsTheFont();
    void tooWideTextIsCutAtTheClientEdge();

    void everyMoveRunsTheHandlerOnce_data();
    void everyMoveRunsTheHandlerOnce();
    void fastMovesAreNotMerged();
    void captureFollowsOnlyTheLeftButton_data();
    void captureFollowsOnlyTheLeftButton();
    void wheelAndNonClientMovesMeasureNothing_data();
    void wheelAndNonClientMovesMeasureNothing();
    void firstMoveChangesNothing_data();
    void firstMoveChangesNothing();

    void handlerNeverPaints();
    void sameCaptionSchedulesNothing();
    void repaintsArePacedToTheRefreshRate();

    void localeChangeReloadsTheDecimalMark_data();
    void localeChangeReloadsTheDecimalMark();

    void exceptionShowsErrorBoxAndGoesOn_data();
    void exceptionShowsErrorBoxAndGoesOn();
    void afterAnErrorMidDragMovesInsideCountAgain_data();
    void afterAnErrorMidDragMovesInsideCountAgain();

    void hoverMovesComeFromTheSourceInUse_data();
    void hoverMovesComeFromTheSourceInUse();
    void pressAndReleaseMidStream_data();
    void pressAndReleaseMidStream();
    void dragBegunBesideTheWindow_data();
    void dragBegunBesideTheWindow();
    void windowMadeAgain_data();
    void windowMadeAgain();

private:
    // Moves into the bare client area once and waits until the handler has
    // run for every move before it too: a barrier after moves that run nothing.
    void MoveInAndSettle(long expectedReads);
    void RestartMeter();
    // A left-button drag begun on the bare client area, with the counter
    // broken so that the next move's interval throws.
    void DragWithABrokenCounter();
    QPoint FreshClientPoint();
    void RestInClientArea();

    TestPointer pointer_;
    int restingPoints_ = 0;
};

void TestTForm1::initTestCase()
{
    QVERIFY2(pointer_.Ready(), "needs an X server with XTest (run through run-with-xvfb.sh)");
    qApp->setQuitOnLastWindowClosed(false);
    counting_counter::Install();
    static_cast<TApplication*>(qApp)->CreateForm(Form1);
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

void TestTForm1::init()
{
    counting_counter::Install();
    counting_counter::StepTicks = 80'000;
    counting_counter::AlternateTicks = 0;
    RestInClientArea();
}

void TestTForm1::cleanupTestCase()
{
    counting_counter::Install();
}

// Qt drops a move that lands exactly where it last saw the pointer, as when
// the pointer leaves the window and comes back to the same pixel: so the
// tests' own resting points never repeat and never lie in a walked area.
QPoint TestTForm1::FreshClientPoint()
{
    ++restingPoints_;
    return Form1->mapToGlobal(QPoint(40 + (restingPoints_ % 40) * 2, 312));
}

void TestTForm1::RestInClientArea()
{
    counting_counter::Reads = 0;
    pointer_.MoveTo(FreshClientPoint());
    QTRY_COMPARE_WITH_TIMEOUT(counting_counter::Reads, 1L, WaitMs);
    counting_counter::Reads = 0;
}

void TestTForm1::MoveInAndSettle(long expectedReads)
{
    pointer_.MoveTo(FreshClientPoint());
    QTRY_COMPARE_WITH_TIMEOUT(counting_counter::Reads, expectedReads + 1, WaitMs);
}

void TestTForm1::DragWithABrokenCounter()
{
    RestartMeter();
    pointer_.MoveTo(Form1->mapToGlobal(BareClientPoint));
    QTRY_COMPARE_WITH_TIMEOUT(counting_counter::Reads, 1L, WaitMs);
    pointer_.Press(Button::Left);
    QTRY_VERIFY(Form1->Capturing());
    CounterFrequency = 0;  // the next interval divides by zero
}

void TestTForm1::RestartMeter()
{
    StartMeter();
    Component("Label1")->setCaption(QStringLiteral("25"));
    Component("Label2")->setCaption(QStringLiteral("40"));
    counting_counter::Reads = 0;
}

// ---- layout at 96 dpi --------------------------------------------------------

void TestTForm1::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("pixelHeight");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("padding");

    const QColor text = QApplication::palette().color(QPalette::WindowText);
    for (const form_layout::Control& c : form_layout::Controls) {
        const bool staticText = c.kind == form_layout::Kind::StaticText;
        const QColor color = c.font.systemTextColor ? text : QColor(static_cast<QRgb>(c.font.colorRgb));  // opaque
        QTest::newRow(Q(c.name).toLatin1().constData())
            << Q(c.name) << (staticText ? "TStaticText" : "TLabel") << QPoint(c.left, c.top) << Q(c.caption)
            << -c.font.height << color << (staticText ? 4 : 0);
    }
}

void TestTForm1::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QPoint, topLeft);
    QFETCH(QString, caption);
    QFETCH(int, pixelHeight);
    QFETCH(QColor, color);
    QFETCH(int, padding);

    RestartMeter();  // the readouts show their starting captions
    QTest::qWait(50);
    TControl* control = Component(name);
    QVERIFY(control != nullptr);
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
    QCOMPARE(control->pos(), topLeft);
    QCOMPARE(control->Caption(), caption);
    QCOMPARE(control->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(control->font().pixelSize(), pixelHeight);
    QCOMPARE(control->palette().color(QPalette::WindowText), color);
    QCOMPARE(control->backgroundRole(), Form1->backgroundRole());
    QVERIFY(control->hasMouseTracking());
    // AutoSize: the extent of the text in whatever face fontconfig chose.
    const QFontMetrics metrics(control->font());
    QCOMPARE(control->size(),
             QSize(metrics.horizontalAdvance(caption) + padding, metrics.height() + padding));
    // Only the static text has a window of its own.
    QCOMPARE(control->internalWinId() != 0, kind == QLatin1String("TStaticText"));
}

void TestTForm1::windowSettings()
{
    QCOMPARE(Form1->windowTitle(), QString::fromLatin1(form_layout::Caption));
    QCOMPARE(Form1->size(), ClientSize);
    QCOMPARE(Form1->minimumSize(), ClientSize);
    QCOMPARE(Form1->maximumSize(), ClientSize);
    const Qt::WindowFlags flags = Form1->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(Form1->backgroundRole(), QPalette::Button);
    QCOMPARE(Form1->palette().color(Form1->backgroundRole()),
             QApplication::palette().color(QPalette::Button));
    QCOMPARE(Form1->font().pixelSize(), 11);
    QVERIFY(Form1->hasMouseTracking());
    QVERIFY(!QApplication::windowIcon().pixmap(32, 32).isNull());
    // Centred on the desktop.
    const QRect desktop = Form1->screen()->virtualGeometry();
    const QPoint offCentre = Form1->geometry().center() - desktop.center();
    QVERIFY2(offCentre.manhattanLength() <= 2, qPrintable(QString::number(offCentre.manhattanLength())));
}

void TestTForm1::layoutScalesWithTheScreenDpi_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<int>("pixelHeight");
    // At 144 dpi: 1.5 times the 96-dpi layout, rounded.
    QTest::newRow("Label1, own font") << "Label1" << QPoint(108, 192) << 48;
    QTest::newRow("Label3, the form's font") << "Label3" << QPoint(36, 132) << 17;
    QTest::newRow("StaticText1, own font") << "StaticText1" << QPoint(36, 336) << 24;
}

void TestTForm1::layoutScalesWithTheScreenDpi()
{
    QFETCH(QString, name);
    QFETCH(QPoint, topLeft);
    QFETCH(int, pixelHeight);
    TForm1 form;  // never shown
    constexpr double Scale = 144.0 / 96.0;
    form.ScaleBy(Scale);
    QCOMPARE(form.size(), ClientSize * Scale);  // 545 x 480: QSize rounds as the form does
    QCOMPARE(form.minimumSize(), form.maximumSize());
    auto* control = form.findChild<TControl*>(name);
    QCOMPARE(control->pos(), topLeft);
    QCOMPARE(control->font().pixelSize(), pixelHeight);
    QCOMPARE(control->height(), QFontMetrics(control->font()).height() + (name == "StaticText1" ? 4 : 0));
}

void TestTForm1::autoSizeGrowsRightAndLeavesNoTrace()
{
    TControl* label1 = Component("Label1");
    label1->setCaption(std::string_view("25"));
    QTRY_COMPARE(label1->width(), label1->fontMetrics().horizontalAdvance(QStringLiteral("25")));
    const QRect shortText = label1->geometry();
    label1->setCaption(std::string_view("1234"));
    QTRY_VERIFY(label1->width() > shortText.width());
    QCOMPARE(label1->pos(), shortText.topLeft());
    const QRect longText = label1->geometry();

    label1->setCaption(std::string_view("8"));
    QTRY_VERIFY(label1->width() < shortText.width());
    QCOMPARE(label1->pos(), shortText.topLeft());
    QTest::qWait(50);

    // Right of the narrow text, where the long one was, only background remains.
    const QImage image = Form1->grab().toImage();
    const QColor background = Form1->palette().color(Form1->backgroundRole());
    for (int x = label1->geometry().right() + 1; x <= longText.right(); ++x)
        for (int y = longText.top(); y <= longText.bottom(); ++y)
            QCOMPARE(image.pixelColor(x, y), background);
}

void TestTForm1::autoSizeFollowsTheFont()
{
    // A caption measured in one font and shown again in another takes the
    // new font's width, not the one it had before.
    TControl* label1 = Component("Label1");
    const int height = label1->FontHeight();
    label1->setCaption(std::string_view("25"));
    QTRY_COMPARE(label1->width(), label1->fontMetrics().horizontalAdvance(QStringLiteral("25")));
    const int before = label1->width();
    label1->setFontHeight(2 * height);
    label1->setCaption(std::string_view("8"));
    label1->setCaption(std::string_view("25"));
    QTRY_COMPARE(label1->width(), label1->fontMetrics().horizontalAdvance(QStringLiteral("25")));
    QVERIFY(label1->width() > before);
    label1->setFontHeight(height);
    QTRY_COMPARE(label1->width(), before);
}

void TestTForm1::tooWideTextIsCutAtTheClientEdge()
{
    TControl* label2 = Component("Label2");
    label2->setCaption(std::string_view("1.23E45678901234"));
    QTRY_VERIFY(label2->geometry().right() >= ClientSize.width());
    QCOMPARE(Form1->size(), ClientSize);
    label2->setCaption(std::string_view("40"));
    QTRY_VERIFY(label2->geometry().right() < ClientSize.width());
}

// ---- routing: one notification, one handler run -------------------------------

void TestTForm1::everyMoveRunsTheHandlerOnce_data()
{
    QTest::addColumn<QString>("name");
    for (const std::string_view name : form_cases::RoutingPlaces)
        QTest::newRow(Q(name).toLatin1().constData()) << Q(name);
}

void TestTForm1::everyMoveRunsTheHandlerOnce()
{
    QFETCH(QString, name);
    constexpr long Moves = 40;
    QSignalSpy overComponent(SenderNamed(name), SIGNAL(OnMouseMove(QObject*, TShiftState, int, int)));
    QSignalSpy overForm(Form1, &TForm::OnMouseMove);

    pointer_.MoveWithin(InnerArea(name), Moves);
    QTRY_COMPARE_WITH_TIMEOUT(counting_counter::Reads, Moves, WaitMs);
    QTest::qWait(50);
    QCOMPARE(counting_counter::Reads, Moves);
    QCOMPARE(overComponent.count(), Moves);
    if (name != QLatin1String("Form1"))
        QCOMPARE(overForm.count(), 0);
}

void TestTForm1::fastMovesAreNotMerged()
{
    // Merged moves would show a fraction of the true rate.
    constexpr long Moves = 8000;
    {
        BackgroundMoves moves(TestPointer::Run(InnerArea("Form1"), Moves, 8000.0));
        QTRY_VERIFY_WITH_TIMEOUT(moves.Done(), WaitMs);
        QCOMPARE(moves.Injected(), Moves);
    }
    QTRY_COMPARE_WITH_TIMEOUT(counting_counter::Reads, Moves, WaitMs);
    QTest::qWait(50);
    QCOMPARE(counting_counter::Reads, Moves);
}

// ---- capture -------------------------------------------------------------------

void TestTForm1::captureFollowsOnlyTheLeftButton_data()
{
    QTest::addColumn<QString>("pressedOn");
    QTest::addColumn<Button>("button");
    QTest::addColumn<bool>("measuredOutside");

    for (const form_cases::CaptureCase& c : form_cases::CaptureCases)
        QTest::newRow(Q(c.name).toLatin1().constData()) << Q(c.pressedOn) << XButton(c.button) << c.captures;
}

void TestTForm1::captureFollowsOnlyTheLeftButton()
{
    QFETCH(QString, pressedOn);
    QFETCH(Button, button);
    QFETCH(bool, measuredOutside);
    constexpr long Moves = 30;

    const QRect inside = InnerArea(pressedOn);
    pointer_.MoveTo(inside.topLeft());
    QTRY_COMPARE_WITH_TIMEOUT(counting_counter::Reads, 1L, WaitMs);
    counting_counter::Reads = 0;
    QSignalSpy capturer(SenderNamed(pressedOn), SIGNAL(OnMouseMove(QObject*, TShiftState, int, int)));

    pointer_.Press(button);
    // Beside the window, then over another component of it.
    const QRect window = ScreenRect(Form1);
    pointer_.MoveWithin(QRect(window.right() + 20, window.top() + 10, 10, 10), Moves);
    const long expectedOutside = measuredOutside ? Moves : 0;
    QTRY_COMPARE_WITH_TIMEOUT(counting_counter::Reads, expectedOutside, WaitMs);
    pointer_.MoveWithin(InnerArea(pressedOn == QLatin1String("Label9") ? "Label5" : "Label9"), 5);
    QTRY_COMPARE_WITH_TIMEOUT(counting_counter::Reads, expectedOutside + 5, WaitMs);
    if (measuredOutside)  // the capturing component gets them all
        QCOMPARE(capturer.count(), Moves + 5);

    pointer_.Release(button);
    QTRY_VERIFY(!Form1->Capturing());
    // Released, moves beside the window are not measured at all.
    pointer_.MoveWithin(QRect(window.right() + 20, window.top() + 10, 10, 10), Moves);
    MoveInAndSettle(expectedOutside + 5);
}

// ---- wheel, moves beside the client area ----------------------------------------

void TestTForm1::wheelAndNonClientMovesMeasureNothing_data()
{
    BoolColumn("wheel", {{"wheel turned over Label1 and the client area", true},
                         {"moves just above and left of the client area", false}});
}

void TestTForm1::wheelAndNonClientMovesMeasureNothing()
{
    QFETCH(bool, wheel);
    int wheelEvents = 0;
    const QMetaObject::Connection counting =
        connect(Form1, &TForm::OnMouseWheel, this, [&wheelEvents] { ++wheelEvents; });
    const auto disconnect = qScopeGuard([counting] { QObject::disconnect(counting); });
    const QString interval = Component("Label1")->Caption();
    const QString rate = Component("Label2")->Caption();

    if (wheel) {
        for (bool up : {true, false, false})
            pointer_.Wheel(up);
        pointer_.MoveTo(InnerArea("Label1").topLeft());
        QTRY_COMPARE_WITH_TIMEOUT(counting_counter::Reads, 1L, WaitMs);
        counting_counter::Reads = 0;
        const QString movedInterval = Component("Label1")->Caption();
        for (bool up : {true, true, false})
            pointer_.Wheel(up);
        // The turns reach the form, over a label too, and change nothing.
        QTRY_COMPARE_WITH_TIMEOUT(wheelEvents, 6, WaitMs);
        QCOMPARE(counting_counter::Reads, 0L);
        QCOMPARE(Component("Label1")->Caption(), movedInterval);
    } else {
        // Where a window manager puts the title bar and the frame.
        const QRect window = ScreenRect(Form1);
        pointer_.MoveWithin(QRect(window.left(), window.top() - 10, 40, 9), 20);
        pointer_.MoveWithin(QRect(window.left() - 6, window.top(), 5, 40), 20);
        QCOMPARE(wheelEvents, 0);
        QCOMPARE(Component("Label1")->Caption(), interval);
        QCOMPARE(Component("Label2")->Caption(), rate);
    }
    MoveInAndSettle(0);
    QTest::qWait(50);
    QCOMPARE(counting_counter::Reads, 1L);
}

// ---- first move -----------------------------------------------------------------

void TestTForm1::firstMoveChangesNothing_data()
{
    QTest::addColumn<long>("moves");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("rate");
    // Moves 8 ms apart: the average goes 30, 27.8, 25.82 ms.
    QTest::newRow("first") << 1L << "25" << "40";
    QTest::newRow("second") << 2L << "8" << "36.0";
    QTest::newRow("third, same interval text") << 3L << "8" << "38.7";
}

void TestTForm1::firstMoveChangesNothing()
{
    QFETCH(long, moves);
    QFETCH(QString, interval);
    QFETCH(QString, rate);
    RestartMeter();
    QSignalSpy moveSpy(Form1, &TForm::OnMouseMove);

    pointer_.MoveWithin(InnerArea("Form1"), moves);
    QTRY_COMPARE_WITH_TIMEOUT(counting_counter::Reads, moves, WaitMs);
    QCOMPARE(FirstMove, false);
    QCOMPARE(Component("Label1")->Caption(), interval);
    QCOMPARE(Component("Label2")->Caption(), rate);
    QCOMPARE(moveSpy.count(), moves);
}

// ---- painting --------------------------------------------------------------------

void TestTForm1::handlerNeverPaints()
{
    RestartMeter();
    TControl* label1 = Component("Label1");
    QTest::qWait(50);
    PaintCounter counter(label1);
    Form1->Label1MouseMove(Form1, {}, 0, 0);
    Form1->Label1MouseMove(Form1, {}, 0, 0);
    // The captions are stored, nothing is painted yet...
    QCOMPARE(label1->Caption(), QStringLiteral("8"));
    QCOMPARE(counter.paints, 0);
    // ...and the new text reaches the screen soon after.
    QTRY_COMPARE_WITH_TIMEOUT(counter.lastPainted, QStringLiteral("8"), WaitMs);
}

void TestTForm1::sameCaptionSchedulesNothing()
{
    TControl* label2 = Component("Label2");
    label2->setCaption(std::string_view("12.5"));
    PaintCounter counter(label2);
    QTRY_COMPARE(counter.lastPainted, QStringLiteral("12.5"));
    const int paints = counter.paints;
    for (int i = 0; i < 100; ++i)
        label2->setCaption(std::string_view("12.5"));
    QTest::qWait(100);
    QCOMPARE(counter.paints, paints);
}

void TestTForm1::repaintsArePacedToTheRefreshRate()
{
    TControl* label1 = Component("Label1");
    TControl* label2 = Component("Label2");
    RestartMeter();
    // Intervals of 1 and 2 ms by turns: Label1 changes on every move.
    counting_counter::StepTicks = 10'000;
    counting_counter::AlternateTicks = 20'000;
    QTest::qWait(50);
    PaintCounter paints1(label1);
    PaintCounter paints2(label2);
    constexpr long Moves = 8000;
    double seconds = 0;
    {
        BackgroundMoves moves(TestPointer::Run(InnerArea("Label1"), Moves, 8000.0));
        QTRY_VERIFY_WITH_TIMEOUT(moves.Done(), WaitMs);
        seconds = moves.Seconds();
    }
    QTRY_COMPARE_WITH_TIMEOUT(counting_counter::Reads, Moves, WaitMs);
    counting_counter::StepTicks = 80'000;
    counting_counter::AlternateTicks = 0;

    // Every frame at most one repaint, however many moves it saw; the
    // latest text is on the screen in the end.
    const double refreshHz = Form1->screen()->refreshRate() > 1 ? Form1->screen()->refreshRate() : 60;
    const int allowed = static_cast<int>(refreshHz * seconds) + 5;
    QTRY_COMPARE_WITH_TIMEOUT(paints2.lastPainted, label2->Caption(), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(paints1.lastPainted, label1->Caption(), WaitMs);
    qInfo("%ld moves in %.3f s: Label1 painted %d times, Label2 %d times (%.0f Hz refresh)", Moves,
          seconds, paints1.paints, paints2.paints, refreshHz);
    QVERIFY2(paints1.paints <= allowed, qPrintable(QString::number(paints1.paints)));
    QVERIFY2(paints2.paints <= allowed, qPrintable(QString::number(paints2.paints)));
#ifndef __SANITIZE_ADDRESS__
    // Repaints during the stream too. The sanitizer build, many times slower
    // per move, can spend a loaded machine's whole second on Qt's delivery of
    // the moves (one paint at the end, seen once without a motion source).
    QVERIFY(paints2.paints >= 2);
#endif
}

// ---- locale ----------------------------------------------------------------------

void TestTForm1::localeChangeReloadsTheDecimalMark_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<char>("mark");
    QTest::newRow("German: comma") << QByteArray("de_DE.UTF-8") << ',';
    QTest::newRow("C: full stop") << QByteArray("C") << '.';
}

void TestTForm1::localeChangeReloadsTheDecimalMark()
{
    QFETCH(QByteArray, locale);
    QFETCH(char, mark);
    if (locale_t probe = newlocale(LC_NUMERIC_MASK, locale.constData(), static_cast<locale_t>(nullptr)))
        freelocale(probe);
    else
        QSKIP("locale not installed (scripts/make-test-locales makes it)");

    const QByteArray saved = qgetenv("LC_ALL");
    const bool hadSaved = qEnvironmentVariableIsSet("LC_ALL");
    const auto restore = qScopeGuard([&] {
        if (hadSaved)
            qputenv("LC_ALL", saved);
        else
            qunsetenv("LC_ALL");
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(qApp, &change);
    });

    DecimalMark = mark == ',' ? '.' : ',';  // the opposite, so that a reload shows
    RestartMeter();
    Component("Label2")->setCaption(std::string_view("12.5"));
    qputenv("LC_ALL", locale);
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &change);
    QCOMPARE(DecimalMark, mark);
    QCOMPARE(Component("Label2")->Caption(), QStringLiteral("12.5"));  // shown texts stay

    pointer_.MoveWithin(InnerArea("Form1"), 2);
    QTRY_COMPARE_WITH_TIMEOUT(counting_counter::Reads, 2L, WaitMs);
    QCOMPARE(Component("Label2")->Caption(), QStringLiteral("36") + QLatin1Char(mark) + QLatin1Char('0'));
}

// ---- the error box -------------------------------------------------------------

void TestTForm1::exceptionShowsErrorBoxAndGoesOn_data()
{
    BoolColumn("fromCreate", {{"from a mouse move, during a capture", false}, {"from OnCreate", true}});
}

void TestTForm1::exceptionShowsErrorBoxAndGoesOn()
{
    QFETCH(bool, fromCreate);

    struct Seen {
        bool box = false;
        QString title, text;
        int buttons = 0;
        bool capturing = true;
    } seen;
    // The box runs its own event loop; this timer looks at it from inside.
    QTimer watcher;
    watcher.setInterval(20);
    connect(&watcher, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || seen.box)
            return;
        seen = {true, box->windowTitle(), box->text(), static_cast<int>(box->buttons().size()),
                Form1->Capturing()};
        counting_counter::Install();
        CounterFrequency = counting_counter::Frequency;
        box->button(QMessageBox::Ok)->click();
    });
    watcher.start();

    QString expected;
    if (fromCreate) {
        counting_counter::InstallBroken();
        try {
            StartMeter();
        } catch (const std::exception& error) {
            expected = QString::fromLocal8Bit(error.what());
        }
        TForm1* second = nullptr;
        static_cast<TApplication*>(qApp)->CreateForm(second);
        QVERIFY(seen.box);
        QVERIFY(second->isVisible());  // shown all the same
        second->close();
    } else {
        DragWithABrokenCounter();
        try {
            RecordMove();
        } catch (const std::exception& error) {
            expected = QString::fromLocal8Bit(error.what());
        }
        pointer_.MoveTo(Form1->mapToGlobal(BareClientPoint) + QPoint(2, 2));
        QTRY_VERIFY_WITH_TIMEOUT(seen.box, WaitMs);
        QCOMPARE(seen.capturing, false);  // the box cancelled the capture
        pointer_.Release(Button::Left);
    }
    QVERIFY(!expected.isEmpty());
    QCOMPARE(seen.title, QCoreApplication::applicationName());
    QCOMPARE(seen.text, expected);
    QCOMPARE(seen.buttons, 1);

    // The application goes on: the next moves are measured as usual.
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    RestartMeter();
    pointer_.MoveWithin(InnerArea("Form1"), 2);
    QTRY_COMPARE_WITH_TIMEOUT(counting_counter::Reads, 2L, WaitMs);
    QCOMPARE(Component("Label2")->Caption(), QStringLiteral("36.0"));
}

// ---- the error box mid-drag ---------------------------------------------------

void TestTForm1::afterAnErrorMidDragMovesInsideCountAgain_data()
{
    QTest::addColumn<QString>("movedOver");
    for (const char* name : {"Form1", "Label2", "StaticText1"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestTForm1::afterAnErrorMidDragMovesInsideCountAgain()
{
    QFETCH(QString, movedOver);
    constexpr long Moves = 20;
    bool boxSeen = false;
    QTimer watcher;
    watcher.setInterval(20);
    connect(&watcher, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxSeen = true;
            CounterFrequency = counting_counter::Frequency;
            box->button(QMessageBox::Ok)->click();
        }
    });
    watcher.start();
    auto release = qScopeGuard([this] { pointer_.Release(Button::Left); });

    DragWithABrokenCounter();
    pointer_.MoveTo(Form1->mapToGlobal(BareClientPoint) + QPoint(2, 2));
    QTRY_VERIFY_WITH_TIMEOUT(boxSeen, WaitMs);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    counting_counter::Reads = 0;

    // The left button is still held; the capture is gone, so moves beside
    // the window count nothing and moves inside count one each.
    const QRect window = ScreenRect(Form1);
    pointer_.MoveWithin(QRect(window.right() + 20, window.top() + 10, 10, 10), Moves);
    pointer_.MoveWithin(InnerArea(movedOver), Moves);
    QTRY_COMPARE_WITH_TIMEOUT(counting_counter::Reads, Moves, WaitMs);
    QTest::qWait(50);
    QCOMPARE(counting_counter::Reads, Moves);

    // Released, the moves are hover moves again, beside the window too.
    release.dismiss();
    pointer_.Release(Button::Left);
    pointer_.MoveWithin(QRect(window.right() + 20, window.top() + 10, 10, 10), Moves);
    pointer_.MoveWithin(InnerArea(movedOver), Moves);
    MoveInAndSettle(2 * Moves);
    QTest::qWait(50);
    QCOMPARE(counting_counter::Reads, 2 * Moves + 1);
}

// ---- where hover moves come from -----------------------------------------------

void TestTForm1::hoverMovesComeFromTheSourceInUse_data()
{
    everyMoveRunsTheHandlerOnce_data();
}

void TestTForm1::hoverMovesComeFromTheSourceInUse()
{
    QFETCH(QString, name);
    constexpr long Moves = 25;
    QCOMPARE(Form1->HasMotionSource(), SourceUse == MotionSourceUse::WhereAvailable);
    QtMoveCounter qtMoves;

    pointer_.MoveWithin(InnerArea(name), Moves);
    QTRY_COMPARE_WITH_TIMEOUT(counting_counter::Reads, Moves, WaitMs);
    QTest::qWait(50);
    QCOMPARE(counting_counter::Reads, Moves);
    QCOMPARE(qtMoves.moves, QtMovesFor(Moves));
}

void TestTForm1::pressAndReleaseMidStream_data()
{
    QTest::addColumn<QString>("pressedOn");
    QTest::addColumn<Button>("button");
    QTest::newRow("left on the client area") << "Form1" << Button::Left;
    QTest::newRow("left on Label2") << "Label2" << Button::Left;
    QTest::newRow("left on StaticText1") << "StaticText1" << Button::Left;
    QTest::newRow("right on Label1") << "Label1" << Button::Right;
    QTest::newRow("middle on StaticText1") << "StaticText1" << Button::Middle;
}

void TestTForm1::pressAndReleaseMidStream()
{
    QFETCH(QString, pressedOn);
    QFETCH(Button, button);
    constexpr long Moves = 30;  // per stretch
    constexpr int Presses = 3;
    const QRect area = InnerArea(pressedOn);

    // Neither waits for the program: the presses and releases land among
    // moves still queued on the way to it.
    for (int i = 0; i < Presses; ++i) {
        pointer_.MoveWithin(area, Moves);
        pointer_.Press(button);
        pointer_.MoveWithin(area, Moves);
        pointer_.Release(button);
    }
    pointer_.MoveWithin(area, Moves);
    constexpr long Expected = (2 * Presses + 1) * Moves;
    QTRY_COMPARE_WITH_TIMEOUT(counting_counter::Reads, Expected, WaitMs);
    QTRY_VERIFY(!Form1->Capturing());
    MoveInAndSettle(Expected);
}

void TestTForm1::dragBegunBesideTheWindow_data()
{
    QTest::addColumn<Button>("button");
    QTest::newRow("left") << Button::Left;
    QTest::newRow("right") << Button::Right;
}

void TestTForm1::dragBegunBesideTheWindow()
{
    // No window of the program holds the pointer, so X reports the drag's
    // moves over the window to both connections; Qt gives them to no widget
    // as the press was not its own. Neither the motion source nor Qt may count them, let alone twice.
    QFETCH(Button, button);
    constexpr long Moves = 30;
    const QRect window = ScreenRect(Form1);
    pointer_.MoveTo(QPoint(window.right() + 20, window.top() + 10));
    pointer_.Press(button);
    auto release = qScopeGuard([&] { pointer_.Release(button); });
    pointer_.MoveWithin(InnerArea("Form1"), Moves);
    pointer_.MoveWithin(InnerArea("StaticText1"), Moves);
    release.dismiss();
    pointer_.Release(button);
    MoveInAndSettle(0);
    QTest::qWait(50);
    QCOMPARE(counting_counter::Reads, 1L);
}

void TestTForm1::windowMadeAgain_data()
{
    BoolColumn("newWindow", {{"flags changed: stays on top", false}, {"window made again", true}});
}

void TestTForm1::windowMadeAgain()
{
    QFETCH(bool, newWindow);
    constexpr long Moves = 25;
    const Qt::WindowFlags flags = Form1->windowFlags();
    const auto restore = qScopeGuard([flags] {
        Form1->setWindowFlags(flags);
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QTest::qWait(100);
    });
    counting_counter::Reads = 0;
    if (newWindow) {
        Form1->hide();
        Form1->windowHandle()->destroy();
        Form1->show();
    } else {
        Form1->setWindowFlags(flags | Qt::WindowStaysOnTopHint);
        Form1->show();
    }
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // The exposure Qt reports may still be the old window's: moves count
    // from when the new one is on the screen.
    for (int tries = 0; tries < 50 && counting_counter::Reads == 0; ++tries) {
        pointer_.MoveTo(FreshClientPoint());
        QTest::qWait(20);
    }
    QTRY_VERIFY_WITH_TIMEOUT(counting_counter::Reads > 0, WaitMs);
    QTest::qWait(50);
    QCOMPARE(Form1->HasMotionSource(), SourceUse == MotionSourceUse::WhereAvailable);

    QtMoveCounter qtMoves;
    for (const char* name : {"Form1", "Label1", "StaticText1"}) {
        counting_counter::Reads = 0;
        pointer_.MoveWithin(InnerArea(QString::fromLatin1(name)), Moves);
        QTRY_COMPARE_WITH_TIMEOUT(counting_counter::Reads, Moves, WaitMs);
        QTest::qWait(50);
        QCOMPARE(counting_counter::Reads, Moves);
    }
    QCOMPARE(qtMoves.moves, QtMovesFor(3 * Moves));
}

int main(int argc, char** argv)
{
    SourceUse = qEnvironmentVariable("WINDOW_TESTS_MOTION_SOURCE") == QLatin1String("never")
                    ? MotionSourceUse::Never
                    : MotionSourceUse::WhereAvailable;
    TApplication application(argc, argv, SourceUse);
    TestTForm1 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tform1.moc"
