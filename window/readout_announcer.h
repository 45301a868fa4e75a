// Tells assistive technologies of new readings at a human pace. A readout
// that changes thousands of times a second would flood a screen reader and
// its bus, so each readout's name-change event goes out at most once a
// second, sent from the paced repaint, never from the move handler; a
// reading held back is sent when its second is up, so the last one always
// goes out. Nothing is sent while no assistive technology is active.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class RepaintPacer;
class TControl;

class ReadoutAnnouncer : public QObject
{
    Q_OBJECT

public:
    static constexpr int MinimumGapMs = 1000;

    // The readouts and `parent` are the form whose pacer this is, and its controls.
    ReadoutAnnouncer(RepaintPacer& pacer, std::initializer_list<TControl*> readouts,
                     QObject* parent);
    ~ReadoutAnnouncer() override;

private:
    struct Readout {
        TControl* control;
        std::string announced;   // the caption of the last event, or the starting one
        QElapsedTimer sinceLast;  // invalid until the first event
        QTimer heldBack;          // one-shot: the rest of the second after the last event
    };

    void CheckAll();
    void Check(Readout& readout);
    void Announce(Readout& readout);

    std::vector<std::unique_ptr<Readout>> readouts_;
};
