// The program under Wine for one test: started with its own environment,
// its report read back line by line, closed as a window manager closes a
// window, its exit code taken. The reports are removed afterwards unless
// MOUSE_RATE_KEEP_PROBE_REPORTS is set (to look at them after a failure).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const Rect&) const = default;
};

// The fields of a line of `separator`-separated text; a trailing separator
// ends with an empty field.
std::vector<std::string> Split(const std::string& text, char separator);

// What the probe reported (see win32/tests/probe/probe_report.h).
struct ProbeReport {
    struct Shown {
        int dpi = 0;
        Rect window, client, virtualScreen;
        unsigned long style = 0, exStyle = 0;
        bool icon = false;
        std::string caption;
    };
    struct Control {
        std::string name;
        Rect bounds;  // form client pixels
        std::string caption;
        std::size_t line = 0;
    };
    struct Move {
        long n = 0;
        std::string component;
        int x = 0, y = 0;  // screen
        std::size_t line = 0;
    };
    struct Box {
        Rect frame, ok;
        bool captureHeld = false;
        std::string title, text;
        std::size_t line = 0;
    };

    std::optional<Shown> shown;
    std::map<std::string, Control> controls;  // as first shown
    std::vector<Control> captions;            // every caption set, in order
    std::vector<Move> moves;
    struct Colors {
        unsigned long face = 0, windowText = 0;  // 0xRRGGBB
        std::map<std::string, unsigned long> own;  // each own-coloured control's, as painted
        std::size_t line = 0;
    };
    struct Announcement {
        std::string name, caption;
        std::size_t line = 0;
    };

    std::optional<Box> box;
    std::optional<std::size_t> settingChangeLine;
    std::optional<std::string> refused;  // the class of the window refused at start-up
    std::optional<int> exitCode;
    std::vector<Colors> colors;  // at start, then after each change
    std::optional<std::size_t> sysColorsLine;
    std::optional<std::size_t> askedLine;
    std::vector<Announcement> announcements;
    std::size_t lines = 0;

    static ProbeReport Parse(const std::string& text);
    const Control& ControlNamed(const std::string& name) const;
};

class WineProbe
{
public:
    // Starts `exe` under Wine with `environment` ("NAME=value") added; with a
    // report, the probe writes there.
    WineProbe(const std::string& exe, const std::vector<std::string>& environment, bool withReport = true);
    ~WineProbe();
    WineProbe(const WineProbe&) = delete;
    WineProbe& operator=(const WineProbe&) = delete;

    ProbeReport Report() const;
    // Polls the report until `done` holds; the last report either way.
    ProbeReport WaitFor(const std::function<bool(const ProbeReport&)>& done,
                        std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // Closes the window (WM_DELETE_WINDOW) and returns the process's exit
    // code; -1 when it did not end in time.
    int Close();
    // Waits for the process to end by itself; its exit code, or -1 when it
    // did not end in time.
    int WaitForExit(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    std::string reportPath_;
};

// The session of Wine the tests share: the private prefix's wineserver kept
// running between probes, stopped (wineserver -k) when the tests end.
void StartWineSession();
void EndWineSession();
// A new session, as after signing out: what the desktop takes when it starts
// (the monitors' dpi) is read again.
void RestartWineSession();
// Runs a Wine program of the prefix (such as "reg"), waits for it.
int RunWine(const std::vector<std::string>& arguments);
// The user's dpi (HKCU\Control Panel\Desktop\LogPixels), as set in the
// display settings; Wine's 96 when cleared. Both take effect with the next session.
int SetUserDpi(int dpi);
void ClearUserDpi();
