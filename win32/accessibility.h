// What screen readers see of a form, through Microsoft Active Accessibility
// (and UI Automation, which reads MSAA through its proxy). The form paints
// its labels, so the system's own object for the client area knows only the
// static text's window: the form answers WM_GETOBJECT for its client area with
// an IAccessible of its own, which is the system's standard client object
// (CreateStdAccessibleObject) plus the form's controls as its children, in
// their order of creation (child ids 1, 2, ...):
//   - a label is a simple element: role ROLE_SYSTEM_STATICTEXT, named by the
//     caption it shows, read-only, at its rectangle on the screen; a readout
//     is described (accDescription) by the captions that label it, its
//     heading and its unit, as the Linux window's relations label it;
//   - the static text keeps its own window's standard client object (role
//     static text, named by its caption), handed out as the child's object.
// Names are read when a client asks, so the tree is always current and costs
// nothing until one asks.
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

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "readout_pacing.h"

class TControl;
class TForm;
class AccessibleClient;

class TFormAccessibility
{
public:
    explicit TFormAccessibility(TForm& form);
    ~TFormAccessibility();
    TFormAccessibility(const TFormAccessibility&) = delete;
    TFormAccessibility& operator=(const TFormAccessibility&) = delete;

    // `readout` is described by `labels`, in reading order (its heading, its unit).
    void Describe(const TControl& readout, std::initializer_list<const TControl*> labels);
    // The captions of the labels that describe `control`, joined by spaces;
    // empty for a control that nothing describes.
    std::wstring Description(const TControl& control) const;
    // The controls that announce their new captions.
    void Announce(std::initializer_list<const TControl*> readouts);
    // A client has just been given `caption` as `control`'s name: for a
    // readout, the reading it knows (form::ReadoutPacing::Read).
    void NameGiven(const TControl& control, std::string_view caption);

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
        const TControl* readout;
        std::vector<const TControl*> labels;
    };
    struct Readout {
        Readout(const TControl& control, std::size_t childId);
        const TControl* control;
        LONG childId;
        form::ReadoutPacing pacing;
    };

    void Act(Readout& readout, std::size_t index, form::ReadoutPacing::Step step);

    TForm& form_;
    std::vector<Described> described_;
    std::vector<Readout> readouts_;
    AccessibleClient* client_ = nullptr;  // one reference held here, once asked for
    bool comInitialized_ = false;
};
