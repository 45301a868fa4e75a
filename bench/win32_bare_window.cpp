// The yardstick for the Win32 window's benchmark under Wine: a bare Win32
// window of the program's client size that only counts WM_MOUSEMOVE. What it
// loses and costs per move is what any Win32 window pays under the same Wine.
// Writes to the file named in MOUSE_RATE_PROBE_REPORT (a Windows path):
//   client L T R B   (screen, once shown and painted)
//   moves N          (every 20 ms while the count changes, and at exit)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "form_layout.h"

namespace {

using form_layout::ClientWidth;   // the program's client size
using form_layout::ClientHeight;
std::FILE* report = nullptr;
long moves = 0;
long written = -1;

void WriteMoves()
{
    if (moves == written)
        return;
    written = moves;
    std::fprintf(report, "moves %ld\n", moves);
    std::fflush(report);
}

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
        ++moves;
        return 0;
    case WM_TIMER:
        WriteMoves();
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    const char* path = std::getenv("MOUSE_RATE_PROBE_REPORT");
    report = std::fopen(path != nullptr ? path : "NUL", "wb");
    if (report == nullptr)
        return 3;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Proc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"BareWindow";
    RegisterClassExW(&windowClass);

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    RECT frame{0, 0, ClientWidth, ClientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_TOOLWINDOW);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const std::wstring title(std::begin(form_layout::Caption), std::end(form_layout::Caption) - 1);  // ASCII
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, L"BareWindow", title.c_str(), style,
                                  (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                                  (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, nullptr, nullptr,
                                  instance, nullptr);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    std::fprintf(report, "client %ld %ld %ld %ld\n", client.left, client.top, client.right, client.bottom);
    std::fflush(report);
    SetTimer(window, 1, 20, nullptr);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    WriteMoves();
    std::fclose(report);
    return 0;
}
