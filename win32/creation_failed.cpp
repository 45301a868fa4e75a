/*
 * Builds the text of a creation error from the thread's last error, read first because later calls
 * may overwrite it.
 */
#include "creation_failed.h"

#include <windows.h>

std::runtime_error CreationFailed(const std::string& what)
{
    const DWORD error = GetLastError();
    std::string message = what;
    char reason[256] = {};
    if (error != 0 && FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                     reason, sizeof reason, nullptr) > 0) {
        std::string text = reason;
        // System texts end in a full stop and line break; the closing full stop is added once, at
        // the end.
        text.erase(text.find_last_not_of(" \r\n.") + 1);
        message += ": " + text;
    }
    if (error != 0)
        message += " (error " + std::to_string(error) + ")";
    return std::runtime_error(message + ".");
}
