// A screen reader's view of the window, for the Wine tests: a separate
// process in the same prefix that reads the running window through MSAA, as
// Narrator, NVDA or JAWS would, and writes what it finds to a file.
//
//   msaa-client OUTPUT tree     the client object, its children, hit tests at their centres
//   msaa-client OUTPUT names    the names of the children, as they are now
//   msaa-client OUTPUT listen SECONDS [ask]
//                               EVENT_OBJECT_NAMECHANGE from the window's process for
//                               SECONDS, or until a file OUTPUT.stop appears
//                               (out of context, filtered by process id:
//                               WINEVENT_SKIPOWNPROCESS delivers nothing under Wine),
//                               each with the name read through AccessibleObjectFromEvent;
//                               with "ask", the window's object is asked for first
//
// OUTPUT is a Windows path; its lines (fields split by '|'):
//   window PID
//   self ROLE|STATE|L T W H|CHILDREN|NAME
//   child ID|KIND|ROLE|STATE|L T W H|NAME|DESCRIPTION   KIND: "element" (an id) or "object"
//   enumerated KIND...                                  AccessibleChildren's answer, in order
//   hit ID|FOUND                                        at child ID's centre (ID 0: a bare corner of the
//                                                       client area): a child id, 0 (self) or -1
//   navigation ID...                                    the first child, then each next one, as ids
//   name ID|NAME
//   listening
//   event MS|WINDOW|OBJECT|CHILD|NAME                   WINDOW: form, or the window's class
//   error TEXT
//   done
#include <windows.h>

#include <oleacc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// mingw-w64's liboleacc.a exports IID_IAccessible as a code thunk: defined here.
constexpr GUID AccessibleIid = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr GUID UnknownIid = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

std::FILE* out = nullptr;
HWND form = nullptr;
DWORD formProcess = 0;

std::string Narrow(const wchar_t* text, int length = -1)
{
    if (text == nullptr)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, narrow.data(), size, nullptr, nullptr);
    if (length == -1 && !narrow.empty())
        narrow.pop_back();
    return narrow;
}

VARIANT Child(LONG id)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

// A text property as a string: empty when there is none.
template <typename Get>
std::string Text(Get get)
{
    BSTR text = nullptr;
    std::string result;
    if (get(&text) == S_OK && text != nullptr)
        result = Narrow(text, static_cast<int>(SysStringLen(text)));
    SysFreeString(text);
    return result;
}

long Number(IAccessible* object, LONG id, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*))
{
    VARIANT value;
    VariantInit(&value);
    const HRESULT result = (object->*get)(Child(id), &value);
    const long number = SUCCEEDED(result) && value.vt == VT_I4 ? value.lVal : -1;
    VariantClear(&value);
    return number;
}

struct Location {
    LONG left = 0, top = 0, width = 0, height = 0;
};

Location LocationOf(IAccessible* object, LONG id)
{
    Location l;
    object->accLocation(&l.left, &l.top, &l.width, &l.height, Child(id));
    return l;
}

IUnknown* Identity(IDispatch* dispatch)
{
    IUnknown* unknown = nullptr;
    if (dispatch != nullptr)
        dispatch->QueryInterface(UnknownIid, reinterpret_cast<void**>(&unknown));
    return unknown;
}

IAccessible* AskForClient()
{
    IAccessible* client = nullptr;
    const HRESULT result = AccessibleObjectFromWindow(form, static_cast<DWORD>(OBJID_CLIENT), AccessibleIid,
                                                      reinterpret_cast<void**>(&client));
    if (FAILED(result) || client == nullptr) {
        std::fprintf(out, "error AccessibleObjectFromWindow %08lx\n", static_cast<unsigned long>(result));
        return nullptr;
    }
    return client;
}

