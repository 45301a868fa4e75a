#include "readout_announcer.h"

#include <QAccessible>
#include <QByteArray>

#include <string_view>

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
        connect(&readout->heldBack, &QTimer::timeout, this, [this, r = readout.get()] {
            Act(*r, r->pacing.Woken(r->control->CaptionText(), form::ReadoutPacing::Clock::now(),
                                    QAccessible::isActive()));
        });
        // What a listener was given is what it knows: a later reading that
        // differs from it goes out, even one announced before.
        connect(control, &TControl::AccessibleNameRead, this, [r = readout.get()](const QString& name) {
            const QByteArray text = name.toLatin1();
            r->pacing.Read(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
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
