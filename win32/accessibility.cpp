/*
 * Answers accessibility clients for a form and tells them when its readouts change. The first
 * WM_GETOBJECT for the client area creates one AccessibleClient, which later requests share. Its
 * methods resolve a child id through TargetOf, then pass the call to the system's standard object,
 * pass it to the control's own window object, or answer from the control itself. Paints and timers
 * feed captions to each readout's pacing, and Act carries out the step it returns. Disconnect must
 * run while the form still exists, since the object only borrows it.
 */
#include "accessibility.h"

#include <oleacc.h>

#include <algorithm>
#include <atomic>

#include "form_trace.h"
#include "forms.h"

namespace {

// IAccessible's interface id, defined here: mingw-w64's liboleacc.a exports a
// code thunk under the name IID_IAccessible, and a link that finds it before
// libuuid.a would pass the thunk's bytes as the id (LresultFromObject then
// fails with E_NOINTERFACE).
constexpr GUID AccessibleIid = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr GUID DispatchIid = {0x00020400, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID UnknownIid = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The first of the readouts' timer ids, one per readout after it.
constexpr UINT_PTR HeldBackTimerBase = 0x4D52'0000;  // "MR"

std::wstring Widen(const std::string& text)
{
    // One wide unit per byte is room enough, since a multi-byte character needs no more units than
    // it has bytes. The string is then cut to what was written: two double-byte characters take 4
    // units at first and keep 2. Empty text makes the conversion return 0 and gives an empty
    // string.
    std::wstring wide(text.size(), L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                           static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(std::max(length, 0)));
    return wide;
}

HRESULT ReturnText(const std::wstring& text, BSTR* out)
{
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    // The caller owns the BSTR and frees it. Empty text still allocates one, so null here means
    // that memory ran out.
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// The form's client area as an IAccessible: the standard client object for
// the area itself, the controls as children. Lives as long as a client
// holds it; after WM_DESTROY every call fails with RPC_E_DISCONNECTED.
class AccessibleClient final : public IAccessible
{
public:
    // Takes over the caller's reference to `standard`, which Disconnect releases; the form and the
    // accessibility object are only borrowed.
    AccessibleClient(TForm& form, TFormAccessibility& accessibility, IAccessible* standard)
        : form_(&form), accessibility_(&accessibility), standard_(standard)
    {
    }

    // Reached from the form's side and again from the last Release. Everything is nulled or
    // emptied on the first pass, so the second releases nothing twice.
    void Disconnect()
    {
        form_ = nullptr;
        accessibility_ = nullptr;
        if (standard_ != nullptr)
            standard_->Release();
        standard_ = nullptr;
        for (auto& [window, object] : staticObjects_)
            object->Release();
        staticObjects_.clear();
    }

    // --- IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        // One base class serves all three ids, so a client gets the same pointer whichever it asks
        // for, as COM's identity rule requires of IUnknown.
        if (IsEqualIID(iid, UnknownIid) || IsEqualIID(iid, DispatchIid) || IsEqualIID(iid, AccessibleIid)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // Kept in a local because the member is gone once the object has deleted itself.
        const ULONG left = --references_;
        if (left == 0) {
            Disconnect();
            delete this;
        }
        return left;
    }

    // --- IDispatch: clients call IAccessible's methods directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (count == nullptr)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info != nullptr)
            *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // --- IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override
    {
        // standard_ is cleared together with form_, so this one test covers the use of both.
        // Methods that take a child id get the same test from TargetOf.
        if (form_ == nullptr)
            return RPC_E_DISCONNECTED;
        return standard_->get_accParent(parent);
    }

    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override
    {
        if (count == nullptr)
            return E_POINTER;
        if (form_ == nullptr)
            return RPC_E_DISCONNECTED;
        *count = static_cast<LONG>(form_->Controls().size());
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        // Errors come first: a failed Target also has a null control, which would otherwise read
        // as the client area.
        const Target target = TargetOf(child);
        if (target.error != S_OK)
            return target.error;
        if (target.control == nullptr)
            return E_INVALIDARG;
        if (IAccessible* own = ObjectOf(*target.control)) {
            // staticObjects_ keeps its own reference; the client gets another, to release when it
            // is done.
            own->AddRef();
            *object = own;
            return S_OK;
        }
        return S_FALSE;  // a simple element: the parent answers for it
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        if (name == nullptr)
            return E_POINTER;
        *name = nullptr;
        const Target target = TargetOf(child);
        if (target.error != S_OK)
            return target.error;
        if (target.control == nullptr)
            return standard_->get_accName(child, name);
        // A windowed control is named by its own object and does not pass through NameGiven; only
        // names answered from a caption below are recorded.
        if (IAccessible* own = ObjectOf(*target.control))
            return own->get_accName(Self(), name);
        // Tells the pacing which reading the client now knows. A control that was not passed to
        // Announce matches no readout and changes nothing.
        accessibility_->NameGiven(*target.control, target.control->Caption());
        return ReturnText(Widen(target.control->Caption()), name);
    }

    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        return Forward(child, value, &IAccessible::get_accValue);
    }

    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        if (description == nullptr)
            return E_POINTER;
        *description = nullptr;
        const Target target = TargetOf(child);
        if (target.error != S_OK)
            return target.error;
        if (target.control == nullptr)
            return standard_->get_accDescription(child, description);
        if (IAccessible* own = ObjectOf(*target.control))
            return own->get_accDescription(Self(), description);
        const std::wstring text = accessibility_->Description(*target.control);
        // S_FALSE with a null string tells the client that there is no description, as opposed to
        // a failure.
        if (text.empty())
            return S_FALSE;
        return ReturnText(text, description);
    }

    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        if (role == nullptr)
            return E_POINTER;
        // The variant is an output whose old contents mean nothing, so it is initialised rather
        // than cleared; on an error return it stays VT_EMPTY.
        VariantInit(role);
        const Target target = TargetOf(child);
        if (target.error != S_OK)
            return target.error;
        if (target.control == nullptr)
            return standard_->get_accRole(child, role);
        if (IAccessible* own = ObjectOf(*target.control))
            return own->get_accRole(Self(), role);
        role->vt = VT_I4;
        role->lVal = ROLE_SYSTEM_STATICTEXT;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        if (state == nullptr)
            return E_POINTER;
        VariantInit(state);
        const Target target = TargetOf(child);
        if (target.error != S_OK)
            return target.error;
        if (target.control == nullptr)
            return standard_->get_accState(child, state);
        if (IAccessible* own = ObjectOf(*target.control))
            return own->get_accState(Self(), state);
        state->vt = VT_I4;
        // A label has no window to ask, so its visibility follows the form's.
        state->lVal = STATE_SYSTEM_READONLY | (IsWindowVisible(form_->Handle()) ? 0 : STATE_SYSTEM_INVISIBLE);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override
    {
        return Forward(child, help, &IAccessible::get_accHelp);
    }

    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override
    {
        if (file == nullptr || topic == nullptr)
            return E_POINTER;
        *file = nullptr;
        *topic = 0;
        const Target target = TargetOf(child);
        if (target.error != S_OK)
            return target.error;
        if (target.control == nullptr)
            return standard_->get_accHelpTopic(file, child, topic);
        if (IAccessible* own = ObjectOf(*target.control))
            return own->get_accHelpTopic(file, Self(), topic);
        return DISP_E_MEMBERNOTFOUND;
    }

    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        return Forward(child, shortcut, &IAccessible::get_accKeyboardShortcut);
    }

    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override
    {
        // Focus and selection come without a child id, so TargetOf is not involved and the
        // connection is tested here.
        if (form_ == nullptr)
            return RPC_E_DISCONNECTED;
        return standard_->get_accFocus(focus);
    }

    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override
    {
        if (form_ == nullptr)
            return RPC_E_DISCONNECTED;
        return standard_->get_accSelection(selection);
    }

    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        return Forward(child, action, &IAccessible::get_accDefaultAction);
    }

    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override
    {
        const Target target = TargetOf(child);
        if (target.error != S_OK)
            return target.error;
        if (target.control == nullptr)
            return standard_->accSelect(flags, child);
        if (IAccessible* own = ObjectOf(*target.control))
            return own->accSelect(flags, Self());
        return DISP_E_MEMBERNOTFOUND;
    }

    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override
    {
        if (left == nullptr || top == nullptr || width == nullptr || height == nullptr)
            return E_POINTER;
        *left = *top = *width = *height = 0;
        const Target target = TargetOf(child);
        if (target.error != S_OK)
            return target.error;
        if (target.control == nullptr)
            return standard_->accLocation(left, top, width, height, child);
        if (IAccessible* own = ObjectOf(*target.control))
            return own->accLocation(left, top, width, height, Self());
        // The label's rectangle in the form's client area, on the screen.
        RECT bounds = target.control->BoundsRect();
        // The rectangle is converted as two points, its top left and bottom right corners. With
        // the client area's origin at (300, 200) on the screen, {10, 20, 110, 40} becomes {310,
        // 220, 410, 240}: left 310, top 220, width 100, height 20.
        MapWindowPoints(form_->Handle(), nullptr, reinterpret_cast<POINT*>(&bounds), 2);
        *left = bounds.left;
        *top = bounds.top;
        *width = bounds.right - bounds.left;
        *height = bounds.bottom - bounds.top;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override
    {
        if (end == nullptr)
            return E_POINTER;
        VariantInit(end);
        const Target target = TargetOf(start);
        if (target.error != S_OK)
            return target.error;
        const LONG count = static_cast<LONG>(form_->Controls().size());
        LONG to = 0;
        // From the client area, only the first and last child are worked out here. Other
        // directions lead to the form's neighbours, which the standard object knows.
        if (target.control == nullptr) {
            if (direction == NAVDIR_FIRSTCHILD)
                to = 1;
            else if (direction == NAVDIR_LASTCHILD)
                to = count;
            else
                return standard_->accNavigate(direction, start, end);
        } else if (direction == NAVDIR_NEXT) {
            to = target.childId + 1;
        } else if (direction == NAVDIR_PREVIOUS) {
            to = target.childId - 1;
        } else if (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD) {
            return E_INVALIDARG;  // a simple element has no children
        }
        // Catches both ends and the empty form. With 5 controls, next from 5 gives 6 and previous
        // from 1 gives 0; with none, the first child would be 1 of 0. Directions such as up or
        // left from a child leave `to` at 0 and end here too, with `end` still VT_EMPTY.
        if (to < 1 || to > count)
            return S_FALSE;
        return ChildVariant(to, end);
    }

    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override
    {
        if (child == nullptr)
            return E_POINTER;
        VariantInit(child);
        if (form_ == nullptr)
            return RPC_E_DISCONNECTED;
        POINT point{x, y};
        // Clients pass screen pixels, while BoundsRect and the client rectangle are in client
        // coordinates.
        ScreenToClient(form_->Handle(), &point);
        RECT client{};
        GetClientRect(form_->Handle(), &client);
        if (!PtInRect(&client, point))
            return standard_->accHitTest(x, y, child);
        // Child windows lie above everything the form paints; of the labels,
        // the last in the order of creation lies on top.
        const auto& controls = form_->Controls();
        // Pass 0 tries the static texts, pass 1 the labels. With a static text at index 0 and
        // labels at 1 and 2, all under the point, index 0 wins; without the static text there,
        // label 2 wins over label 1.
        for (int pass = 0; pass < 2; ++pass) {
            // The test comes before the decrement, so the unsigned index runs from size - 1 down
            // to 0 and an empty list is skipped.
            for (std::size_t i = controls.size(); i-- > 0;) {
                const bool windowed = dynamic_cast<const TStaticText*>(controls[i].get()) != nullptr;
                const RECT bounds = controls[i]->BoundsRect();
                if (windowed == (pass == 0) && PtInRect(&bounds, point))
                    return ChildVariant(static_cast<LONG>(i) + 1, child);
            }
        }
        // Inside the client area but on no control: the area itself is hit.
        child->vt = VT_I4;
        child->lVal = CHILDID_SELF;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        const Target target = TargetOf(child);
        if (target.error != S_OK)
            return target.error;
        if (target.control == nullptr)
            return standard_->accDoDefaultAction(child);
        if (IAccessible* own = ObjectOf(*target.control))
            return own->accDoDefaultAction(Self());
        return DISP_E_MEMBERNOTFOUND;
    }

    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // Private, so that code outside the class cannot delete the object; its life ends in Release.
    ~AccessibleClient() = default;

    // What a child id names: the client area itself (no control), or a
    // control; or the error to return.
    struct Target {
        HRESULT error = S_OK;
        const TControl* control = nullptr;
        LONG childId = CHILDID_SELF;
    };

    // Every method that takes a child id starts from this. The control pointer is borrowed from
    // the form and meant for the current call only.
    Target TargetOf(const VARIANT& child) const
    {
        if (form_ == nullptr)
            return {RPC_E_DISCONNECTED};
        // Child ids are accepted as VT_I4 only; a VT_EMPTY or VT_DISPATCH variant is an invalid
        // argument.
        if (child.vt != VT_I4)
            return {E_INVALIDARG};
        if (child.lVal == CHILDID_SELF)
            return {};
        const auto& controls = form_->Controls();
        if (child.lVal < 1 || child.lVal > static_cast<LONG>(controls.size()))
            return {E_INVALIDARG};
        // Ids start at 1 because 0 is CHILDID_SELF, so id 3 names controls[2].
        return {S_OK, controls[static_cast<std::size_t>(child.lVal - 1)].get(), child.lVal};
    }

    // A control's own object knows itself as CHILDID_SELF. The form's id must not be passed on to
    // it: 2 would ask that object for a second child of its own.
    static VARIANT Self()
    {
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        return self;
    }

    // The standard client object of a control's own window; none for a
    // label, which has no window.
    IAccessible* ObjectOf(const TControl& control)
    {
        const auto* staticText = dynamic_cast<const TStaticText*>(&control);
        // A static text whose window does not exist yet is treated like a label, and callers then
        // answer for it as a simple element. The same happens below when the standard object
        // cannot be created.
        if (staticText == nullptr || staticText->Handle() == nullptr)
            return nullptr;
        const HWND window = staticText->Handle();
        // One object per window is created and then reused. The pointer returned is borrowed from
        // this list, so a caller that hands it to a client must add a reference first.
        for (const auto& [known, object] : staticObjects_)
            if (known == window)
                return object;
        void* object = nullptr;
        if (FAILED(CreateStdAccessibleObject(window, OBJID_CLIENT, AccessibleIid, &object)) || object == nullptr)
            return nullptr;
        // The reference that came with the new object now belongs to the list, until Disconnect
        // releases it.
        staticObjects_.emplace_back(window, static_cast<IAccessible*>(object));
        return static_cast<IAccessible*>(object);
    }

    // Child `id` as a client gets it: its own object where it has one, else its id.
    HRESULT ChildVariant(LONG id, VARIANT* out)
    {
        // Does not check `id`: callers must have a connected form and an id from 1 to the number
        // of controls. accNavigate tests the range, and accHitTest takes the id from its loop.
        const TControl& control = *form_->Controls()[static_cast<std::size_t>(id - 1)];
        if (IAccessible* own = ObjectOf(control)) {
            // The variant carries a reference of its own, which the client drops when it clears
            // the variant.
            own->AddRef();
            out->vt = VT_DISPATCH;
            out->pdispVal = own;
        } else {
            out->vt = VT_I4;
            out->lVal = id;
        }
        return S_OK;
    }

    // A text property: the standard object's for the client area, the
    // control's own object's for a windowed control, none for a label.
    HRESULT Forward(const VARIANT& child, BSTR* out, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*))
    {
        // `get` points to a virtual method, so the call through it runs the override of whichever
        // object it is applied to. The output is nulled before anything can fail, so no caller
        // sees a stale string.
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        const Target target = TargetOf(child);
        if (target.error != S_OK)
            return target.error;
        if (target.control == nullptr)
            return (standard_->*get)(child, out);
        if (IAccessible* own = ObjectOf(*target.control))
            return (own->*get)(Self(), out);
        return DISP_E_MEMBERNOTFOUND;
    }

    // Starts at 1 for the reference that TFormAccessibility holds in client_ and gives up in its
    // own Disconnect.
    std::atomic<ULONG> references_{1};
    // Null means disconnected; the methods that need the form or the standard object test this
    // first.
    TForm* form_;
    TFormAccessibility* accessibility_;
    IAccessible* standard_;
    std::vector<std::pair<HWND, IAccessible*>> staticObjects_;
};

