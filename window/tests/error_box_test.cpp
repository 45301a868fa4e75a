#include "error_box_test.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <linux/input-event-codes.h>

#include <exception>

#include "compositor_test_support.h"
#include "counting_counter.h"
#include "move_meter.h"
#include "tcontrol.h"
#include "tform1.h"

using namespace compositor_test;

void ErrorBoxTest::AddAnswerRows()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("Enter") << Answer::Enter;
    QTest::newRow("Space") << Answer::Space;
    QTest::newRow("click on OK") << Answer::Click;
}

void ErrorBoxTest::ExpectErrorBoxClosesOnAnswer()
{
    QFETCH(Answer, answer);
    if (!keyboardConnected_) {
        ConnectKeyboard();
        if (QTest::currentTestFailed())
            return;
        keyboardConnected_ = true;
    }
    GiveWindowTheKeyboard();
    if (QTest::currentTestFailed())
        return;

    struct Seen {
        QMessageBox* box = nullptr;
        bool transientOfForm = false;
        std::optional<CompositorDialog> onCompositor;  // once shown there, with the keyboard's focus
        bool focused = false;
        bool answered = false;
        bool asking = false;  // finding the dialog runs events meanwhile
        QString failure;
    } seen;
    QDeadlineTimer deadline(WaitMs);
    // The box runs its own event loop; this timer watches and answers it from inside.
    QTimer watcher;
    watcher.setInterval(50);
    connect(&watcher, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || seen.asking)
            return;
        if (seen.box == nullptr) {
            seen.box = box;
            seen.transientOfForm = box->windowHandle()->transientParent() == Form1->windowHandle();
            CounterFrequency = counting_counter::Frequency;
        }
        if (deadline.hasExpired()) {  // never left open: the test goes on and fails
            if (seen.failure.isEmpty())
                seen.failure = seen.answered  ? QStringLiteral("the answer did not close the box")
                               : seen.focused ? QStringLiteral("the box was not found on the compositor")
                                              : QStringLiteral("the box was not shown with the keyboard's focus");
            box->button(QMessageBox::Ok)->click();
            return;
        }
        if (seen.answered)
            return;
        // Answered once it is on the compositor and has the keyboard.
        if (QGuiApplication::focusWindow() != box->windowHandle())
            return;
        seen.focused = true;
        seen.asking = true;
        seen.onCompositor = FindDialog(box);
        seen.asking = false;
        if (!seen.onCompositor || QApplication::activeModalWidget() != box)
            return;
        seen.answered = true;
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        try {
            switch (answer) {
            case Answer::Enter:
                TapKey(KEY_ENTER);
                break;
            case Answer::Space:
                TapKey(KEY_SPACE);
                break;
            case Answer::Click:
                Click(seen.onCompositor->clientArea.topLeft() + ok->mapTo(box, ok->rect().center()));
                break;
            }
        } catch (const std::exception& error) {
            seen.failure = QString::fromLocal8Bit(error.what());
        }
    });
    watcher.start();

    // After a move handled on the window, the next move's interval divides
    // by zero: its handler throws. (Of two moves onto the window the first
    // may arrive as the pointer's entering it.)
    counting_counter::Reads = 0;
    MovePointer(OnScreen(FreshPoint()));
    MovePointer(OnScreen(FreshPoint()));
    QTRY_VERIFY_WITH_TIMEOUT(counting_counter::Reads >= 1, WaitMs);
    WaitUntilQuiet();
    CounterFrequency = 0;
    MovePointer(OnScreen(FreshPoint()));
    QTRY_VERIFY_WITH_TIMEOUT(seen.box != nullptr, WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, WaitMs + 2'000);
    watcher.stop();
    CounterFrequency = counting_counter::Frequency;
    QVERIFY2(seen.failure.isEmpty(), qPrintable(seen.failure));
    QVERIFY(seen.onCompositor.has_value());
    QVERIFY(seen.transientOfForm);
    if (CompositorReportsDialogs()) {
        QVERIFY(seen.onCompositor->record.has_value());
        QVERIFY(seen.onCompositor->record->keptWithItsWindow);
        QCOMPARE(seen.onCompositor->record->appId, QStringLiteral(MOUSE_RATE_APP_ID));
    }

    // The window goes on: the next moves are measured from a fresh start.
    MovePointer(OnScreen(FreshPoint()));  // onto the window, where a click on the box left it
    WaitUntilQuiet();
    StartMeter();
    Form1->findChild<TControl*>(QStringLiteral("Label1"))->setCaption(QStringLiteral("25"));
    Form1->findChild<TControl*>(QStringLiteral("Label2"))->setCaption(QStringLiteral("40"));
    counting_counter::Reads = 0;
    ExpectFirstMoveChangesNothingSecondSetsBoth(OnScreen(FreshPoint()));
}
