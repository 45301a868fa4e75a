/*
 * Answers screen readers for a form's client area and paces the name-change events of its
 * readouts. The first WM_GETOBJECT for that area creates the client object; until then
 * CheckReadouts returns at once. Afterwards each paint, and each timer for a held-back reading,
 * puts the current caption to the readout's pacing, and Act carries out the step it returns.
 * Disconnect ends this and can be called repeatedly.
 */
#include "tform_accessibility.h"

#include "form_trace.h"
#include "served_form.h"
#include "wide_text.h"

namespace {

// The first of the readouts' timer ids, one per readout after it.
constexpr UINT_PTR HeldBackTimerBase = 0x4D52'0000;  // "MR"

}  // namespace

// Child ids start at 1 because 0 stands for the object itself in MSAA. The caption at this moment
// is where the pacing starts.
TFormAccessibility::Readout::Readout(std::size_t index, std::string_view shown)
    : index(index), childId(static_cast<LONG>(index) + 1), pacing(shown)
{
}

TFormAccessibility::TFormAccessibility(const ServedForm& form) : form_(form) {}

TFormAccessibility::~TFormAccessibility()
{
    // The client object has to be released before COM is shut down, and CoUninitialize may only
    // balance a successful initialization.
    Disconnect();
    if (comInitialized_)
        CoUninitialize();
}

void TFormAccessibility::Describe(std::size_t readout, std::initializer_list<std::size_t> labels)
{
    described_.push_back({readout, std::vector<std::size_t>(labels)});
}

std::wstring TFormAccessibility::Description(std::size_t index) const
{
    std::wstring text;
    for (const Described& described : described_) {
        if (described.readout != index)
            continue;
        for (const std::size_t label : described.labels) {
            if (!text.empty())
                text += L' ';
            text += WideString(form_.ControlCaption(label));
        }
    }
    return text;
}

void TFormAccessibility::Announce(std::initializer_list<std::size_t> readouts)
{
    // Reads the captions right away, so the form's controls must already exist.
    for (const std::size_t readout : readouts)
        readouts_.emplace_back(readout, form_.ControlCaption(readout));
}

void TFormAccessibility::NameGiven(std::size_t index, std::string_view caption)
{
    for (Readout& readout : readouts_)
        if (readout.index == index)
            readout.pacing.Read(caption);
}

std::optional<LRESULT> TFormAccessibility::OnGetObject(WPARAM flags, LPARAM objectId)
{
    // Object ids are 32-bit and negative, and may arrive in a 64-bit LPARAM with or without sign
    // extension, so only the low 32 bits are compared.
    if (static_cast<DWORD>(objectId) != static_cast<DWORD>(OBJID_CLIENT) || form_.Window() == nullptr)
        return std::nullopt;
    if (client_ == nullptr) {
        // COM for the marshalling, on the window's thread, from the first request on.
        if (!comInitialized_)
            comInitialized_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        void* standard = nullptr;
        if (FAILED(CreateStdAccessibleObject(form_.Window(), OBJID_CLIENT, AccessibleIid, &standard)) ||
            standard == nullptr)
            return std::nullopt;
        client_ = new AccessibleClient(form_, *this, static_cast<IAccessible*>(standard));
        form_trace::AccessibleObjectAsked();
    }
    const LRESULT result = LresultFromObject(AccessibleIid, flags, client_);
    // LresultFromObject reports an error as a negative value; the request then falls to the
    // system's default answer.
    if (FAILED(static_cast<HRESULT>(result)))
        return std::nullopt;
    return result;
}

void TFormAccessibility::CheckReadouts()
{
    // The one test on every paint while no client has asked.
    if (client_ == nullptr)
        return;
    // One time for the whole pass, so all readouts are judged at the same instant.
    const auto now = form::ReadoutPacing::Clock::now();
    for (std::size_t i = 0; i < readouts_.size(); ++i)
        Act(readouts_[i], i, readouts_[i].pacing.Check(form_.ControlCaption(readouts_[i].index), now, true));
}

bool TFormAccessibility::OnTimer(UINT_PTR id)
{
    // Timer ids run from the base, one per readout: with two readouts, base and base + 1 are taken
    // and any other id is left to the caller.
    if (id < HeldBackTimerBase || id >= HeldBackTimerBase + readouts_.size())
        return false;
    const std::size_t index = id - HeldBackTimerBase;
    // SetTimer repeats until killed, and a held-back reading needs a single wake-up.
    KillTimer(form_.Window(), id);
    Readout& readout = readouts_[index];
    Act(readout, index,
        readout.pacing.Woken(form_.ControlCaption(readout.index), form::ReadoutPacing::Clock::now(), Asked()));
    return true;
}

void TFormAccessibility::Act(Readout& readout, std::size_t index, form::ReadoutPacing::Step step)
{
    // Setting a timer whose id is still running replaces it, so a readout has at most one pending.
    if (step.wait.count() > 0)
        SetTimer(form_.Window(), HeldBackTimerBase + index, static_cast<UINT>(step.wait.count()), nullptr);
    if (!step.announce)
        return;
    // The event carries no text: the client reads the name when it handles it.
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, form_.Window(), OBJID_CLIENT, readout.childId);
    form_trace::Announced(form_.ControlName(readout.index), form_.ControlCaption(readout.index));
}

void TFormAccessibility::Disconnect()
{
    // Both WM_DESTROY and the destructor come here; the second call finds null and does nothing.
    if (client_ == nullptr)
        return;
    // Cuts the clients' proxies off, then drops the reference held here.
    CoDisconnectObject(client_, 0);
    client_->Disconnect();
    client_->Release();
    client_ = nullptr;
}