// --- TFormAccessibility ----------------------------------------------------------------

TFormAccessibility::Readout::Readout(const TControl& control, std::size_t childId)
    : control(&control), childId(static_cast<LONG>(childId)), pacing(control.Caption())
{
}

TFormAccessibility::TFormAccessibility(TForm& form) : form_(form) {}

TFormAccessibility::~TFormAccessibility()
{
    // The COM objects are released before COM itself is closed on this thread.
    Disconnect();
    if (comInitialized_)
        CoUninitialize();
}

void TFormAccessibility::Describe(const TControl& readout, std::initializer_list<const TControl*> labels)
{
    // Only pointers are kept, so the controls must outlive this object. Their captions are read at
    // each request, not now.
    described_.push_back({&readout, std::vector<const TControl*>(labels)});
}

std::wstring TFormAccessibility::Description(const TControl& control) const
{
    std::wstring text;
    // Goes through all entries, so several Describe calls for one control add up in the order they
    // were made. Captions "Width" and "px" give "Width px".
    for (const Described& described : described_) {
        if (described.readout != &control)
            continue;
        for (const TControl* label : described.labels) {
            if (!text.empty())
                text += L' ';
            text += Widen(label->Caption());
        }
    }
    return text;
}

void TFormAccessibility::Announce(std::initializer_list<const TControl*> readouts)
{
    const auto& controls = form_.Controls();
    for (const TControl* readout : readouts) {
        // The child id is the position among the form's controls plus 1, so the control at index 4
        // gets 5. It is worked out once: the readout must already be among the controls, and their
        // order must stay the same afterwards, or events would name another child.
        const auto found = std::find_if(controls.begin(), controls.end(),
                                        [&](const auto& control) { return control.get() == readout; });
        readouts_.emplace_back(*readout, static_cast<std::size_t>(found - controls.begin()) + 1);
    }
}

