/*
 * Runs the probe program under Wine as a child process and reads back what it observed from a text
 * file it appends to. A WineProbe creates the report file, hands its Windows path to the child
 * through the environment, then polls it, so control flows one way through the file and the
 * child's exit code. ProbeReport::Parse turns the lines into records that carry their line index,
 * which lets tests compare the order of events. The session and registry functions at the end use
 * the same spawning and waiting helpers, and a session must have ended before a new one starts.
 */
#include "wine_probe.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "form_layout.h"
#include "xclose.h"

extern char** environ;

namespace {

// An empty value counts as unset, so a test stops with the variable's name instead of running Wine
// on an empty path.
std::string Required(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        throw std::runtime_error(std::string("the test needs ") + name + " (set by CTest)");
    return value;
}


Rect ParseRect(const std::string& text)
{
    Rect r;
    std::istringstream(text) >> r.left >> r.top >> r.right >> r.bottom;
    return r;
}

// Wine's environment for every process of the tests.
std::vector<std::string> WineEnvironment()
{
    // The settings go into a copy, so they reach only the child processes and the test's own
    // environment stays unchanged.
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e)
        entries.emplace_back(*e);
    entries.push_back("WINEPREFIX=" + Required("MOUSE_RATE_WINE_PREFIX"));
    entries.push_back("WINEDEBUG=-all");
    // An empty load order disables both DLLs, which keeps Wine from offering to install Mono or
    // Gecko in a dialog that would block the tests.
    entries.push_back("WINEDLLOVERRIDES=mscoree,mshtml=");
    return entries;
}

// Starts arguments[0] without a PATH search, so it has to be a path. The caller owns the returned
// pid and has to wait for it.
pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Wine's own messages go to the build folder's log, not into the test output.
    const std::string log = Required("MOUSE_RATE_WINE_LOG");
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Has to follow the open: stderr becomes a copy of stdout, which by then is the log.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // These arrays only borrow the strings' characters, so both vectors must stay unchanged until
    // posix_spawn returns.
    std::vector<char*> argv, envp;
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    // The error comes back as the return value, not through errno.
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start " + arguments[0]);
    return pid;
}

// Polls for the child's end and gives its exit code, or -1 both for a death by signal and for a
// timeout. A child that times out is neither killed nor reaped here. The status is checked before
// the deadline, so a timeout of zero still looks once.
int WaitExit(pid_t pid, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Wine maps Z: to the Unix root by default, so the path must be absolute: /tmp/a.txt becomes
// Z:\tmp\a.txt.
std::string WindowsPath(const std::string& unixPath)
{
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

// Tells apart the reports of several probes in one test process; the pid in the file name tells
// apart the processes.
int reportCounter = 0;

}  // namespace

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    // getline yields no field after a final separator, so it is added here: "a|b|" gives "a", "b"
    // and "". Empty text gives no fields at all.
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

ProbeReport ProbeReport::Parse(const std::string& text)
{
    ProbeReport report;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        // Counted for unknown kinds too, so an index is the line's true position in the file.
        const std::size_t index = report.lines++;
        const auto space = line.find(' ');
        const std::string kind = line.substr(0, space);
        // A line without a space has a kind but no fields. The size checks below skip a line with
        // too few fields, while a field that should be a number and is not makes the conversion
        // throw.
        const std::vector<std::string> f = Split(space == std::string::npos ? "" : line.substr(space + 1), '|');
        if (kind == "shown" && f.size() >= 8) {
            Shown s;
            s.dpi = std::stoi(f[0]);
            s.window = ParseRect(f[1]);
            s.client = ParseRect(f[2]);
            s.style = std::stoul(f[3], nullptr, 16);
            s.exStyle = std::stoul(f[4], nullptr, 16);
            s.icon = f[5] == "1";
            Rect v = ParseRect(f[6]);  // x y width height
            // The third and fourth numbers are a size here, unlike in the other rectangles: "10 20
            // 800 600" becomes the edges 10, 20, 810, 620.
            s.virtualScreen = {v.left, v.top, v.left + v.right, v.top + v.bottom};
            s.caption = f[7];
            report.shown = s;
        } else if ((kind == "control" || kind == "caption") && f.size() >= 3) {
            Control c{f[0], ParseRect(f[1]), f[2], index};
            if (kind == "control")
                report.controls.emplace(c.name, c);
            else
                report.captions.push_back(c);
        } else if (kind == "move" && f.size() >= 3) {
            Move m{std::stol(f[0]), f[1], 0, 0, index};
            std::istringstream(f[2]) >> m.x >> m.y;
            report.moves.push_back(m);
        } else if (kind == "box" && f.size() >= 5) {
            report.box = Box{ParseRect(f[0]), ParseRect(f[1]), f[2] == "1", f[3], f[4], index};
        } else if (kind == "settingchange") {
            report.settingChangeLine = index;
        } else if (kind == "refused" && !f.empty()) {
            report.refused = f[0];
        } else if (kind == "exit" && !f.empty()) {
            report.exitCode = std::stoi(f[0]);
        } else if (kind == "colors" && f.size() >= 2) {
            Colors c{std::stoul(f[0], nullptr, 16), std::stoul(f[1], nullptr, 16), {}, index};
            // From the third field on, each is a control's name, a space and a hex colour:
            // "StaticText1 000080" stores 0x000080 under StaticText1.
            for (std::size_t i = 2; i < f.size(); ++i)
                c.own[f[i].substr(0, f[i].find(' '))] = std::stoul(f[i].substr(f[i].find(' ') + 1), nullptr, 16);
            report.colors.push_back(c);
        } else if (kind == "syscolors") {
            report.sysColorsLine = index;
        } else if (kind == "asked") {
            report.askedLine = index;
        } else if (kind == "announce" && f.size() >= 2) {
            report.announcements.push_back({f[0], f[1], index});
        }
    }
    return report;
}

