/*
 * While an assistive technology is active, each Due() of the pacer passes every readout's caption
 * to that readout's own pacing. The step it returns says whether to announce now and how long to
 * wait, and Act carries out both. When a wait ends, the timer asks the same pacing again, with the
 * caption of that moment.
 */
#include "readout_announcer.h"

#include <QAccessible>

#include "repaint_pacer.h"
#include "tcontrol.h"

ReadoutAnnouncer::Readout::Readout(TControl* control) : control(control), pacing(control->CaptionText()) {}

ReadoutAnnouncer::ReadoutAnnouncer(RepaintPacer& pacer, std::initializer_list<TControl*> readouts,
                                   QObject* parent)
    : QObject(parent)
{
    for (TControl* control : readouts) {
        auto readout = std::make_unique<Readout>(control);
        readout->heldBack.setSingleShot(true);
        readout->heldBack.setTimerType(Qt::PreciseTimer);
        // The captured pointer stays valid as readouts_ grows, because the vector moves only the
        // unique_ptrs; the timer is part of the Readout, so it cannot fire after it.
        connect(&readout->heldBack, &QTimer::timeout, this, [this, r = readout.get()] {
            Act(*r, r->pacing.Woken(r->control->CaptionText(), form::ReadoutPacing::Clock::now(),
                                    QAccessible::isActive()));
        });
        readouts_.push_back(std::move(readout));
    }
    connect(&pacer, &RepaintPacer::Due, this, &ReadoutAnnouncer::CheckAll);
}

ReadoutAnnouncer::~ReadoutAnnouncer() = default;

void ReadoutAnnouncer::CheckAll()
{
    // The one test on every paced repaint while no assistive technology listens.
    if (!QAccessible::isActive())
        return;
    const auto now = form::ReadoutPacing::Clock::now();
    for (const auto& readout : readouts_)
        Act(*readout, readout->pacing.Check(readout->control->CaptionText(), now, true));
}

void ReadoutAnnouncer::Act(Readout& readout, form::ReadoutPacing::Step step)
{
    // Starting a running timer restarts it, so a readout has at most one wait pending; a zero wait
    // leaves it as it is.
    if (step.wait.count() > 0)
        readout.heldBack.start(static_cast<int>(step.wait.count()));
    if (!step.announce)
        return;
    // The event carries no text: the assistive technology reads the name
    // when it handles the event.
    QAccessibleEvent event(readout.control, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}