void TFormAccessibility::NameGiven(const TControl& control, std::string_view caption)
{
    for (Readout& readout : readouts_)
        if (readout.control == &control)
            readout.pacing.Read(caption);
}

std::optional<LRESULT> TFormAccessibility::OnGetObject(WPARAM flags, LPARAM objectId)
{
    // Compares the low 32 bits only. OBJID_CLIENT is 0xFFFFFFFC, and in a 64-bit LPARAM it may
    // arrive with or without its sign extended; the casts make both forms equal.
    if (static_cast<DWORD>(objectId) != static_cast<DWORD>(OBJID_CLIENT) || form_.Handle() == nullptr)
        return std::nullopt;
    if (client_ == nullptr) {
        // COM for the marshalling, on the window's thread, from the first request on.
        if (!comInitialized_)
            comInitialized_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        void* standard = nullptr;
        if (FAILED(CreateStdAccessibleObject(form_.Handle(), OBJID_CLIENT, AccessibleIid, &standard)) ||
            standard == nullptr)
            return std::nullopt;
        client_ = new AccessibleClient(form_, *this, static_cast<IAccessible*>(standard));
        form_trace::AccessibleObjectAsked(form_);
    }
    // The result is an opaque value for the window procedure to return; it holds its own claim on
    // the object, apart from client_. A failure shows as a negative HRESULT in the low 32 bits.
    // client_ is kept even then, so Asked() stays true and the next request tries again with the
    // same object.
    const LRESULT result = LresultFromObject(AccessibleIid, flags, client_);
    if (FAILED(static_cast<HRESULT>(result)))
        return std::nullopt;
    return result;
}

