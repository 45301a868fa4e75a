// The captions are 8-bit texts of the system's code page; the window draws
// and names them through the wide-character API. Two conversions: into a
// buffer on the stack for the forms, which widen a caption on every move
// that changes it (inline, as it was beside its callers), and into a string
// for the accessible object, which widens only when a client asks.
#pragma once

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string>

// Holds any caption.
struct WideText {
    wchar_t text[128];
    int length;
};

inline WideText Widen(const std::string& caption)
{
    WideText wide{};
    wide.length = MultiByteToWideChar(CP_ACP, 0, caption.data(), static_cast<int>(caption.size()),
                                      wide.text, static_cast<int>(std::size(wide.text)) - 1);
    wide.text[wide.length] = L'\0';
    return wide;
}

inline std::wstring WideString(const std::string& text)
{
    std::wstring wide(text.size(), L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                           static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(std::max(length, 0)));
    return wide;
}
