// win32-bench: the Win32 window's benchmark, a console program for Windows
// itself (under Wine it runs too, and says that its figures are Wine's). For
// each round, rate and client it starts the client afresh, sends a steady
// stream of SendInput absolute moves over its client area, each on its
// QueryPerformanceCounter deadline, then reads the moves the client handled
// from its report and the client's CPU time from GetProcessTimes. The clients:
//   program  the program's test build (probe\mouse-update-rate.exe), here on
//            the shipped program's counter (QueryPerformanceCounter); it notes
//            each handled move in its report, which gives the handled count
//   shipped  the shipped mouse-update-rate.exe, when found: CPU only, since it
//            reports nothing
//   bare     a bare Win32 window that only counts WM_MOUSEMOVE
//            (win32-bare-window.exe): what any Win32 window pays
// It prints per rate and client the median and range over the rounds, as
// the benchmark driver (bench/drive.py) does.
//
//   win32-bench.exe [--seconds S] [--rounds N] [--rates "125 1000 8000"]
//                   [--program PATH] [--shipped PATH|none] [--bare PATH]
// With MOUSE_RATE_KEEP_PROBE_REPORTS set, the clients' reports stay in %TEMP%.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "deadline_clock.h"
#include "screen_walk.h"

namespace {

// Filled by ParseOptions and read by Run. An empty shipped path means that client is left out.
// seconds is the length of one stream, not of the run: the defaults with three clients give 3
// rounds x 3 rates x 3 clients = 27 streams, each 2 s of moves plus 1.5 s of settling and
// draining, so about 95 s before start-up times.
struct Options {
    double seconds = 2.0;
    int rounds = 3;
    std::vector<int> rates{125, 1000, 8000};
    std::wstring program, shipped, bare;
};

// The length -1 makes both calls count the terminating zero, so size is one more than the text.
// The final resize cuts the string back at that zero. When the conversion fails, size is 0, the
// buffer still has its one zero byte and the result is an empty string.
std::string Utf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(size, 1)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// A folder of that name does not count, so a match can be handed to CreateProcessW as a file.
bool FileExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The result keeps its trailing separator, so callers append a name directly:
// C:\bench\win32-bench.exe gives C:\bench\. With no separator at all, npos + 1 wraps to 0,
// everything is erased and the names become relative to the current folder.
std::wstring OwnFolder()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    folder.erase(folder.find_last_of(L"\\/") + 1);
    return folder;
}

// The whole file, read while its writer may still have it open.
std::string ReadShared(const std::wstring& path)
{
    // The client holds its report open for writing, so an open that did not share write access
    // would fail. A file that cannot be opened reads as empty text, which the callers take as
    // nothing reported yet.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string text;
    char buffer[1 << 16];
    DWORD read = 0;
    // Reads until a call yields no bytes instead of asking for the size first, which also suits
    // files under /proc, whose reported size is zero.
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        text.append(buffer, read);
    CloseHandle(file);
    return text;
}

// Raw counter ticks; only a difference divided by QpcFrequency is a time.
std::int64_t Qpc()
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

