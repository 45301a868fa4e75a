// What screen readers see of a form, through Microsoft Active Accessibility
// (and UI Automation, which reads MSAA through its proxy). The form paints
// its labels, so the system's own object for the client area knows only the
// static text's window: the form answers WM_GETOBJECT for its client area
// through this object, which hands out an AccessibleClient
// (accessible_client.h) over the form's controls, child ids 1, 2, ... in their
// order of creation; a readout is described (accDescription) by the captions
// that label it, its heading and its unit, as the Linux window's relations
// label it. It serves the form through a ServedForm (served_form.h) and
// knows nothing else of the forms. Names are read when a client asks, so the
// tree is always current and costs nothing until one asks.
//
// The readouts announce new readings (EVENT_OBJECT_NAMECHANGE through
// NotifyWinEvent) at the pace of form/readout_pacing.h: at most once a
// second each, the last one always; checked after each paint and on the
// held-back timer, never in the move handler; nothing at all until a client
// has asked for the object. The event carries no text: a client reads the
// name when it handles the event, maybe a later reading, so the name a
// client is given counts as announced, and the last reading shown always
// reaches it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accessible_client.h"
#include "readout_pacing.h"

class ServedForm;

class TFormAccessibility : private AccessibleClient::Owner
{
public:
    // Serves `form`, which outlives it; asks nothing of it until a client asks.
    explicit TFormAccessibility(const ServedForm& form);
    ~TFormAccessibility();
    TFormAccessibility(const TFormAccessibility&) = delete;
    TFormAccessibility& operator=(const TFormAccessibility&) = delete;

    // Controls go by their index in the form. The readout at `readout` is
    // described by those at `labels`, in reading order (its heading, its unit).
    void Describe(std::size_t readout, std::initializer_list<std::size_t> labels);
    // The captions of the labels that describe the control at `index`,
    // joined by spaces; empty for a control that nothing describes.
    std::wstring Description(std::size_t index) const override;
    // The controls that announce their new captions.
    void Announce(std::initializer_list<std::size_t> readouts);
    // A client has just been given `caption` as the name of the control at
    // `index`: for a readout, the reading it knows (form::ReadoutPacing::Read).
    void NameGiven(std::size_t index, std::string_view caption) override;

    // WM_GETOBJECT: the answer for the client area; nothing for other
    // objects, which the system answers.
    std::optional<LRESULT> OnGetObject(WPARAM flags, LPARAM objectId);
    // After each paint: a readout whose caption changed may announce it.
    void CheckReadouts();
    // WM_TIMER: true when `id` was a readout's held-back timer.
    bool OnTimer(UINT_PTR id);
    // WM_DESTROY: clients that still hold the object get errors from now on.
    void Disconnect();

    // A client has asked for the object since the window was created.
    bool Asked() const { return client_ != nullptr; }

private:
    struct Described {
        std::size_t readout;
        std::vector<std::size_t> labels;
    };
    struct Readout {
        Readout(std::size_t index, std::string_view shown);
        std::size_t index;
        LONG childId;
        form::ReadoutPacing pacing;
    };

    void Act(Readout& readout, std::size_t index, form::ReadoutPacing::Step step);

    const ServedForm& form_;
    std::vector<Described> described_;
    std::vector<Readout> readouts_;
    AccessibleClient* client_ = nullptr;  // one reference held here, once asked for
    bool comInitialized_ = false;
};
