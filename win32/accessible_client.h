// The form's client area as an IAccessible, the COM object screen readers
// hold: the system's standard client object (CreateStdAccessibleObject) for
// the area itself, the form's controls as its children by child id:
//   - a label is a simple element: role ROLE_SYSTEM_STATICTEXT, named by the
//     caption it shows, read-only, at its rectangle on the screen, and
//     described (accDescription) as its owner says;
//   - a control with a window of its own (the static text) is that window's
//     standard client object, handed out as the child's object.
// It serves a ServedForm and asks nothing of the forms. It lives as long as
// a client holds it; after Disconnect every call fails with RPC_E_DISCONNECTED.
#pragma once

#include <windows.h>

#include <oleacc.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ServedForm;

// IAccessible's interface id, defined here: mingw-w64's liboleacc.a exports a
// code thunk under the name IID_IAccessible, and a link that finds it before
// libuuid.a would pass the thunk's bytes as the id (LresultFromObject then
// fails with E_NOINTERFACE).
inline constexpr GUID AccessibleIid = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

class AccessibleClient final : public IAccessible
{
public:
    // What the object asks of the one that made it, besides the form: a
    // control's description, and word of each name a client is given.
    class Owner
    {
    public:
        // Empty for a control that nothing describes.
        virtual std::wstring Description(std::size_t index) const = 0;
        virtual void NameGiven(std::size_t index, std::string_view caption) = 0;

    protected:
        ~Owner() = default;
    };

    // Takes over the one reference to `standard`, the client area's standard
    // object; starts with one reference of its own, the maker's.
    AccessibleClient(const ServedForm& form, Owner& owner, IAccessible* standard);

    // Lets go of the form, the owner and the standard objects.
    void Disconnect();

    // --- IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // --- IDispatch: clients call IAccessible's methods directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

    // --- IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override;

private:
    ~AccessibleClient() = default;

    // What a child id names: the client area itself, or the control at
    // index childId - 1; or the error to return.
    struct Target {
        HRESULT error = S_OK;
        LONG childId = CHILDID_SELF;
        bool IsSelf() const { return childId == CHILDID_SELF; }
        std::size_t Index() const { return static_cast<std::size_t>(childId - 1); }
    };

    Target TargetOf(const VARIANT& child) const;
    static VARIANT Self();
    IAccessible* ObjectOf(std::size_t index);
    HRESULT ChildVariant(LONG id, VARIANT* out);
    HRESULT Forward(const VARIANT& child, BSTR* out, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*));

    std::atomic<ULONG> references_{1};
    const ServedForm* form_;
    Owner* owner_;
    IAccessible* standard_;
    std::vector<std::pair<HWND, IAccessible*>> staticObjects_;
};
