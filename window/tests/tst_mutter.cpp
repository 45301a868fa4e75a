// The main window as a client of GNOME's compositor (a headless mutter,
// through run-with-mutter.sh), driven by mutter's remote-desktop pointer.
// mutter has no way to ask it where a window is or what it is called, so the
// test finds the client area by where the pointer enters it, and checks its
// extent by the pointer too. At 125 Hz and 1 kHz every motion is handled
// once; at 8 kHz mutter withholds the pointer from a window whose answer to its
// liveness ping comes late, so there only order and no double handling are
// required, and the share handled is reported. On the program's own
// platform the window draws its own title bar, above the client area. The
// error box of a failed move closes on a key of the session's keyboard and
// on a click on its OK button.
#include <QEnterEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMargins>
#include <QTest>
#include <QVersionNumber>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <optional>
#include <vector>

#include <linux/input-event-codes.h>

#include "compositor_test.h"
#include "compositor_test_support.h"
#include "counting_counter.h"
#include "error_box_test.h"
#include "move_meter.h"
#include "mutterinject.h"
#include "tcontrol.h"
#include "tform1.h"

using namespace compositor_test;

namespace {

// The virtual monitor run-with-mutter.sh gives mutter, at the origin.
constexpr QRect Monitor(0, 0, 640, 480);
// Where in the client area the pointer enters before the first moves.
constexpr QPoint EntryPoint = RestingPoint;
// Above this rate mutter may withhold motions from a window that answers its
// liveness ping late.
constexpr double EveryMotionUpToHz = 1000.0;
// The program's own title bar: 36 pixels high right above the client area,
// ending on the right in a close button as wide as it is high.
constexpr int FrameTitleHeight = 36;
constexpr QPoint FrameCloseButton(form_layout::ClientWidth - FrameTitleHeight / 2, -FrameTitleHeight / 2);

// Qt's plugin draws a frame of its own, partly inside the client area; the
// program's own platform draws its title bar outside it.
bool OnQtsPlugin()
{
    return QGuiApplication::platformName() == QLatin1String("wayland");
}

// The client area's right columns and bottom rows that Qt's pointer handling
// keeps from the window, given the margins of Qt's own frame: before 6.6.2
// it measured the client area short by the frame's right and bottom margins,
// and moves there reached neither the frame nor the window.
QMargins ClientEdgesQtKeepsFromTheWindow(QMargins frame)
{
    if (QLibraryInfo::version() >= QVersionNumber(6, 6, 2))
        return {};
    return QMargins(0, 0, frame.right(), frame.bottom());
}

// Enters of the pointer into the form's client area, with where they were.
class EnterWatch : public QObject
{
public:
    explicit EnterWatch(QWidget* form) : form_(form) { form->installEventFilter(this); }

    std::optional<QPoint> Entered() const { return entered_; }
    bool Inside() const { return inside_; }
    void Forget() { entered_.reset(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == form_ && event->type() == QEvent::Enter) {
            // Coming from Qt's own frame, Qt brings an enter with no position
            // (a zero global position) before the real one.
            const auto* enter = static_cast<QEnterEvent*>(event);
            if (!enter->globalPosition().isNull())
                entered_ = enter->position().toPoint();
            inside_ = true;
        } else if (watched == form_ && event->type() == QEvent::Leave) {
            inside_ = false;
        }
        return false;
    }

private:
    QWidget* form_;
    std::optional<QPoint> entered_;
    bool inside_ = false;
};

// The machine's load beside a figure that depends on it: 1, 5 and 15 minutes.
QByteArray LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    return file.readLine().split(' ').mid(0, 3).join(' ');
}

// Counts the events of one type that reach `watched`.
class EventCounter : public QObject
{
public:
    EventCounter(QObject* watched, QEvent::Type type, int& count) : type_(type), count_(count)
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == type_)
            ++count_;
        return false;
    }

private:
    QEvent::Type type_;
    int& count_;
};

TControl* Component(const char* name)
{
    return Form1->findChild<TControl*>(QLatin1String(name));
}

}  // namespace

class TestMutter : public ErrorBoxTest
{
    Q_OBJECT

private slots:
    void init();