std::int64_t QpcFrequency()
{
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

// Wine's version when running under Wine, or nothing on Windows.
std::optional<std::string> WineVersion()
{
    using Version = const char*(CDECL*)();
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto wineGetVersion =
        ntdll != nullptr ? reinterpret_cast<Version>(reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")))
                         : nullptr;
    // Wine's ntdll exports this function and Windows' own does not, so its absence is the test.
    if (wineGetVersion == nullptr)
        return std::nullopt;
    return std::string(wineGetVersion());
}

// The Windows version as the system reports it (RtlGetVersion does not
// pretend to be Windows 8 as GetVersionEx does without a manifest).
std::string WindowsVersion()
{
    using GetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW info{};
    // The size has to be filled in before the call, as the function uses it to tell which
    // structure it was given. A return of 0 is success.
    info.dwOSVersionInfoSize = sizeof info;
    const auto rtlGetVersion = reinterpret_cast<GetVersion>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    if (rtlGetVersion == nullptr || rtlGetVersion(&info) != 0)
        return "unknown";
    return std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion) + "." +
           std::to_string(info.dwBuildNumber);
}

// The host's load average under Wine (Linux's /proc through Wine's Z: drive).
std::optional<std::string> LoadAverage()
{
    std::string text = ReadShared(L"Z:\\proc\\loadavg");
    // On Windows itself the path normally does not exist, so the text is empty and the report
    // leaves out its load line.
    if (text.empty())
        return std::nullopt;
    std::istringstream fields(text);
    std::string one, five, fifteen;
    fields >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// A FILETIME holds one 64-bit count of 100 ns units in two halves. The high half is widened before
// the shift, since shifting a 32-bit value by 32 is undefined. Differences of these values divided
// by 10 are microseconds.
std::uint64_t FileTimeValue(const FILETIME& t)
{
    return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime;
}

// Idle and total (kernel, which includes idle, plus user) time of all processors.
struct SystemTimes {
    // Running totals in 100 ns units, summed over the processors. Run takes one reading before the
    // rounds and one after, and uses only the differences.
    std::uint64_t idle = 0, total = 0;
};
SystemTimes ReadSystemTimes()
{
    FILETIME idle{}, kernel{}, user{};
    GetSystemTimes(&idle, &kernel, &user);
    return {FileTimeValue(idle), FileTimeValue(kernel) + FileTimeValue(user)};
}

// --- The pointer ---------------------------------------------------------------------

// SendInput's absolute coordinates: 0-65535 across the virtual desktop,
// aimed at the pixel's centre so that any rounding of the system's lands on it.
class Pointer
{
public:
    // Takes the desktop's origin and size once, so it must be built after Run has set the DPI
    // awareness; before that, a scaled display could report scaled sizes that do not match the
    // pixel positions in the clients' reports.
    Pointer()
        : left_(GetSystemMetrics(SM_XVIRTUALSCREEN)), top_(GetSystemMetrics(SM_YVIRTUALSCREEN)),
          width_(GetSystemMetrics(SM_CXVIRTUALSCREEN)), height_(GetSystemMetrics(SM_CYVIRTUALSCREEN))
    {
    }

    void MoveTo(int x, int y) const
    {
        INPUT input{};
        input.type = INPUT_MOUSE;
        // The virtual desktop's origin is negative when a monitor lies left of or above the
        // primary one. Subtracting it gives an offset from 0: with left_ = -1920, x = -1920
        // becomes 0.
        input.mi.dx = Normalised(x - left_, width_);
        input.mi.dy = Normalised(y - top_, height_);
        // Without MOUSEEVENTF_VIRTUALDESK the 0-65535 range would span the primary monitor only,
        // and Normalised divides by the size of the whole desktop.
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
        SendInput(1, &input, sizeof input);
    }

    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    static LONG Normalised(int offset, int extent)
    {
        // Adding 32768, half of 65536, aims at the middle of the pixel. For offset 960 of 1920:
        // (960 * 65536 + 32768) / 1920 = 32785, which maps back to 960.498, so rounding down still
        // gives 960. The product is formed in 64 bits because a 32-bit int would overflow from
        // offset 32768 on.
        return static_cast<LONG>((std::int64_t{offset} * 65536 + 32768) / extent);
    }

    int left_, top_, width_, height_;
};

// --- The clients -----------------------------------------------------------------------

enum class Kind { Program, Shipped, Bare };
const char* KindName(Kind kind)
{
    switch (kind) {
    case Kind::Program:
        return "program";
    case Kind::Shipped:
        return "shipped";
    case Kind::Bare:
        return "bare";
    }
    return "?";
}

// Carries pid into the enumeration and window out of it; window stays null when the process has no
// visible top-level window yet.
struct EnumContext {
    DWORD pid;
    HWND window;
};

BOOL CALLBACK FindVisibleWindow(HWND window, LPARAM context)
{
    auto* found = reinterpret_cast<EnumContext*>(context);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == found->pid && IsWindowVisible(window)) {
        found->window = window;
        // FALSE ends the enumeration at the first match; TRUE goes on to the next window.
        return FALSE;
    }
    return TRUE;
}

// One client, started afresh: its process, its report and its window.
class Client
{
public:
    // Starts the client and returns only once WaitShown has found its window, so the other methods
    // can rely on window_ being set. The order matters: the old report is deleted and the
    // environment set before the process exists, and the clock is read just before CreateProcessW
    // so that startMs_ covers the whole start.
    Client(Kind kind, const std::wstring& exe, int serial) : kind_(kind)
    {
        wchar_t folder[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, folder);
        // This process's id and the serial number keep the reports of parallel runs and of
        // successive clients apart.
        report_ = std::wstring(folder) + L"mouse-rate-bench-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                  std::to_wstring(serial) + L".txt";
        // A report left over from an earlier process with the same id would otherwise be read as
        // this client's and could end the wait too early.
        DeleteFileW(report_.c_str());
        // The variables are set in this process, and the child inherits them because
        // CreateProcessW below is given no environment block of its own.
        SetEnvironmentVariableW(L"MOUSE_RATE_PROBE_REPORT", report_.c_str());
        SetEnvironmentVariableW(L"MOUSE_RATE_PROBE_COUNTER", L"performance");

        // The path is quoted so that spaces do not split it, and kept in a local string because
        // CreateProcessW may write into the command line it is given.
        std::wstring commandLine = L"\"" + exe + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        const std::int64_t t0 = Qpc();
        if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process_))
            throw std::runtime_error("cannot start " + Utf8(exe) + " (error " + std::to_string(GetLastError()) + ")");
        // Passes on the right to take the foreground, which Windows otherwise restricts for a
        // process the user has not just worked with.
        AllowSetForegroundWindow(process_.dwProcessId);
        WaitShown();
        startMs_ = static_cast<double>(Qpc() - t0) * 1000.0 / static_cast<double>(QpcFrequency());
    }

    ~Client()
    {
        if (process_.hProcess != nullptr) {
            // After a successful Close the process has already ended and this wait returns at
            // once. Otherwise, as after an exception in Run or a close that timed out, the client
            // is killed and waited for, so that it no longer has the report open when the file is
            // deleted.
            if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(process_.hProcess, 9);
                WaitForSingleObject(process_.hProcess, 5000);
            }
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
        if (std::getenv("MOUSE_RATE_KEEP_PROBE_REPORTS") == nullptr)
            DeleteFileW(report_.c_str());
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // The client area on the screen, from the report (the shipped program has none).
    std::optional<RECT> ClientArea() const { return area_; }
    double StartMs() const { return startMs_; }
    HWND Window() const { return window_; }

    // The moves the client has handled (and written to its report) so far.
    long Handled() const
    {
        const std::string text = ReadShared(report_);
        // The leading newline ties the key to the start of a line, and rfind takes the last such
        // line, whose number is the running count. With lines "moves 40" and "moves 57" in the
        // bare window's report the result is 57. No such line yet means 0.
        const char* key = kind_ == Kind::Bare ? "\nmoves " : "\nmove ";
        const std::size_t at = text.rfind(key);
        if (at == std::string::npos)
            return 0;
        return std::strtol(text.c_str() + at + std::strlen(key), nullptr, 10);
    }

    // User and kernel time of all the client's threads, in 100 ns.
    std::uint64_t CpuTime() const
    {
        // Cumulative since the process started, so callers subtract two readings. A failed query
        // gives 0.
        FILETIME created{}, exited{}, kernel{}, user{};
        if (!GetProcessTimes(process_.hProcess, &created, &exited, &kernel, &user))
            return 0;
        return FileTimeValue(kernel) + FileTimeValue(user);
    }

    // Whether the client's window is what lies at (x, y) on the screen;
    // brings it to the front first when it is not.
    bool OnTopAt(int x, int y) const
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            // WindowFromPoint may return a child window; GA_ROOT climbs to its top-level window.
            // The comparison is by process, so another window of the same client also counts.
            const HWND top = GetAncestor(WindowFromPoint(POINT{x, y}), GA_ROOT);
            DWORD pid = 0;
            GetWindowThreadProcessId(top, &pid);
            if (pid == process_.dwProcessId)
                return true;
            SetForegroundWindow(window_);
            SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            // Gives the window manager time to restack the windows before the second look.
            Sleep(200);
        }
        return false;
    }

    // Closes the window as its close box does; the exit code, or -1 when it
    // did not end within ten seconds.
    int Close()
    {
        // Posted, not sent, so a client that hangs cannot block this call; the ten-second wait
        // below bounds it instead.
        PostMessageW(window_, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process_.hProcess, 10000) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return static_cast<int>(code);
    }