int Tree()
{
    IAccessible* client = AskForClient();
    if (client == nullptr)
        return 1;
    LONG count = 0;
    client->get_accChildCount(&count);
    const Location self = LocationOf(client, CHILDID_SELF);
    std::fprintf(out, "self %ld|%ld|%ld %ld %ld %ld|%ld|%s\n", Number(client, CHILDID_SELF, &IAccessible::get_accRole),
                 Number(client, CHILDID_SELF, &IAccessible::get_accState), self.left, self.top, self.width,
                 self.height, count,
                 Text([&](BSTR* t) { return client->get_accName(Child(CHILDID_SELF), t); }).c_str());

    // Each child through get_accChild: a simple element answers through the
    // client object, one with an object of its own through that object.
    std::vector<IUnknown*> objects(static_cast<std::size_t>(count) + 1, nullptr);
    std::vector<Location> locations(static_cast<std::size_t>(count) + 1);
    for (LONG id = 1; id <= count; ++id) {
        IDispatch* dispatch = nullptr;
        const HRESULT got = client->get_accChild(Child(id), &dispatch);
        IAccessible* own = nullptr;
        if (got == S_OK && dispatch != nullptr)
            dispatch->QueryInterface(AccessibleIid, reinterpret_cast<void**>(&own));
        IAccessible* asked = own != nullptr ? own : client;
        const LONG as = own != nullptr ? CHILDID_SELF : id;
        const Location l = LocationOf(asked, as);
        locations[static_cast<std::size_t>(id)] = l;
        objects[static_cast<std::size_t>(id)] = Identity(dispatch);
        std::fprintf(out, "child %ld|%s|%ld|%ld|%ld %ld %ld %ld|%s|%s\n", id, own != nullptr ? "object" : "element",
                     Number(asked, as, &IAccessible::get_accRole), Number(asked, as, &IAccessible::get_accState),
                     l.left, l.top, l.width, l.height,
                     Text([&](BSTR* t) { return asked->get_accName(Child(as), t); }).c_str(),
                     Text([&](BSTR* t) { return asked->get_accDescription(Child(as), t); }).c_str());
        if (own != nullptr)
            own->Release();
        if (dispatch != nullptr)
            dispatch->Release();
    }

    // The children as AccessibleChildren hands them out.
    std::vector<VARIANT> children(static_cast<std::size_t>(count));
    LONG obtained = 0;
    std::fprintf(out, "enumerated");
    if (count > 0 && SUCCEEDED(AccessibleChildren(client, 0, count, children.data(), &obtained))) {
        for (LONG i = 0; i < obtained; ++i) {
            VARIANT& v = children[static_cast<std::size_t>(i)];
            if (v.vt == VT_I4)
                std::fprintf(out, " %ld", v.lVal);
            else if (v.vt == VT_DISPATCH)
                std::fprintf(out, " object");
            else
                std::fprintf(out, " ?");
            VariantClear(&v);
        }
    }
    std::fprintf(out, "\n");

    // A child as a VARIANT names it: its id, or its own object (matched by identity).
    const auto idOf = [&](VARIANT& v) -> long {
        long found = -1;
        if (v.vt == VT_I4) {
            found = v.lVal;
        } else if (v.vt == VT_DISPATCH) {
            IUnknown* identity = Identity(v.pdispVal);
            for (LONG k = 1; k <= count; ++k)
                if (identity != nullptr && identity == objects[static_cast<std::size_t>(k)])
                    found = k;
            if (identity != nullptr)
                identity->Release();
        }
        VariantClear(&v);
        return found;
    };

    // Hit tests at each child's centre, and at a bare corner of the client area.
    locations[0] = Location{self.left + 2, self.top + 2, 0, 0};
    for (LONG id = 0; id <= count; ++id) {
        const Location& l = locations[static_cast<std::size_t>(id)];
        VARIANT hit;
        VariantInit(&hit);
        long found = -1;
        if (SUCCEEDED(client->accHitTest(l.left + l.width / 2, l.top + l.height / 2, &hit)))
            found = idOf(hit);
        std::fprintf(out, "hit %ld|%ld\n", id, found);
    }

    // Navigation: the first child, then each next one until there is none.
    std::fprintf(out, "navigation");
    VARIANT next;
    VariantInit(&next);
    long at = client->accNavigate(NAVDIR_FIRSTCHILD, Child(CHILDID_SELF), &next) == S_OK ? idOf(next) : -1;
    for (int steps = 0; at > 0 && steps <= count; ++steps) {
        std::fprintf(out, " %ld", at);
        VariantInit(&next);
        at = client->accNavigate(NAVDIR_NEXT, Child(at), &next) == S_OK ? idOf(next) : -1;
    }
    std::fprintf(out, "\n");
    for (IUnknown* object : objects)
        if (object != nullptr)
            object->Release();
    client->Release();
    return 0;
}