    void firstMoveChangesNothing();
    void clientAreaHasTheLayoutsSize_data();
    void clientAreaHasTheLayoutsSize();
    void titleIsTheLayouts();
    void eachComponentTakesItsMoves_data();
    void eachComponentTakesItsMoves();
    void motionsAreHandledOnceInOrder_data() { AddMouseStreamRows(); }
    void motionsAreHandledOnceInOrder();
    void errorBoxIsADialogOfTheWindowAndClosesOnAnswer_data() { AddAnswerRows(); }
    void errorBoxIsADialogOfTheWindowAndClosesOnAnswer() { ExpectErrorBoxClosesOnAnswer(); }
    // Last: the window is gone after it.
    void titleBarDragMovesTheWindow();
    void frameCloseButtonClosesTheWindow();

private:
    void ConnectPointer() override;
    // The client area is where the pointer enters it: mutter has no way to
    // tell.
    void FindWindow() override;
    void ReleasePointer() override;
    void MovePointer(QPoint screen) override { pointer_->MoveTo(screen.x(), screen.y()); }
    pointer_pacing::RunResult SendStream(const MotionStream& stream, QRect walk) override;

    // The session's keyboard comes with its pointer: nothing to connect.
    void ConnectKeyboard() override {}
    void TapKey(std::uint32_t key) override
    {
        pointer_->SetKey(key, true);
        pointer_->SetKey(key, false);
    }
    void Click(QPoint screen) override
    {
        pointer_->MoveTo(screen.x(), screen.y());
        pointer_->SetButton(BTN_LEFT, true);
        pointer_->SetButton(BTN_LEFT, false);
    }
    void GiveWindowTheKeyboard() override;
    // Where the pointer enters the dialog's client area: mutter shows a
    // dialog at the monitor's corner first and may centre it on the form
    // later, and keeps no record a test can ask for.
    std::optional<CompositorDialog> FindDialog(QWidget* dialog) override;
    bool CompositorReportsDialogs() const override { return false; }

    // Moves the pointer to `screen` from a spot outside the window, so that
    // it enters the window there; returns where it entered the client area,
    // if it did.
    std::optional<QPoint> EnterAt(QPoint screen);
    std::optional<QPoint> FindClientArea();
    // Finds the client area and waits until it stays where it was found.
    bool Locate();

    std::unique_ptr<mutterinject::RemotePointer> pointer_;
    std::unique_ptr<EnterWatch> enters_;
    QPoint outside_;  // a spot on the monitor outside the window
    std::vector<QPoint> handled_;  // positions of the form's moves
};

std::optional<QPoint> TestMutter::EnterAt(QPoint screen)
{
    pointer_->MoveTo(outside_.x(), outside_.y());
    for (int waited = 0; waited < WaitMs && enters_->Inside(); waited += 5)
        QTest::qWait(5);
    enters_->Forget();
    pointer_->MoveTo(screen.x(), screen.y());
    // The enter follows at once, if it comes at all: mutter has handled the
    // motion.
    for (int waited = 0; waited < 400 && !enters_->Entered(); waited += 5)
        QTest::qWait(5);
    return enters_->Entered();
}

// From the middle of the monitor outwards in rings of grid points: the window
// covers the middle unless mutter put it in a corner.
std::optional<QPoint> TestMutter::FindClientArea()
{
    constexpr int Step = 24;
    const QPoint middle = Monitor.center();
    for (int ring = 0; ring * Step < Monitor.width(); ++ring) {
        for (int dy = -ring; dy <= ring; ++dy) {
            for (int dx = -ring; dx <= ring; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) != ring)
                    continue;
                const QPoint screen = middle + QPoint(dx, dy) * Step;
                if (!Monitor.contains(screen) || screen == outside_)
                    continue;
                if (const std::optional<QPoint> client = EnterAt(screen))
                    return screen - *client;
            }
        }
    }
    return std::nullopt;
}