void TFormAccessibility::CheckReadouts()
{
    // The one test on every paint while no client has asked.
    if (client_ == nullptr)
        return;
    const auto now = form::ReadoutPacing::Clock::now();
    // The index goes along because it picks the readout's timer id. The last argument is true
    // since client_ was tested above.
    for (std::size_t i = 0; i < readouts_.size(); ++i)
        Act(readouts_[i], i, readouts_[i].pacing.Check(readouts_[i].control->Caption(), now, true));
}

bool TFormAccessibility::OnTimer(UINT_PTR id)
{
    // With 3 readouts the ids from the base to base + 2 are taken; other timers are left to the
    // caller, as are all when there are no readouts.
    if (id < HeldBackTimerBase || id >= HeldBackTimerBase + readouts_.size())
        return false;
    const std::size_t index = id - HeldBackTimerBase;
    // Windows timers repeat until killed. This must come before Act, which may set the same id
    // again for a further wait.
    KillTimer(form_.Handle(), id);
    Readout& readout = readouts_[index];
    // Disconnect kills no timers, so whether a client has asked is looked up now, not assumed from
    // when the timer was set.
    Act(readout, index, readout.pacing.Woken(readout.control->Caption(), form::ReadoutPacing::Clock::now(), Asked()));
    return true;
}

void TFormAccessibility::Act(Readout& readout, std::size_t index, form::ReadoutPacing::Step step)
{
    // Index 2 uses the base id + 2. Setting an id that is already running replaces that timer, so
    // a readout has one wait at a time. SetTimer counts in milliseconds.
    if (step.wait.count() > 0)
        SetTimer(form_.Handle(), HeldBackTimerBase + index, static_cast<UINT>(step.wait.count()), nullptr);
    if (!step.announce)
        return;
    // The event carries no text: the client reads the name when it handles it.
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, form_.Handle(), OBJID_CLIENT, readout.childId);
    form_trace::Announced(*readout.control);
}

void TFormAccessibility::Disconnect()
{
    if (client_ == nullptr)
        return;
    // Cuts the clients' proxies off, then drops the reference held here.
    CoDisconnectObject(client_, 0);
    // Must precede Release, which may delete the object. If a client still holds it, the object
    // lives on without the form and answers with errors.
    client_->Disconnect();
    client_->Release();
    // Makes a second call do nothing, such as the destructor's after WM_DESTROY, and stops the
    // checks on paint.
    client_ = nullptr;
}
