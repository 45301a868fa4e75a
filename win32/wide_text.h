// The captions are 8-bit texts of the system's code page; the window draws
// and names them through the wide-character API. Two conversions: into a
// buffer on the stack for the forms, which widen a caption on every move
// that changes it, and into a string for the accessible object, which
// widens only when a client asks.
#pragma once

#include <string>

// Holds any caption.
struct WideText {
    wchar_t text[128];
    int length;
};

WideText Widen(const std::string& caption);
std::wstring WideString(const std::string& text);