std::optional<CompositorDialog> TestMutter::FindDialog(QWidget* dialog)
{
    EnterWatch watch(dialog);
    const auto enteredFrom = [&](QPoint screen) -> std::optional<QPoint> {
        pointer_->MoveTo(outside_.x(), outside_.y());
        QTest::qWait(50);
        watch.Forget();
        pointer_->MoveTo(screen.x(), screen.y());
        for (int waited = 0; waited < 400 && !watch.Entered(); waited += 5)
            QTest::qWait(5);
        if (!watch.Entered())
            return std::nullopt;
        return screen - *watch.Entered();
    };
    const QPoint corner(40, 60);  // inside the dialog's client area behind any frame at the corner
    const QPoint overForm = OnScreen(QPoint(ClientSize.width() / 2, ClientSize.height() / 2));
    for (int attempt = 0; attempt < 5; ++attempt) {
        for (const QPoint spot : {corner, overForm}) {
            const std::optional<QPoint> origin = enteredFrom(spot);
            if (!origin)
                continue;
            QTest::qWait(300);
            if (enteredFrom(spot) == origin)
                return CompositorDialog{QRect(*origin, dialog->size()), std::nullopt};
        }
    }
    return std::nullopt;
}

void TestMutter::ConnectPointer()
{
    try {
        pointer_ = std::make_unique<mutterinject::RemotePointer>();
    } catch (const std::exception& error) {
        QFAIL(error.what());
    }
}

void TestMutter::FindWindow()
{
    enters_ = std::make_unique<EnterWatch>(Form1);
    handled_.reserve(20'000);
    connect(Form1, &TForm::OnMouseMove, this,
            [this](QObject*, TShiftState, int x, int y) { handled_.emplace_back(x, y); });

    // The session's pointer joins mutter's seat with its first motion, and the
    // window takes it up a moment later; a corner of the monitor that the
    // window does not cover is where the pointer waits between probes.
    for (const QPoint corner : {Monitor.bottomRight(), Monitor.topLeft(), Monitor.topRight(),
                                Monitor.bottomLeft()}) {
        pointer_->MoveTo(corner.x(), corner.y());
        QTest::qWait(300);
        if (!Form1->underMouse()) {
            outside_ = corner;
            break;
        }
    }
    QVERIFY2(!Form1->underMouse(), "the window covers every corner of the monitor");

    QVERIFY2(Locate(), "the window kept moving, or the pointer entered it nowhere");
}

// mutter may show a new window at the top-left and centre it seconds later
// (later still on a slow machine): each test starts from where it is now.
void TestMutter::init()
{
    if (EnterAt(OnScreen(EntryPoint)) != std::optional<QPoint>(EntryPoint))
        QVERIFY2(Locate(), "the window kept moving, or the pointer entered it nowhere");
}

bool TestMutter::Locate()
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::optional<QPoint> origin = FindClientArea();
        if (!origin)
            return false;
        SetOrigin(*origin);
        QTest::qWait(500);
        if (EnterAt(OnScreen(EntryPoint)) == std::optional<QPoint>(EntryPoint)) {
            qInfo("client area at %d,%d on the monitor", Origin().x(), Origin().y());
            return true;
        }
    }
    return false;
}

void TestMutter::ReleasePointer()
{
    enters_.reset();
    pointer_.reset();
}

pointer_pacing::RunResult TestMutter::SendStream(const MotionStream& stream, QRect walk)
{
    return pointer_->InjectMoves(CountedRun<mutterinject::MoveRun>(stream, walk));
}

// mutter follows the enter with a motion to the same spot, which Qt brings
// as a move: the meter starts again once the pointer is in, as at start-up.
void TestMutter::firstMoveChangesNothing()
{
    QCOMPARE(EnterAt(OnScreen(EntryPoint)), std::optional<QPoint>(EntryPoint));
    WaitUntilQuiet();
    Form1->FormCreate(Form1);
    Component("Label1")->setCaption(QStringLiteral("25"));
    Component("Label2")->setCaption(QStringLiteral("40"));
    counting_counter::Reads = 0;
    ExpectFirstMoveChangesNothingSecondSetsBoth(OnScreen(EntryPoint) + QPoint(1, 0));
}

