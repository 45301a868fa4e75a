// The form trace of the tests' build: each fact to the probe's report.
#include "form_trace.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "probe_report.h"
#include "tcontrol.h"
#include "tform.h"

namespace form_trace {

namespace {

// Raised before each line is written, so the first routed move is numbered 1.
long moves = 0;
// The system colours the probe has put in GetSysColor's place, by index.
std::array<std::optional<COLORREF>, 64> colorOverrides;

// COLORREF keeps red in its lowest byte, while the report wants RRGGBB, so the bytes are put in
// reverse: RGB(0x12, 0x34, 0x56) is held as 0x563412 and comes back as 0x123456.
unsigned long Hex(COLORREF color)
{
    return (static_cast<unsigned long>(GetRValue(color)) << 16) | (GetGValue(color) << 8) | GetBValue(color);
}

void WriteControl(const char* kind, const TControl& control)
{
    const RECT r = control.BoundsRect();
    // A string_view need not end in a null, so the name is printed with its length.
    std::fprintf(ProbeReport(), "%s %.*s|%ld %ld %ld %ld|%s\n", kind, static_cast<int>(control.Name().size()),
                 control.Name().data(), r.left, r.top, r.right, r.bottom, control.Caption().c_str());
}

}  // namespace

void MoveRouted(const TComponent& sender, HWND /*receiver*/, LPARAM /*position*/)
{
    // The screen position of the message being handled, kept with the
    // thread's queue: no round trip to the server per move.
    const DWORD position = GetMessagePos();
    // The casts to short keep the sign: an x on a monitor left of the primary one may come as
    // 0xFFF6, which is -10 and not 65526.
    std::fprintf(ProbeReport(), "move %ld|%.*s|%d %d\n", ++moves, static_cast<int>(sender.Name().size()),
                 sender.Name().data(), static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position)));
}

void CaptionSet(const TControl& control)
{
    WriteControl("caption", control);
}

void Shown(const TForm& form)
{
    const HWND window = form.Handle();
    RECT frame{}, client{};
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    // Taken as two points, the rectangle's corners go from client to screen coordinates in one
    // call.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    wchar_t caption[256] = {};
    GetWindowTextW(window, caption, 256);
    // The field is 1 only when both hold: the icon resource loads from the program and the
    // window's class has an icon.
    const bool icon = LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, 32, 32, 0) != nullptr &&
                      GetClassLongPtrW(window, GCLP_HICON) != 0;
    std::fprintf(ProbeReport(), "shown %u|%ld %ld %ld %ld|%ld %ld %ld %ld|%lx|%lx|%d|%d %d %d %d|%ls\n",
                 form.Dpi(), frame.left, frame.top, frame.right, frame.bottom, client.left, client.top,
                 client.right, client.bottom, static_cast<unsigned long>(GetWindowLongW(window, GWL_STYLE)),
                 static_cast<unsigned long>(GetWindowLongW(window, GWL_EXSTYLE)), icon ? 1 : 0,
                 GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                 GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN), caption);
    for (const auto& control : form.Controls())
        WriteControl("control", *control);
    // Flushed ahead of the throw below, so the start facts are written out before the exception
    // leaves.
    FlushProbeReport();
    // MOUSE_RATE_PROBE_FAIL=show: an exception before the message loop.
    if (const char* step = std::getenv("MOUSE_RATE_PROBE_FAIL"); step != nullptr && std::strcmp(step, "show") == 0)
        throw std::runtime_error("The window could not be shown.");
}

void ColorsRead(const TForm& form)
{
    // The line is built in steps: the two fixed colours, a field for each control with its own
    // colour, then the newline. TextColor looks in the form's list of own colours, so that list
    // must be filled before this call.
    std::fprintf(ProbeReport(), "colors %06lx|%06lx", Hex(form.FaceColor()),
                 Hex(form.TextColor(form_layout::FormFont)));
    for (const form_layout::Control& layout : form_layout::Controls)
        if (!layout.font.systemTextColor)
            std::fprintf(ProbeReport(), "|%.*s %06lx", static_cast<int>(layout.name.size()), layout.name.data(),
                         Hex(form.TextColor(layout.font)));
    std::fprintf(ProbeReport(), "\n");
}

void AccessibleObjectAsked()
{
    std::fprintf(ProbeReport(), "asked\n");
}

void Announced(std::string_view name, const std::string& caption)
{
    std::fprintf(ProbeReport(), "announce %.*s|%s\n", static_cast<int>(name.size()), name.data(), caption.c_str());
}

COLORREF SystemColor(int index)
{
    // Indexes outside 0 to 63, and those without an override, go to the system.
    if (index >= 0 && static_cast<std::size_t>(index) < colorOverrides.size() && colorOverrides[index])
        return *colorOverrides[index];
    return GetSysColor(index);
}

}  // namespace form_trace

void OverrideSystemColor(int index, COLORREF color)
{
    // An index outside the table is dropped silently. The form takes up the new colour only when
    // it next reads its colours, as on WM_SYSCOLORCHANGE.
    if (index >= 0 && static_cast<std::size_t>(index) < form_trace::colorOverrides.size())
        form_trace::colorOverrides[index] = color;
}
