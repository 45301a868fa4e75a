// The exception of a start-up step that failed (a window class or a window
// the system would not make): what failed, and the system's reason when it
// gave one, for the error box.
#pragma once

#include <stdexcept>
#include <string>

// "`what`: REASON (error N)." from GetLastError; call it straight after the failed call.
std::runtime_error CreationFailed(const std::string& what);