void TestMutter::clientAreaHasTheLayoutsSize_data()
{
    QTest::addColumn<QPoint>("client");
    QTest::addColumn<bool>("inside");
    const int right = ClientSize.width() - 1, bottom = ClientSize.height() - 1;
    if (OnQtsPlugin()) {
        // mutter draws no frames for Wayland windows: Qt draws its own around
        // the client area, with margins the window reports. The frame's
        // pointer handling takes the client area's top row and left column
        // (it counts the edge it shares with the client area as its own), and
        // Qt before 6.6.2 leaves out as many right columns and bottom rows as
        // the frame is wide there. Moves there reach no widget.
        const QMargins frame = Form1->windowHandle()->frameMargins();
        QVERIFY2(!frame.isNull(), "Qt's plugin reports no frame of its own around the window");
        const QMargins taken = ClientEdgesQtKeepsFromTheWindow(frame);
        QTest::newRow("top left, inside Qt's frame") << QPoint(1, 1) << true;
        QTest::newRow("bottom right, inside Qt's frame")
            << QPoint(right - taken.right(), bottom - taken.bottom()) << true;
        QTest::newRow("top row, Qt's frame") << QPoint(100, 0) << false;
        QTest::newRow("left column, Qt's frame") << QPoint(0, 100) << false;
        if (taken.right() > 0)
            QTest::newRow("right columns, Qt's frame") << QPoint(right - taken.right() + 1, 100) << false;
        if (taken.bottom() > 0)
            QTest::newRow("bottom rows, Qt's frame") << QPoint(100, bottom - taken.bottom() + 1) << false;
    } else {
        // The title bar is a surface of its own above the client area: the
        // client area is the window's to its edges, and moves over the
        // title bar reach no widget.
        QTest::newRow("top left corner") << QPoint(0, 0) << true;
        QTest::newRow("bottom right corner") << QPoint(right, bottom) << true;
        QTest::newRow("title bar") << QPoint(100, -FrameTitleHeight / 2) << false;
        QTest::newRow("close button") << FrameCloseButton << false;
    }
    QTest::newRow("right of the client area") << QPoint(right + 1, 100) << false;
    QTest::newRow("below the client area") << QPoint(100, bottom + 1) << false;
}

void TestMutter::clientAreaHasTheLayoutsSize()
{
    QFETCH(QPoint, client);
    QFETCH(bool, inside);
    QCOMPARE(Form1->size(), ClientSize);
    const std::optional<QPoint> entered = EnterAt(OnScreen(client));
    QCOMPARE(entered.has_value(), inside);
    if (inside)
        QCOMPARE(*entered, client);
}

void TestMutter::titleIsTheLayouts()
{
    QCOMPARE(Form1->windowHandle()->title(), Title());
}

void TestMutter::eachComponentTakesItsMoves_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"Form1", "Label1", "Label3", "Label2", "Label4", "Label5", "Label6",
                             "Label9", "StaticText1"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// A move over a control is that control's, once; the static text has a
// window (a surface) of its own.
void TestMutter::eachComponentTakesItsMoves()
{
    QFETCH(QString, name);
    const bool form = name == QLatin1String("Form1");
    TControl* control = form ? nullptr : Form1->findChild<TControl*>(name);
    QVERIFY(form || control != nullptr);
    // The form's own spot: bare client area between the readouts and the text.
    const QPoint spot = form ? QPoint(180, 200) : control->geometry().center();
    QCOMPARE(Form1->childAt(spot), static_cast<QWidget*>(control));
    pointer_->MoveTo(OnScreen(spot).x(), OnScreen(spot).y());
    WaitUntilQuiet();

    const long reads = counting_counter::Reads;
    int moves = 0;
    const QMetaObject::Connection counting =
        form ? connect(Form1, &TForm::OnMouseMove, this, [&moves] { ++moves; })
             : connect(control, &TControl::OnMouseMove, this, [&moves] { ++moves; });
    pointer_->MoveTo(OnScreen(spot).x() + 1, OnScreen(spot).y());
    QTRY_COMPARE_WITH_TIMEOUT(counting_counter::Reads, reads + 1, WaitMs);
    WaitUntilQuiet();
    disconnect(counting);
    QCOMPARE(counting_counter::Reads, reads + 1);
    QCOMPARE(moves, 1);
}

