// Tells assistive technologies of new readings at a human pace, by the rule
// of form/readout_pacing.h: each readout's name-change event at most once a
// second, a reading held back sent when its second is up, so the last one
// always goes out. The checks run on the paced repaint, never in the move
// handler. Nothing is sent while no assistive technology is active. The
// event carries no text: a listener reads the name when it handles the
// event, and what it was given then counts as announced.
#pragma once

#include <QObject>
#include <QTimer>

#include <initializer_list>
#include <memory>
#include <vector>

#include "readout_pacing.h"

class RepaintPacer;
class TControl;

class ReadoutAnnouncer : public QObject
{
    Q_OBJECT

public:
    static constexpr int MinimumGapMs = static_cast<int>(form::ReadoutPacing::MinimumGap.count());

    // The readouts and `parent` are the form whose pacer this is, and its controls.
    ReadoutAnnouncer(RepaintPacer& pacer, std::initializer_list<TControl*> readouts,
                     QObject* parent);
    ~ReadoutAnnouncer() override;

private:
    struct Readout {
        explicit Readout(TControl* control);
        TControl* control;
        form::ReadoutPacing pacing;
        QTimer heldBack;  // one-shot: the rest of the second after the last event
    };

    void CheckAll();
    void Act(Readout& readout, form::ReadoutPacing::Step step);

    std::vector<std::unique_ptr<Readout>> readouts_;
};
