// mouse-update-rate for the Wine tests: the shipped program's sources built
// with the form trace, a scripted counter and a report of what happened.
// The environment sets it up (none of it exists in the shipped program):
//   MOUSE_RATE_PROBE_REPORT     the report file (a Windows path)
//   MOUSE_RATE_PROBE_COUNTER    "performance": the shipped program's counter
//                               (QueryPerformanceCounter) instead of the scripted one,
//                               for the Windows benchmark (win32-bench.exe)
//   MOUSE_RATE_PROBE_FREQUENCY  counter ticks per second (10 MHz)
//   MOUSE_RATE_PROBE_STEPS      ticks added at each reading, in turn ("80000": 8 ms)
//   MOUSE_RATE_PROBE_THROW_AT   the reading (1 = first) that throws once
//   MOUSE_RATE_PROBE_DECIMAL_AT after this reading, the user's decimal symbol
//                               becomes "," in process and WM_SETTINGCHANGE follows
//   MOUSE_RATE_PROBE_FAIL       a start-up step fails for real: "class" (the form's
//                               window class is taken), "window" (the system refuses
//                               the form's window), "static" (the same for the static
//                               text's), "show" (an exception once the form is shown)
//   MOUSE_RATE_PROBE_SYSCOLORS  system colours to put in GetSysColor's place,
//                               "INDEX=RRGGBB,..." ("15=000000,8=ffffff")
//   MOUSE_RATE_PROBE_SYSCOLORS_AT after this reading, those colours take effect
//                               and the form gets MOUSE_RATE_PROBE_SYSCOLORS_MESSAGE:
//                               "syscolorchange" (the default) or "themechanged"
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "application.h"
#include "move_meter.h"
#include "performance_counter.h"
#include "probe_report.h"
#include "tform1.h"

