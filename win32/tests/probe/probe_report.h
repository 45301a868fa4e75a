// The tests' build of the program writes what it does to a report file named
// in MOUSE_RATE_PROBE_REPORT, one fact per line, buffered and flushed by a
// thread timer whenever the message queue is idle (and at exit):
//   shown DPI|L T R B (window)|L T R B (client, screen)|STYLE|EXSTYLE|ICON|VL VT VW VH (virtual screen)|CAPTION
//   control NAME|L T R B (form client)|CAPTION        after start, one per control
//   caption NAME|L T R B|CAPTION                      each caption set
//   move N|COMPONENT|X Y (screen)                     each routed WM_MOUSEMOVE
//   box L T R B|OKL OKT OKR OKB|CAPTURE|TITLE|TEXT     an error box, once it is up
//   settingchange                                      the decimal symbol changed in process
//   refused CLASS                                      MOUSE_RATE_PROBE_FAIL refused a window's creation
//   exit CODE                                          the exit code, at the end
//   colors FACE|TEXT|NAME OWN...                       the colours read (at start and on a change),
//                                                      RRGGBB: face, window text, each own-coloured control's
//   syscolors MESSAGE                                  the probe replaced system colours and sent MESSAGE
//   asked                                              a client asked for the accessible object, the first time
//   announce NAME|CAPTION                              a readout announced its caption (EVENT_OBJECT_NAMECHANGE)
#pragma once

#include <windows.h>

#include <cstdio>

std::FILE* ProbeReport();
void FlushProbeReport();
// From now on the form reads `color` for system colour `index`.
void OverrideSystemColor(int index, COLORREF color);