// The reference points into this report, so it must not outlive it.
const ProbeReport::Control& ProbeReport::ControlNamed(const std::string& name) const
{
    const auto found = controls.find(name);
    if (found == controls.end())
        throw std::runtime_error("no control " + name + " in the report");
    return found->second;
}

WineProbe::WineProbe(const std::string& exe, const std::vector<std::string>& environment, bool withReport)
{
    std::vector<std::string> entries = WineEnvironment();
    if (withReport) {
        reportPath_ = Required("MOUSE_RATE_WINE_PREFIX") + "/../probe-report-" + std::to_string(getpid()) + "-" +
                      std::to_string(++reportCounter) + ".txt";
        // Created empty first, because realpath fails on a file that does not exist; it also
        // removes the ".." from the path.
        std::ofstream(reportPath_).flush();
        char resolved[PATH_MAX];
        if (realpath(reportPath_.c_str(), resolved) != nullptr)
            reportPath_ = resolved;
        entries.push_back("MOUSE_RATE_PROBE_REPORT=" + WindowsPath(reportPath_));
    }
    entries.insert(entries.end(), environment.begin(), environment.end());
    pid_ = Spawn({Required("MOUSE_RATE_WINE"), exe}, entries);
}

WineProbe::~WineProbe()
{
    // pid_ is -1 once an exit code was collected. The check matters because kill with -1 would
    // signal every process the user may signal.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (!reportPath_.empty() && std::getenv("MOUSE_RATE_KEEP_PROBE_REPORTS") == nullptr)
        unlink(reportPath_.c_str());
}

ProbeReport WineProbe::Report() const
{
    std::ifstream file(reportPath_);
    std::stringstream text;
    text << file.rdbuf();
    // With "a\nbc" the last newline is at 1, so erasing from 2 leaves "a\n"; with no newline
    // nothing is left and the report is empty. A half-written number would otherwise be parsed as
    // a whole one.
    std::string all = text.str();
    // Only whole lines: the probe may be writing the last one.
    all.erase(all.find_last_of('\n') == std::string::npos ? 0 : all.find_last_of('\n') + 1);
    return ProbeReport::Parse(all);
}

// Reads the whole file again on each round. At the timeout it returns the latest report even
// though the condition does not hold, so callers have to check it themselves.
ProbeReport WineProbe::WaitFor(const std::function<bool(const ProbeReport&)>& done,
                               std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        ProbeReport report = Report();
        if (done(report) || std::chrono::steady_clock::now() >= deadline)
            return report;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Asks the window to close, so the exit code is the program's own. It allows 10 seconds for the
// window to appear and 15 more for the exit; a process still running after that is left to the
// destructor.
int WineProbe::Close()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    Window window = None;
    while ((window = xclose::FindMappedWindow(display, form_layout::Caption)) == None &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (window != None)
        xclose::SendDeleteWindow(display, window);
    XCloseDisplay(display);
    const int code = WaitExit(pid_, std::chrono::seconds(15));
    if (code != -1)
        pid_ = -1;
    return code;
}

int WineProbe::WaitForExit(std::chrono::milliseconds timeout)
{
    if (pid_ <= 0)
        return -1;
    const int code = WaitExit(pid_, timeout);
    if (code != -1)
        pid_ = -1;
    return code;
}

// Blocks until the command ends, for at most 60 seconds, and gives its exit code or -1.
int RunWine(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command{Required("MOUSE_RATE_WINE")};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return WaitExit(Spawn(command, WineEnvironment()), std::chrono::seconds(60));
}

// /f overwrites an existing value without a prompt that nobody would answer. A dpi of 144 is 150 %
// of the usual 96.
int SetUserDpi(int dpi)
{
    return RunWine({"reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d",
                    std::to_string(dpi), "/f"});
}

// The result is ignored, so a value that was never set is no error.
void ClearUserDpi()
{
    RunWine({"reg", "delete", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/f"});
}

void RestartWineSession()
{
    // StartWineSession ends the running one first.
    StartWineSession();
}

void StartWineSession()
{
    // A server left from an earlier run may hold another display's desktop.
    EndWineSession();
    // Persistent until told to stop, so each probe starts without waiting for a new one.
    // (It detaches: the process started here returns at once.)
    WaitExit(Spawn({Required("MOUSE_RATE_WINESERVER"), "-p"}, WineEnvironment()), std::chrono::seconds(20));
}

void EndWineSession()
{
    // -k tells the server to stop and -w then waits until it is gone, so a session started next
    // does not meet the old server. Exit codes are ignored, since there may be no server to end.
    WaitExit(Spawn({Required("MOUSE_RATE_WINESERVER"), "-k"}, WineEnvironment()), std::chrono::seconds(20));
    WaitExit(Spawn({Required("MOUSE_RATE_WINESERVER"), "-w"}, WineEnvironment()), std::chrono::seconds(20));
}