namespace {

std::FILE* report = nullptr;
std::int64_t frequency = 10'000'000;
std::vector<std::int64_t> steps{80'000};
std::int64_t ticks = 0;
long reads = 0;
long throwAt = 0;
long decimalAt = 0;
bool decimalPending = false;
long colorsAt = 0;
bool colorsPending = false;

std::int64_t Frequency() { return frequency; }

std::int64_t Read()
{
    ++reads;
    if (reads == throwAt)
        throw std::runtime_error("The counter could not be read.");
    ticks += steps[static_cast<std::size_t>(reads - 1) % steps.size()];
    if (reads == decimalAt)
        decimalPending = true;
    if (reads == colorsAt)
        colorsPending = true;
    return ticks;
}

long NumberFromEnvironment(const char* name, long fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr ? std::strtol(text, nullptr, 10) : fallback;
}

std::vector<std::int64_t> StepsFromEnvironment()
{
    std::vector<std::int64_t> list;
    if (const char* text = std::getenv("MOUSE_RATE_PROBE_STEPS")) {
        for (char* end = nullptr; *text != '\0'; text = *end == ',' ? end + 1 : end) {
            list.push_back(std::strtoll(text, &end, 10));
            if (end == text)
                break;
        }
    }
    if (list.empty())
        list.push_back(80'000);
    return list;
}

// The decimal symbol changed as the regional settings would change it, then
// the broadcast that tells the program; restored at exit so that the prefix
// keeps the locale's own.
void ChangeDecimalSymbol()
{
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L",");
    if (Form1 != nullptr)
        SendMessageW(Form1->Handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
    std::fprintf(report, "settingchange\n");
}

void RestoreDecimalSymbol()
{
    if (decimalAt > 0)
        RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\International", L"sDecimal");
}

// The system colours changed as the display settings would change them
// (which Wine's GetSysColor does not show a running program), then the
// message that tells the program.
void ChangeSystemColors()
{
    const char* text = std::getenv("MOUSE_RATE_PROBE_SYSCOLORS");
    for (char* end = nullptr; text != nullptr && *text != '\0'; text = *end == ',' ? end + 1 : end) {
        const long index = std::strtol(text, &end, 10);
        if (*end != '=')
            break;
        const unsigned long rgb = std::strtoul(end + 1, &end, 16);
        OverrideSystemColor(static_cast<int>(index), RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    }
    const char* name = std::getenv("MOUSE_RATE_PROBE_SYSCOLORS_MESSAGE");
    const bool theme = name != nullptr && std::string(name) == "themechanged";
    std::fprintf(report, "syscolors %s\n", theme ? "themechanged" : "syscolorchange");
    if (Form1 != nullptr)
        SendMessageW(Form1->Handle(), theme ? WM_THEMECHANGED : WM_SYSCOLORCHANGE, 0, 0);
}

// The error box, found by its dialog class while its own message loop runs.
void ReportErrorBox()
{
    static bool reported = false;
    if (reported)
        return;
    HWND box = nullptr;
    while ((box = FindWindowExW(nullptr, box, L"#32770", nullptr)) != nullptr) {
        if (GetWindowThreadProcessId(box, nullptr) == GetCurrentThreadId() && IsWindowVisible(box))
            break;
    }
    if (box == nullptr)
        return;
    reported = true;
    RECT frame{}, ok{};
    GetWindowRect(box, &frame);
    GetWindowRect(GetDlgItem(box, IDOK), &ok);
    wchar_t title[256] = {}, text[512] = {};
    GetWindowTextW(box, title, 256);
    GetDlgItemTextW(box, 0xFFFF, text, 512);  // the message's static
    std::fprintf(report, "box %ld %ld %ld %ld|%ld %ld %ld %ld|%d|%ls|%ls\n", frame.left, frame.top, frame.right,
                 frame.bottom, ok.left, ok.top, ok.right, ok.bottom, GetCapture() != nullptr ? 1 : 0, title, text);
}

// --- Start-up failures (MOUSE_RATE_PROBE_FAIL) ----------------------------------

HHOOK refusingHook = nullptr;
const wchar_t* refusedClass = nullptr;

// Refuses the first window of `refusedClass` that the thread creates, as the
// system refuses a window it cannot make, then lets every other one be.
LRESULT CALLBACK RefuseCreation(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && refusingHook != nullptr) {
        wchar_t name[64] = {};
        GetClassNameW(reinterpret_cast<HWND>(wParam), name, 64);
        if (lstrcmpiW(name, refusedClass) == 0) {
            UnhookWindowsHookEx(refusingHook);
            refusingHook = nullptr;
            std::fprintf(report, "refused %ls\n", name);
            return 1;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void PrepareStartupFailure()
{
    const char* step = std::getenv("MOUSE_RATE_PROBE_FAIL");
    if (step == nullptr)
        return;
    if (std::strcmp(step, "class") == 0) {
        // The class name the form registers, already taken in this module.
        WNDCLASSEXW taken{};
        taken.cbSize = sizeof taken;
        taken.lpfnWndProc = &DefWindowProcW;
        taken.hInstance = GetModuleHandleW(nullptr);
        taken.lpszClassName = L"TForm1";
        RegisterClassExW(&taken);
    } else if (std::strcmp(step, "window") == 0 || std::strcmp(step, "static") == 0) {
        refusedClass = std::strcmp(step, "window") == 0 ? L"TForm1" : L"Static";
        refusingHook = SetWindowsHookExW(WH_CBT, &RefuseCreation, nullptr, GetCurrentThreadId());
    }
}

void CALLBACK OnProbeTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (decimalPending) {
        decimalPending = false;
        ChangeDecimalSymbol();
    }
    if (colorsPending) {
        colorsPending = false;
        ChangeSystemColors();
    }
    ReportErrorBox();
    FlushProbeReport();
}

}  // namespace

std::FILE* ProbeReport() { return report; }

void FlushProbeReport()
{
    if (report != nullptr)
        std::fflush(report);
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    const char* path = std::getenv("MOUSE_RATE_PROBE_REPORT");
    report = std::fopen(path != nullptr ? path : "NUL", "wb");
    if (report == nullptr)
        return 3;
    static char buffer[1 << 20];
    std::setvbuf(report, buffer, _IOFBF, sizeof buffer);
    frequency = NumberFromEnvironment("MOUSE_RATE_PROBE_FREQUENCY", frequency);
    steps = StepsFromEnvironment();
    throwAt = NumberFromEnvironment("MOUSE_RATE_PROBE_THROW_AT", 0);
    decimalAt = NumberFromEnvironment("MOUSE_RATE_PROBE_DECIMAL_AT", 0);
    colorsAt = NumberFromEnvironment("MOUSE_RATE_PROBE_SYSCOLORS_AT", 0);
    const char* counter = std::getenv("MOUSE_RATE_PROBE_COUNTER");
    if (counter != nullptr && std::strcmp(counter, "performance") == 0)
        SetMeterCounter(PerformanceCounter());
    else
        SetMeterCounter({&Frequency, &Read});
    SetTimer(nullptr, 0, 20, &OnProbeTimer);
    PrepareStartupFailure();

    const int exitCode = RunApplication();
    RestoreDecimalSymbol();
    std::fprintf(report, "exit %d\n", exitCode);
    std::fclose(report);
    return exitCode;
}