int Names()
{
    IAccessible* client = AskForClient();
    if (client == nullptr)
        return 1;
    LONG count = 0;
    client->get_accChildCount(&count);
    for (LONG id = 1; id <= count; ++id)
        std::fprintf(out, "name %ld|%s\n", id, Text([&](BSTR* t) { return client->get_accName(Child(id), t); }).c_str());
    client->Release();
    return 0;
}

DWORD start = 0;

void CALLBACK OnEvent(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD time)
{
    std::string where = "form";
    if (window != form) {
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        where = Narrow(name);
    }
    // The name the event announces, read as a screen reader reads it.
    std::string name;
    IAccessible* source = nullptr;
    VARIANT sourceChild;
    VariantInit(&sourceChild);
    if (SUCCEEDED(AccessibleObjectFromEvent(window, static_cast<DWORD>(object), static_cast<DWORD>(child), &source,
                                            &sourceChild)) &&
        source != nullptr) {
        name = Text([&](BSTR* t) { return source->get_accName(sourceChild, t); });
        source->Release();
    }
    VariantClear(&sourceChild);
    std::fprintf(out, "event %lu|%s|%ld|%ld|%s\n", static_cast<unsigned long>(time - start), where.c_str(), object,
                 child, name.c_str());
    std::fflush(out);
}

int Listen(double seconds, bool ask, const std::wstring& stopFile)
{
    // Hooked first: every event the window sends once asked is heard.
    start = GetTickCount();
    const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, &OnEvent,
                                               formProcess, 0, WINEVENT_OUTOFCONTEXT);
    if (hook == nullptr) {
        std::fprintf(out, "error SetWinEventHook %lu\n", GetLastError());
        return 1;
    }
    IAccessible* client = ask ? AskForClient() : nullptr;
    if (ask && client == nullptr)
        return 1;
    std::fprintf(out, "listening\n");
    std::fflush(out);
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000.0);
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        if (GetFileAttributesW(stopFile.c_str()) != INVALID_FILE_ATTRIBUTES)
            break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(end - now, 50)), QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    UnhookWinEvent(hook);
    if (client != nullptr)
        client->Release();
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3)
        return 2;
    out = _wfopen(argv[1], L"wb");
    if (out == nullptr)
        return 3;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring command = argv[2];
    for (int i = 0; i < 500 && form == nullptr; ++i) {
        form = FindWindowW(L"TForm1", L"mouse update rate");
        if (form == nullptr)
            Sleep(20);
    }
    int code = 1;
    if (form == nullptr) {
        std::fprintf(out, "error no window\n");
    } else {
        GetWindowThreadProcessId(form, &formProcess);
        std::fprintf(out, "window %lu\n", formProcess);
        if (command == L"tree")
            code = Tree();
        else if (command == L"names")
            code = Names();
        else if (command == L"listen" && argc >= 4)
            code = Listen(_wtof(argv[3]), argc >= 5 && std::wstring(argv[4]) == L"ask", std::wstring(argv[1]) + L".stop");
        else
            std::fprintf(out, "error unknown command\n");
    }
    std::fprintf(out, "done\n");
    std::fclose(out);
    CoUninitialize();
    return code;
}
