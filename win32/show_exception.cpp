#include "show_exception.h"

#include <windows.h>

#include <iterator>
#include <string>

namespace {

// The application's title: the executable's file name without its extension.
std::wstring ApplicationTitle()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path, length);
    name.erase(0, name.find_last_of(L"\\/") + 1);
    if (const auto dot = name.find_last_of(L'.'); dot != std::wstring::npos && dot > 0)
        name.erase(dot);
    return name;
}

}  // namespace

void ShowException(const char* message)
{
    static const std::wstring title = ApplicationTitle();
    ReleaseCapture();
    wchar_t text[512] = {};
    MultiByteToWideChar(CP_ACP, 0, message, -1, text, static_cast<int>(std::size(text)) - 1);
    // The form, once shown, is the owner: it takes no input while the box is up.
    HWND owner = GetActiveWindow();
    MessageBoxW(owner, text, title.c_str(), MB_OK | MB_ICONERROR);
}
