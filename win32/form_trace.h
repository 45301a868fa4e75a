// Where the tests' build of the program watches the forms layer: each routed
// move, each caption set, the form once shown, the colours it read, the
// first request for its accessible object and each readout's announcement.
// The shipped program is built without MOUSE_RATE_FORM_TRACE, so these are
// empty and compile away. One seam besides: the system colours the form
// reads, which the tests' build can replace while it runs (Wine's
// GetSysColor keeps a running program's colours when another program
// changes them).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

class TComponent;
class TControl;
class TForm;

namespace form_trace {

#ifdef MOUSE_RATE_FORM_TRACE
// `receiver` is the window that got the WM_MOUSEMOVE, `position` its lParam.
void MoveRouted(const TComponent& sender, HWND receiver, LPARAM position);
void CaptionSet(const TControl& control);
void Shown(const TForm& form);
void ColorsRead(const TForm& form);
void AccessibleObjectAsked();
// The readout named `name` announced `caption`.
void Announced(std::string_view name, const std::string& caption);
// GetSysColor(index), or the colour the probe has put in its place.
COLORREF SystemColor(int index);
#else
inline void MoveRouted(const TComponent&, HWND, LPARAM) {}
inline void CaptionSet(const TControl&) {}
inline void Shown(const TForm&) {}
inline void ColorsRead(const TForm&) {}
inline void AccessibleObjectAsked() {}
inline void Announced(std::string_view, const std::string&) {}
inline COLORREF SystemColor(int index) { return GetSysColor(index); }
#endif

}  // namespace form_trace
