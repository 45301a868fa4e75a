#include "readout_announcer.h"

#include <QAccessible>

#include "repaint_pacer.h"
#include "tcontrol.h"

ReadoutAnnouncer::ReadoutAnnouncer(RepaintPacer& pacer, std::initializer_list<TControl*> readouts,
                                   QObject* parent)
    : QObject(parent)
{
    for (TControl* control : readouts) {
        auto readout = std::make_unique<Readout>();
        readout->control = control;
        readout->announced = std::string(control->CaptionText());
        readout->heldBack.setSingleShot(true);
        readout->heldBack.setTimerType(Qt::PreciseTimer);
        connect(&readout->heldBack, &QTimer::timeout, this,
                [this, r = readout.get()] { Check(*r); });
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
    for (const auto& readout : readouts_)
        Check(*readout);
}

void ReadoutAnnouncer::Check(Readout& readout)
{
    if (!QAccessible::isActive() || readout.control->CaptionText() == readout.announced)
        return;
    const qint64 since = readout.sinceLast.isValid() ? readout.sinceLast.elapsed() : MinimumGapMs;
    if (since >= MinimumGapMs)
        Announce(readout);
    else if (!readout.heldBack.isActive())
        readout.heldBack.start(static_cast<int>(MinimumGapMs - since));
}

void ReadoutAnnouncer::Announce(Readout& readout)
{
    readout.announced = readout.control->CaptionText();
    readout.sinceLast.start();
    // The event carries no text: the assistive technology reads the name
    // when it handles the event.
    QAccessibleEvent event(readout.control, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}