private:
    // Polls every 5 ms, which is also the resolution of the start time. A client that exits early
    // or shows nothing within 30 s ends the whole benchmark with an exception.
    void WaitShown()
    {
        const ULONGLONG deadline = GetTickCount64() + 30000;
        for (;;) {
            if (WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0)
                throw std::runtime_error(std::string(KindName(kind_)) + " ended before its window was shown");
            EnumContext found{process_.dwProcessId, nullptr};
            EnumWindows(&FindVisibleWindow, reinterpret_cast<LPARAM>(&found));
            // A visible window is not enough for the clients that report: their area must have
            // been written too, because Run aims the pointer with it. The assignment inside the
            // condition stores the area as soon as it can be parsed.
            if (found.window != nullptr && (kind_ == Kind::Shipped || (area_ = AreaFromReport()))) {
                window_ = found.window;
                // This half second falls inside startMs_ as well, which is why Run keeps no start
                // time for the shipped program.
                if (kind_ == Kind::Shipped)
                    Sleep(500);  // it reports nothing: time to paint
                return;
            }
            if (GetTickCount64() > deadline)
                throw std::runtime_error(std::string(KindName(kind_)) + " showed no window within 30 s");
            Sleep(5);
        }
    }

    // "shown DPI|WINDOW|L T R B|..." (the program) or "client L T R B" (bare).
    std::optional<RECT> AreaFromReport() const
    {
        // The added newline lets the searches below match a key on the very first line too.
        const std::string text = "\n" + ReadShared(report_);
        std::string fields;
        if (const std::size_t at = text.find("\nshown "); at != std::string::npos) {
            std::size_t start = at;
            // Steps over two bars, so fields is what lies between the second and the third: "shown
            // 96|W|100 200 500 600|" yields "100 200 500 600".
            for (int bar = 0; bar < 2 && start != std::string::npos; ++bar)
                start = text.find('|', start + 1);
            if (start == std::string::npos)
                return std::nullopt;
            fields = text.substr(start + 1, text.find('|', start + 1) - start - 1);
        } else if (const std::size_t client = text.find("\nclient "); client != std::string::npos) {
            // 8 is the length of "\nclient " with its newline and its space; the field runs from
            // there to the end of the line.
            fields = text.substr(client + 8, text.find('\n', client + 1) - client - 8);
        } else {
            return std::nullopt;
        }
        RECT area{};
        std::istringstream(fields) >> area.left >> area.top >> area.right >> area.bottom;
        // Missing numbers are left at 0, so a line cut short after "100 200" has right 0, not
        // greater than left 100, and is refused. WaitShown then simply polls again.
        if (area.right <= area.left || area.bottom <= area.top)
            return std::nullopt;
        return area;
    }

    Kind kind_;
    std::wstring report_;
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
    std::optional<RECT> area_;
    double startMs_ = 0.0;
};

