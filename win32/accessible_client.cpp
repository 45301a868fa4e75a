/*
 * Answers a screen reader's calls about the form's client area and its controls. A call about a
 * child first has its id checked by TargetOf, then takes one of three routes: the client area goes
 * to the system's standard object, a control with a window goes to that window's own standard
 * object from ObjectOf, and a painted label is answered here from the form's data. Clients may
 * keep references after the form is gone, so Disconnect clears the pointers, and calls that need
 * the form then return RPC_E_DISCONNECTED.
 */
#include "accessible_client.h"

#include "served_form.h"
#include "wide_text.h"

namespace {

constexpr GUID DispatchIid = {0x00020400, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID UnknownIid = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The client owns the returned string. An empty text still gives a non-null BSTR, so null means
// only that the allocation failed.
HRESULT ReturnText(const std::wstring& text, BSTR* out)
{
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// Takes over the caller's reference to `standard` without an AddRef; Disconnect releases it. The
// form and the owner are plain pointers, so Disconnect has to run before either goes away.
AccessibleClient::AccessibleClient(const ServedForm& form, Owner& owner, IAccessible* standard)
    : form_(&form), owner_(&owner), standard_(standard)
{
}

// Can run twice, once when the form goes away and again from the last Release, so it nulls or
// empties whatever it has released.
void AccessibleClient::Disconnect()
{
    form_ = nullptr;
    owner_ = nullptr;
    if (standard_ != nullptr)
        standard_->Release();
    standard_ = nullptr;
    for (auto& [window, object] : staticObjects_)
        object->Release();
    staticObjects_.clear();
}

// --- IUnknown

HRESULT STDMETHODCALLTYPE AccessibleClient::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves all three
    // ids.
    if (IsEqualIID(iid, UnknownIid) || IsEqualIID(iid, DispatchIid) || IsEqualIID(iid, AccessibleIid)) {
        *object = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE AccessibleClient::AddRef()
{
    return ++references_;
}

ULONG STDMETHODCALLTYPE AccessibleClient::Release()
{
    // The count is kept in a local because the object may be gone by the time it is returned.
    const ULONG left = --references_;
    if (left == 0) {
        Disconnect();
        delete this;
    }
    return left;
}

// --- IDispatch

HRESULT STDMETHODCALLTYPE AccessibleClient::GetTypeInfoCount(UINT* count)
{
    // A count of 0 tells clients there is no type information, in line with GetTypeInfo and
    // Invoke: they have to call the IAccessible methods directly.
    if (count == nullptr)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AccessibleClient::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info != nullptr)
        *info = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE AccessibleClient::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE AccessibleClient::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                                   UINT*)
{
    return E_NOTIMPL;
}

// --- IAccessible

HRESULT STDMETHODCALLTYPE AccessibleClient::get_accParent(IDispatch** parent)
{
    // form_ and standard_ are cleared together, so this test also guards the call through
    // standard_.
    if (form_ == nullptr)
        return RPC_E_DISCONNECTED;
    return standard_->get_accParent(parent);
}

// Labels and windowed controls count alike, so valid child ids run from 1 to this count.
HRESULT STDMETHODCALLTYPE AccessibleClient::get_accChildCount(LONG* count)
{
    if (count == nullptr)
        return E_POINTER;
    if (form_ == nullptr)
        return RPC_E_DISCONNECTED;
    *count = static_cast<LONG>(form_->ControlCount());
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AccessibleClient::get_accChild(VARIANT child, IDispatch** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    const Target target = TargetOf(child);
    if (target.error != S_OK)
        return target.error;
    // The client area is not a child of its own.
    if (target.IsSelf())
        return E_INVALIDARG;
    if (IAccessible* own = ObjectOf(target.Index())) {
        // The client gets a reference of its own to release; the one in staticObjects_ stays.
        own->AddRef();
        *object = own;
        return S_OK;
    }
    return S_FALSE;  // a simple element: the parent answers for it
}

HRESULT STDMETHODCALLTYPE AccessibleClient::get_accName(VARIANT child, BSTR* name)
{
    if (name == nullptr)
        return E_POINTER;
    *name = nullptr;
    const Target target = TargetOf(child);
    if (target.error != S_OK)
        return target.error;
    if (target.IsSelf())
        return standard_->get_accName(child, name);
    // The control's object is asked about itself. The form's child id would mean one of the
    // control's own children there.
    if (IAccessible* own = ObjectOf(target.Index()))
        return own->get_accName(Self(), name);
    const std::string& caption = form_->ControlCaption(target.Index());
    // Tells the owner which reading the client now knows. Only painted labels come through here; a
    // windowed control's name is answered above.
    owner_->NameGiven(target.Index(), caption);
    return ReturnText(WideString(caption), name);
}

HRESULT STDMETHODCALLTYPE AccessibleClient::get_accValue(VARIANT child, BSTR* value)
{
    return Forward(child, value, &IAccessible::get_accValue);
}

HRESULT STDMETHODCALLTYPE AccessibleClient::get_accDescription(VARIANT child, BSTR* description)
{
    if (description == nullptr)
        return E_POINTER;
    *description = nullptr;
    const Target target = TargetOf(child);
    if (target.error != S_OK)
        return target.error;
    if (target.IsSelf())
        return standard_->get_accDescription(child, description);
    if (IAccessible* own = ObjectOf(target.Index()))
        return own->get_accDescription(Self(), description);
    const std::wstring text = owner_->Description(target.Index());
    // S_FALSE with a null string says that the label has no description, which is not an error.
    if (text.empty())
        return S_FALSE;
    return ReturnText(text, description);
}

HRESULT STDMETHODCALLTYPE AccessibleClient::get_accRole(VARIANT child, VARIANT* role)
{
    if (role == nullptr)
        return E_POINTER;
    // Set to empty first, so that a failing call leaves the client a valid VARIANT.
    VariantInit(role);
    const Target target = TargetOf(child);
    if (target.error != S_OK)
        return target.error;
    if (target.IsSelf())
        return standard_->get_accRole(child, role);
    if (IAccessible* own = ObjectOf(target.Index()))
        return own->get_accRole(Self(), role);
    role->vt = VT_I4;
    role->lVal = ROLE_SYSTEM_STATICTEXT;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AccessibleClient::get_accState(VARIANT child, VARIANT* state)
{
    if (state == nullptr)
        return E_POINTER;
    VariantInit(state);
    const Target target = TargetOf(child);
    if (target.error != S_OK)
        return target.error;
    if (target.IsSelf())
        return standard_->get_accState(child, state);
    if (IAccessible* own = ObjectOf(target.Index()))
        return own->get_accState(Self(), state);
    state->vt = VT_I4;
    // A painted label has no visibility of its own, so it counts as invisible exactly when the
    // form's window is.
    state->lVal = STATE_SYSTEM_READONLY | (IsWindowVisible(form_->Window()) ? 0 : STATE_SYSTEM_INVISIBLE);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AccessibleClient::get_accHelp(VARIANT child, BSTR* help)
{
    return Forward(child, help, &IAccessible::get_accHelp);
}

HRESULT STDMETHODCALLTYPE AccessibleClient::get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic)
{
    // Follows the same three routes as Forward, which cannot serve here because this property has
    // two outputs.
    if (file == nullptr || topic == nullptr)
        return E_POINTER;
    *file = nullptr;
    *topic = 0;
    const Target target = TargetOf(child);
    if (target.error != S_OK)
        return target.error;
    if (target.IsSelf())
        return standard_->get_accHelpTopic(file, child, topic);
    if (IAccessible* own = ObjectOf(target.Index()))
        return own->get_accHelpTopic(file, Self(), topic);
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT STDMETHODCALLTYPE AccessibleClient::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut)
{
    return Forward(child, shortcut, &IAccessible::get_accKeyboardShortcut);
}

HRESULT STDMETHODCALLTYPE AccessibleClient::get_accFocus(VARIANT* focus)
{
    if (form_ == nullptr)
        return RPC_E_DISCONNECTED;
    return standard_->get_accFocus(focus);
}

HRESULT STDMETHODCALLTYPE AccessibleClient::get_accSelection(VARIANT* selection)
{
    if (form_ == nullptr)
        return RPC_E_DISCONNECTED;
    return standard_->get_accSelection(selection);
}

HRESULT STDMETHODCALLTYPE AccessibleClient::get_accDefaultAction(VARIANT child, BSTR* action)
{
    return Forward(child, action, &IAccessible::get_accDefaultAction);
}

HRESULT STDMETHODCALLTYPE AccessibleClient::accSelect(LONG flags, VARIANT child)
{
    // There is no output to clear, so the id check comes first. A label cannot be selected or
    // focused and ends in DISP_E_MEMBERNOTFOUND.
    const Target target = TargetOf(child);
    if (target.error != S_OK)
        return target.error;
    if (target.IsSelf())
        return standard_->accSelect(flags, child);
    if (IAccessible* own = ObjectOf(target.Index()))
        return own->accSelect(flags, Self());
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT STDMETHODCALLTYPE AccessibleClient::accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                                        VARIANT child)
{
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr)
        return E_POINTER;
    *left = *top = *width = *height = 0;
    const Target target = TargetOf(child);
    if (target.error != S_OK)
        return target.error;
    if (target.IsSelf())
        return standard_->accLocation(left, top, width, height, child);
    if (IAccessible* own = ObjectOf(target.Index()))
        return own->accLocation(left, top, width, height, Self());
    // The label's rectangle in the form's client area, on the screen.
    RECT bounds = form_->ControlBounds(target.Index());
    // The two points are the rectangle's corners. With the client area's origin at (300, 200) on
    // the screen, a label from (10, 20) to (110, 40) is reported as left 310, top 220, width 100,
    // height 20.
    MapWindowPoints(form_->Window(), nullptr, reinterpret_cast<POINT*>(&bounds), 2);
    *left = bounds.left;
    *top = bounds.top;
    *width = bounds.right - bounds.left;
    *height = bounds.bottom - bounds.top;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AccessibleClient::accNavigate(LONG direction, VARIANT start, VARIANT* end)
{
    if (end == nullptr)
        return E_POINTER;
    VariantInit(end);
    const Target target = TargetOf(start);
    if (target.error != S_OK)
        return target.error;
    const LONG count = static_cast<LONG>(form_->ControlCount());
    LONG to = 0;
    // From the client area, only first and last child lead to the form's controls; its neighbours
    // are other windows' business, which the standard object knows.
    if (target.IsSelf()) {
        if (direction == NAVDIR_FIRSTCHILD)
            to = 1;
        else if (direction == NAVDIR_LASTCHILD)
            to = count;
        else
            return standard_->accNavigate(direction, start, end);
    } else if (direction == NAVDIR_NEXT) {
        // Next and previous follow the order of creation, not the position on the screen.
        to = target.childId + 1;
    } else if (direction == NAVDIR_PREVIOUS) {
        to = target.childId - 1;
    } else if (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD) {
        return E_INVALIDARG;  // a simple element has no children
    }
    // Catches both ends: with 5 controls, next from 5 gives 6 and previous from 1 gives 0. A form
    // without controls ends here too, as does a direction such as up or left from a child, which
    // leaves `to` at 0.
    if (to < 1 || to > count)
        return S_FALSE;
    return ChildVariant(to, end);
}

HRESULT STDMETHODCALLTYPE AccessibleClient::accHitTest(LONG x, LONG y, VARIANT* child)
{
    if (child == nullptr)
        return E_POINTER;
    VariantInit(child);
    if (form_ == nullptr)
        return RPC_E_DISCONNECTED;
    // The point comes in screen pixels, but the control bounds are in client coordinates.
    POINT point{x, y};
    ScreenToClient(form_->Window(), &point);
    RECT client{};
    GetClientRect(form_->Window(), &client);
    if (!PtInRect(&client, point))
        return standard_->accHitTest(x, y, child);
    // Child windows lie above everything the form paints; of the labels,
    // the last in the order of creation lies on top.
    const std::size_t count = form_->ControlCount();
    // Pass 0 looks only at controls with a window, pass 1 only at labels, so a windowed control
    // wins wherever the two overlap.
    for (int pass = 0; pass < 2; ++pass) {
        // Counts down without taking the unsigned index below zero: a count of 3 visits 2, 1, 0.
        for (std::size_t i = count; i-- > 0;) {
            const bool windowed = form_->ControlWindow(i) != nullptr;
            const RECT bounds = form_->ControlBounds(i);
            if (windowed == (pass == 0) && PtInRect(&bounds, point))
                return ChildVariant(static_cast<LONG>(i) + 1, child);
        }
    }
    // Inside the client area but on no control, the hit is the client area itself.
    child->vt = VT_I4;
    child->lVal = CHILDID_SELF;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AccessibleClient::accDoDefaultAction(VARIANT child)
{
    const Target target = TargetOf(child);
    if (target.error != S_OK)
        return target.error;
    if (target.IsSelf())
        return standard_->accDoDefaultAction(child);
    if (IAccessible* own = ObjectOf(target.Index()))
        return own->accDoDefaultAction(Self());
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT STDMETHODCALLTYPE AccessibleClient::put_accName(VARIANT, BSTR)
{
    // Names come from the captions the form shows, so a client cannot set them.
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE AccessibleClient::put_accValue(VARIANT, BSTR)
{
    return E_NOTIMPL;
}

// --- Helpers

AccessibleClient::Target AccessibleClient::TargetOf(const VARIANT& child) const
{
    // Has to come first, because the range check below reads the form.
    if (form_ == nullptr)
        return {RPC_E_DISCONNECTED};
    if (child.vt != VT_I4)
        return {E_INVALIDARG};
    // The default Target stands for the client area, with S_OK as its error.
    if (child.lVal == CHILDID_SELF)
        return {};
    if (child.lVal < 1 || child.lVal > static_cast<LONG>(form_->ControlCount()))
        return {E_INVALIDARG};
    return {S_OK, child.lVal};
}

// The child id with which an object is asked about itself rather than about one of its children.
VARIANT AccessibleClient::Self()
{
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

// The standard client object of a control's own window; none for a label,
// which has no window.
IAccessible* AccessibleClient::ObjectOf(std::size_t index)
{
    const HWND window = form_->ControlWindow(index);
    if (window == nullptr)
        return nullptr;
    // Each window's object is made once and then reused. The pointer returned is borrowed from
    // this list, so a caller that hands it to a client must add a reference.
    for (const auto& [known, object] : staticObjects_)
        if (known == window)
            return object;
    void* object = nullptr;
    // A failure is not remembered, so the next call tries again; until then the control is
    // answered as a label would be.
    if (FAILED(CreateStdAccessibleObject(window, OBJID_CLIENT, AccessibleIid, &object)) || object == nullptr)
        return nullptr;
    staticObjects_.emplace_back(window, static_cast<IAccessible*>(object));
    return static_cast<IAccessible*>(object);
}

// Child `id` as a client gets it: its own object where it has one, else its id.
HRESULT AccessibleClient::ChildVariant(LONG id, VARIANT* out)
{
    // Child ids start at 1 and control indexes at 0, so id 3 is the control at index 2.
    if (IAccessible* own = ObjectOf(static_cast<std::size_t>(id - 1))) {
        // The reference travels with the VARIANT, and the client gives it up when it clears it.
        own->AddRef();
        out->vt = VT_DISPATCH;
        out->pdispVal = own;
    } else {
        out->vt = VT_I4;
        out->lVal = id;
    }
    return S_OK;
}

// A text property: the standard object's for the client area, the control's
// own object's for a windowed control, none for a label.
HRESULT AccessibleClient::Forward(const VARIANT& child, BSTR* out,
                                  HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*))
{
    // `get` picks the IAccessible property, so value, help, shortcut and default action share
    // these checks and routes.
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    const Target target = TargetOf(child);
    if (target.error != S_OK)
        return target.error;
    if (target.IsSelf())
        return (standard_->*get)(child, out);
    if (IAccessible* own = ObjectOf(target.Index()))
        return (own->*get)(Self(), out);
    return DISP_E_MEMBERNOTFOUND;
}