void TestMutter::motionsAreHandledOnceInOrder()
{
    QFETCH(MotionStream, stream);
    const long count = stream.Motions();
    const bool everyOne = stream.rateHz <= EveryMotionUpToHz;

    QVERIFY(EnterAt(OnScreen(EntryPoint)).has_value());
    WaitUntilQuiet();
    counting_counter::Reads = 0;
    handled_.clear();

    QVERIFY(count <= long{WalkArea.width()} * WalkArea.height());  // one lap: each position once
    SendAcrossWalk(stream);
    if (QTest::currentTestFailed())
        return;
    if (everyOne)
        QTRY_VERIFY_WITH_TIMEOUT(counting_counter::Reads >= count, WaitMs);
    WaitUntilQuiet();

    // Every move of the form is a run of the handler, at a position of the
    // walk, each later in the walk than the one before.
    QCOMPARE(static_cast<long>(handled_.size()), counting_counter::Reads);
    long previous = -1;
    for (const QPoint& client : handled_) {
        const QPoint offset = client - WalkArea.topLeft();
        QVERIFY2(WalkArea.contains(client), "a move outside the walk");
        const long step = long{offset.y()} * WalkArea.width() + offset.x();
        QVERIFY2(step > previous, "a move handled twice or out of order");
        previous = step;
    }
    qInfo("handled %ld of %ld motions (%.1f %%), load average %s", counting_counter::Reads, count,
          100.0 * static_cast<double>(counting_counter::Reads) / static_cast<double>(count),
          LoadAverage().constData());
    if (everyOne)
        QCOMPARE(counting_counter::Reads, count);
}

// GNOME gives a new window of a program the focus only when that program
// has it: the window takes it with a click. A first key on the session's
// keyboard joins the keyboard to the seat, and no window gets it.
void TestMutter::GiveWindowTheKeyboard()
{
    Click(OnScreen(FreshPoint()));
    TapKey(KEY_LEFTSHIFT);
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), Form1->windowHandle(), WaitMs);
}

// A press on the title bar hands the move to mutter, which takes the window
// along with the pointer until the release.
void TestMutter::titleBarDragMovesTheWindow()
{
    if (OnQtsPlugin())
        QSKIP("Qt's plugin draws a frame of its own, with its title bar elsewhere");
    const QPoint before = Origin();
    const QPoint grip = OnScreen(QPoint(100, -FrameTitleHeight / 2));
    const QPoint by(-40, 30);
    pointer_->MoveTo(grip.x(), grip.y());
    QTest::qWait(100);
    pointer_->SetButton(BTN_LEFT, true);
    QTest::qWait(100);  // mutter starts the move on the press
    for (int step = 1; step <= 10; ++step) {
        const QPoint at = grip + by * step / 10;
        pointer_->MoveTo(at.x(), at.y());
        QTest::qWait(20);
    }
    pointer_->SetButton(BTN_LEFT, false);
    QTest::qWait(300);
    QVERIFY2(Locate(), "the window kept moving, or the pointer entered it nowhere");
    QCOMPARE(Origin(), before + by);
}

// A click on the frame's close button closes the window, as closing it
// anywhere else does: the program then ends with status 0.
void TestMutter::frameCloseButtonClosesTheWindow()
{
    if (OnQtsPlugin())
        QSKIP("Qt's plugin draws a frame of its own, with its buttons elsewhere");
    int closes = 0;
    EventCounter closeEvents(Form1, QEvent::Close, closes);
    pointer_->MoveTo(OnScreen(FrameCloseButton).x(), OnScreen(FrameCloseButton).y());
    QTest::qWait(100);  // the title bar takes up the pointer
    QVERIFY(Form1->isVisible());
    pointer_->SetButton(BTN_LEFT, true);
    pointer_->SetButton(BTN_LEFT, false);
    QTRY_VERIFY_WITH_TIMEOUT(!Form1->isVisible(), WaitMs);
    QCOMPARE(closes, 1);
}

int main(int argc, char** argv)
{
    return RunCompositorTest<TestMutter>(argc, argv);
}

#include "tst_mutter.moc"
