// Where the tests' build of the program watches the forms layer: each routed
// move, each caption set, and the form once shown. The shipped program is
// built without MOUSE_RATE_FORM_TRACE, so these are empty and compile away.
#pragma once

#include <windows.h>

class TComponent;
class TControl;
class TForm;

namespace form_trace {

#ifdef MOUSE_RATE_FORM_TRACE
// `receiver` is the window that got the WM_MOUSEMOVE, `position` its lParam.
void MoveRouted(const TComponent& sender, HWND receiver, LPARAM position);
void CaptionSet(const TControl& control);
void Shown(const TForm& form);
#else
inline void MoveRouted(const TComponent&, HWND, LPARAM) {}
inline void CaptionSet(const TControl&) {}
inline void Shown(const TForm&) {}
#endif

}  // namespace form_trace
