/*
 * Turns 8-bit text in the system's code page into wide characters, in a fixed buffer or a string.
 */
#include "wide_text.h"

#include <windows.h>

#include <algorithm>
#include <iterator>

WideText Widen(const std::string& caption)
{
    WideText wide{};
    // A caption needing more than 127 wide characters makes the call return 0, so the result is
    // empty, not cut short.
    wide.length = MultiByteToWideChar(CP_ACP, 0, caption.data(), static_cast<int>(caption.size()),
                                      wide.text, static_cast<int>(std::size(wide.text)) - 1);
    wide.text[wide.length] = L'\0';
    return wide;
}

std::wstring WideString(const std::string& text)
{
    std::wstring wide(text.size(), L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                           static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(std::max(length, 0)));
    return wide;
}