// --- The figures ---------------------------------------------------------------------

struct Stream {
    // Moves sent, not moves received; both the handled percentage and the CPU time per move are
    // divided by it.
    long injected = 0;
    std::optional<long> handled;  // none for the shipped program
    double seconds = 0.0;         // first move to last
    double cpuMicroseconds = 0.0;
};

// Takes its values by copy because it sorts them. 3, 1 and 2 with no digits print as "2 (1-3)";
// for an even count the two middle values are averaged, so 1, 2, 4 and 8 have the median 3. A
// single value prints without a range, and none at all as "-".
std::string Cell(std::vector<double> values, int digits)
{
    if (values.empty())
        return "-";
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    char text[96];
    if (n == 1)
        std::snprintf(text, sizeof text, "%.*f", digits, median);
    else
        std::snprintf(text, sizeof text, "%.*f (%.*f-%.*f)", digits, median, digits, values.front(), digits,
                      values.back());
    return text;
}

void Usage()
{
    std::printf("usage: win32-bench [--seconds S] [--rounds N] [--rates \"125 1000 8000\"]\n"
                "                   [--program PATH] [--shipped PATH|none] [--bare PATH]\n"
                "Starts the program's test build, the shipped program and a bare Win32 window in turn,\n"
                "sends SendInput moves over each at every rate, and prints the moves handled and the\n"
                "CPU time per move (median and range over the rounds). Keep the mouse still while it runs.\n");
}

