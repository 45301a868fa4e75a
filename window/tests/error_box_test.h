// The error box of a failed move on a compositor, for every compositor
// suite: the box is a dialog of the window, Enter, Space and a click on OK
// each close it, and the window then measures the next moves from a fresh
// start. A suite adds its keyboard, its click and how it finds a dialog on
// its compositor.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

#include "compositor_test.h"

class QWidget;

namespace compositor_test {

// How the test answers the error box: a key, or a click on its OK button.
enum class Answer { Enter, Space, Click };

// Where a dialog is on the compositor's screen and, where the compositor
// can be asked, its record of it: the application it belongs to, and whether
// it keeps it with the window it belongs to (sway floats it over the tiles,
// kwin keeps it as a transient of the window).
struct CompositorDialog {
    struct Record {
        QString appId;
        bool keptWithItsWindow = false;
    };
    QRect clientArea;
    std::optional<Record> record;
};

}  // namespace compositor_test

Q_DECLARE_METATYPE(compositor_test::Answer)

class ErrorBoxTest : public CompositorTest
{
    Q_OBJECT

protected:
    // Connects the suite's keyboard; called once, before the first row, so
    // that the suite's runs before these rows go on with no keyboard on the seat.
    virtual void ConnectKeyboard() = 0;
    // Presses and releases the key of Linux evdev code `key`.
    virtual void TapKey(std::uint32_t key) = 0;
    // A left click at `screen`.
    virtual void Click(QPoint screen) = 0;
    // Before the box opens: the window has the keyboard's focus, where the
    // compositor does not give it to a new window by itself.
    virtual void GiveWindowTheKeyboard() {}
    // Where the compositor shows `dialog`, once it does, with its record
    // where the compositor keeps one for a test to ask.
    virtual std::optional<compositor_test::CompositorDialog> FindDialog(QWidget* dialog) = 0;
    // Whether FindDialog brings the compositor's record of the dialog.
    virtual bool CompositorReportsDialogs() const = 0;

    // The table's column "answer", a row for each answer.
    static void AddAnswerRows();
    // A move that fails opens the box; the row's answer closes it, and the
    // next two moves are measured as the first two of a run.
    void ExpectErrorBoxClosesOnAnswer();

    // A point of the bare client area that no move has gone to before: a
    // compositor sends nothing for a move to where the pointer already is.
    QPoint FreshPoint() { return QPoint(8 + 2 * ++freshPoints_, form_layout::ClientHeight - 8); }

private:
    bool keyboardConnected_ = false;
    int freshPoints_ = 0;
};