// Sets the defaults first, then lets the arguments replace them in order, so the last of a
// repeated option wins. Except for the help options, each option takes the argument after it as
// its value. Help exits with 0, and a bad option, value or missing executable with 2.
Options ParseOptions(int argc, wchar_t** argv)
{
    Options options;
    const std::wstring folder = OwnFolder();
    options.program = folder + L"probe\\mouse-update-rate.exe";
    options.bare = folder + L"win32-bare-window.exe";
    // Beside this program in the benchmark's ZIP; one folder up in the build tree.
    for (const std::wstring& candidate : {folder + L"mouse-update-rate.exe", folder + L"..\\mouse-update-rate.exe"})
        if (options.shipped.empty() && FileExists(candidate))
            options.shipped = candidate;
    for (int i = 1; i < argc; ++i) {
        const std::wstring name = argv[i];
        if (name == L"-h" || name == L"--help") {
            Usage();
            std::exit(0);
        }
        if (i + 1 >= argc) {
            Usage();
            std::exit(2);
        }
        const std::wstring value = argv[++i];
        if (name == L"--seconds") {
            // Text that is not a number converts to 0 here and for --rounds, and the check after
            // the loop refuses it.
            options.seconds = std::wcstod(value.c_str(), nullptr);
        } else if (name == L"--rounds") {
            options.rounds = static_cast<int>(std::wcstol(value.c_str(), nullptr, 10));
        } else if (name == L"--rates") {
            options.rates.clear();
            // Reading stops at the first word that is not a number: "125 1000 x" gives 125 and
            // 1000. An empty list or a rate of 0 or less is refused below.
            std::wistringstream rates(value);
            for (int rate = 0; rates >> rate;)
                options.rates.push_back(rate);
        } else if (name == L"--program") {
            options.program = value;
        } else if (name == L"--shipped") {
            options.shipped = value == L"none" ? L"" : value;
        } else if (name == L"--bare") {
            options.bare = value;
        } else {
            Usage();
            std::exit(2);
        }
    }
    if (options.seconds <= 0.0 || options.rounds < 1 || options.rates.empty() ||
        std::any_of(options.rates.begin(), options.rates.end(), [](int rate) { return rate <= 0; })) {
        Usage();
        std::exit(2);
    }
    // The shipped program is optional and not checked here: a --shipped path that cannot be
    // started makes the Client constructor throw later.
    for (const std::wstring& exe : {options.program, options.bare})
        if (!FileExists(exe)) {
            std::fprintf(stderr, "win32-bench: %s not found\n", Utf8(exe).c_str());
            std::exit(2);
        }
    return options;
}

// Runs the streams, collecting them by rate and client, then prints the table. Returns 0 when each
// client closed with exit code 0, otherwise 1; a client that cannot be started or shown ends it
// with an exception before anything is printed to standard output.
int Run(const Options& options)
{
    // Screen pixels as they are, on a scaled display too.
    using SetAwareness = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    // Looked up at run time because older Windows versions lack the function; linking to it
    // directly would keep the program from starting there.
    if (const auto setAwareness = reinterpret_cast<SetAwareness>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext"))))
        setAwareness(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    // Asks for a 1 ms timer so that the short sleeps here are not stretched to the default tick of
    // about 15 ms. Paired with timeEndPeriod after the rounds.
    timeBeginPeriod(1);

    // The order matters: the test build runs before the shipped program, which borrows the area
    // the test build has just reported.
    std::vector<Kind> kinds{Kind::Program};
    if (!options.shipped.empty())
        kinds.push_back(Kind::Shipped);
    kinds.push_back(Kind::Bare);
    const auto exeOf = [&](Kind kind) {
        return kind == Kind::Program ? options.program : kind == Kind::Shipped ? options.shipped : options.bare;
    };

    const Pointer pointer;
    const std::optional<std::string> loadStart = LoadAverage();
    const SystemTimes systemStart = ReadSystemTimes();
    std::map<std::pair<int, Kind>, std::vector<Stream>> streams;
    std::map<Kind, std::vector<double>> startMs;
    std::map<Kind, int> badExits;
    // Progress on a console only, not in a captured report.
    DWORD consoleMode = 0;
    // GetConsoleMode fails on a file or a pipe, which is how a redirected stderr is recognised.
    const bool console = GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &consoleMode) != 0;
    std::optional<RECT> programArea;
    int serial = 0;
    // Rounds are the outermost loop, so a slow change in the machine's load spreads over the rates
    // and clients instead of falling on one of them. It also puts the results of one round at the
    // same index in each client's list, which the ratio to the bare window relies on.
    for (int round = 1; round <= options.rounds; ++round) {
        for (const int rate : options.rates) {
            for (const Kind kind : kinds) {
                if (console)
                    std::fprintf(stderr, "\rround %d of %d: %5d Hz, %-8s", round, options.rounds, rate, KindName(kind));
                Client client(kind, exeOf(kind), ++serial);
                if (kind != Kind::Shipped)
                    startMs[kind].push_back(client.StartMs());
                if (kind == Kind::Program)
                    programArea = client.ClientArea();
                // The shipped program lies where its test build did: the same layout, centred.
                const std::optional<RECT> area = kind == Kind::Shipped ? programArea : client.ClientArea();
                if (!area)
                    throw std::runtime_error("no client area for the shipped program");
                const RECT r = *area;
                // Only a warning: the stream still runs, and its figures then show the moves that
                // went to the other window as not handled.
                if (!client.OnTopAt((r.left + r.right) / 2, (r.top + r.bottom) / 2))
                    std::fprintf(stderr, "\nwin32-bench: another window covers %s's client area\n", KindName(kind));

                // Settle: the pointer comes in, then the client is left to be idle.
                pointer.MoveTo(r.left + 5, r.top + 5);
                Sleep(2);
                // One pixel further on, so that at least one of the two is a real movement
                // wherever the pointer was before.
                pointer.MoveTo(r.left + 6, r.top + 5);
                Sleep(500);
                // Both baselines are read after the half second of rest, so the start-up work and
                // the two settling moves stay out of the figures.
                const long h0 = client.Handled();
                const std::uint64_t c0 = client.CpuTime();
                Stream stream;
                // 125 Hz for 2 s is 250 moves. At least two are sent, since the achieved rate is
                // measured from the first move to the last.
                stream.injected = std::max(2L, std::lround(rate * options.seconds));
                // Keeps the walk inside the client area: 4 pixels from the left, right and bottom
                // edges and 20 from the top. For an area from (100, 200) to (500, 500) it starts
                // at (104, 220) and measures 392 by 276, ending at 496 both ways.
                const pointer_pacing::ScreenRect walk{r.left + 4, r.top + 20, r.right - r.left - 8,
                                                      r.bottom - r.top - 24};
                stream.seconds = pointer_pacing::WalkAtRate(rate, stream.injected, walk, 0,
                                                            [&](int x, int y) { pointer.MoveTo(x, y); });
                // Lets the client work off what is still queued and write its last count before
                // both are read again.
                Sleep(1000);
                if (kind != Kind::Shipped)
                    stream.handled = client.Handled() - h0;
                // Read before Close, so the work of shutting down is not charged to the moves.
                stream.cpuMicroseconds = static_cast<double>(client.CpuTime() - c0) / 10.0;
                if (client.Close() != 0)
                    ++badExits[kind];
                streams[{rate, kind}].push_back(stream);
            }
        }
    }
    if (console)
        std::fprintf(stderr, "\r%60s\r", "");
    const SystemTimes systemEnd = ReadSystemTimes();
    const std::optional<std::string> loadEnd = LoadAverage();
    timeEndPeriod(1);

    // --- The report -----------------------------------------------------------
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const std::optional<std::string> wine = WineVersion();
    std::printf("\nWin32 window benchmark (win32-bench %s): Windows %s%s\n", MOUSE_RATE_VERSION,
                WindowsVersion().c_str(),
                wine ? (" under Wine " + *wine + " (Wine's figures, not Windows')").c_str() : "");
    std::printf("screen %dx%d (virtual desktop), %.12g s per stream, %d rounds, %lu logical processors\n",
                pointer.Width(), pointer.Height(), options.seconds, options.rounds,
                static_cast<unsigned long>(system.dwNumberOfProcessors));
    if (loadStart && loadEnd)
        std::printf("load average (1/5/15 min): %s at the start, %s after the rounds\n", loadStart->c_str(),
                    loadEnd->c_str());
    const std::uint64_t total = systemEnd.total - systemStart.total;
    // Skipped when the clock shows no progress, which would divide by zero. Totals that grew by
    // 800 units with 600 of them idle print as 25%.
    if (total > 0)
        std::printf("all processors busy during the rounds: %.0f%% (GetSystemTimes)\n",
                    100.0 * static_cast<double>(total - (systemEnd.idle - systemStart.idle)) /
                        static_cast<double>(total));
    std::printf("Each cell: median (min-max) over the rounds.\n\n");

    std::printf("%-6s %-9s %-22s %-22s %-22s %-18s\n", "rate", "client", "handled %", "sent Hz", "CPU us/move",
                "x bare");
    for (const int rate : options.rates) {
        bool first = true;
        for (const Kind kind : kinds) {
            // Adding to a std::map leaves references to its other elements valid, so runs survives
            // the second lookup. A rate given twice on the command line shares one entry, and its
            // rows are printed twice with the streams of both.
            const std::vector<Stream>& runs = streams[{rate, kind}];
            const std::vector<Stream>& bare = streams[{rate, Kind::Bare}];
            std::vector<double> handled, sent, cpu, ratio;
            for (std::size_t i = 0; i < runs.size(); ++i) {
                const Stream& s = runs[i];
                if (s.handled)
                    handled.push_back(100.0 * static_cast<double>(*s.handled) / static_cast<double>(s.injected));
                // N moves span N - 1 intervals: 250 moves over 1.992 s are 249 / 1.992 = 125 Hz.
                if (s.seconds > 0.0)
                    sent.push_back(static_cast<double>(s.injected - 1) / s.seconds);
                cpu.push_back(s.cpuMicroseconds / static_cast<double>(s.injected));
                // Pairs the two streams of the same round. A short, cheap stream can show no CPU
                // time at all because of the coarse clock ticks; such a round is left out of the
                // ratio, and the cell shows "-" when no round remains. 46875 us against 15625 us
                // gives 3.00.
                if (kind != Kind::Bare && i < bare.size() && bare[i].cpuMicroseconds > 0.0)
                    ratio.push_back(s.cpuMicroseconds / bare[i].cpuMicroseconds);
            }
            std::printf("%-6s %-9s %-22s %-22s %-22s %-18s\n", first ? std::to_string(rate).c_str() : "",
                        KindName(kind), Cell(handled, 1).c_str(), Cell(sent, 0).c_str(), Cell(cpu, 1).c_str(),
                        Cell(ratio, 2).c_str());
            first = false;
        }
    }
    std::printf("\nstart to shown window, ms (CreateProcess to the window on the screen, polled every 5 ms):\n");
    for (const Kind kind : {Kind::Program, Kind::Bare})
        std::printf("  %-8s %s\n", KindName(kind), Cell(startMs[kind], 0).c_str());
    std::printf(
        "\nprogram: the program's test build on QueryPerformanceCounter (it also notes each handled move,\n"
        "written out when idle); shipped: mouse-update-rate.exe, CPU only; bare: a bare Win32 window that\n"
        "only counts WM_MOUSEMOVE. handled: moves that ran the handler (bare: WM_MOUSEMOVE received) /\n"
        "moves sent with SendInput; sent Hz: the rate the sender achieved. CPU: user and kernel time of\n"
        "the client's process (GetProcessTimes, which counts in clock ticks of 10-16 ms: use streams of\n"
        "a few seconds) per sent move, over the stream and one second after it;\n"
        "x bare: that over the bare window's in the same round. Windows keeps only the latest\n"
        "WM_MOUSEMOVE in a queue: a client that falls behind handles fewer moves and does less work per\n"
        "move sent.\n");
    if (wine)
        std::printf("Under Wine, SendInput also warps the X pointer, and Wine reports some of those warps back\n"
                    "as a second WM_MOUSEMOVE to the same place: handled can pass 100%%. Wine's SendInput costs\n"
                    "a round trip to its server and one to the X server: the sender may fall short of the rate.\n");
    // An entry appears only when a close fails, so an empty map means that none did.
    for (const auto& [kind, count] : badExits)
        std::printf("%s: %d of its windows did not close with exit code 0\n", KindName(kind), count);
    return badExits.empty() ? 0 : 1;
}

}  // namespace

// A runtime failure, such as a client that does not start, ends with 1, the same code as a client
// that closed badly; the message on stderr tells them apart. Unwinding to this handler destroys
// the running Client, which ends its process.
int wmain(int argc, wchar_t** argv)
{
    try {
        return Run(ParseOptions(argc, argv));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "\nwin32-bench: %s\n", error.what());
        return 1;
    }
}
