// The Win32 window as a screen reader sees it through MSAA: a separate
// program in the same Wine prefix (msaa-client.exe, win32/tests/msaa) reads
// the running probe's window as Narrator, NVDA or JAWS would, and listens for
// its name-change events out of context, filtered by the window's process.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "form_layout.h"
#include "wine_probe.h"
#include "wine_session.h"
#include "xinject.h"

namespace {

using namespace std::chrono_literals;
using namespace wine_session;
using wine_session::XPointer;

constexpr long RoleClient = 0x0A, RoleStaticText = 0x29;
constexpr long StateReadOnly = 0x40, StateInvisible = 0x8000;
constexpr long ObjectIdClient = -4;

std::string ProbeExe() { return std::getenv("MOUSE_RATE_PROBE_EXE"); }
std::string ClientExe() { return std::getenv("MOUSE_RATE_MSAA_CLIENT_EXE"); }

Rect FromLocation(const std::string& text)  // "L T W H"
{
    Rect r;
    int width = 0, height = 0;
    std::istringstream(text) >> r.left >> r.top >> width >> height;
    r.right = r.left + width;
    r.bottom = r.top + height;
    return r;
}

// What msaa-client wrote (see win32/tests/msaa/msaa_client.cpp).
struct ClientOutput {
    struct Object {
        long role = -1, state = -1;
        Rect location;
        std::string name, description;
        bool ownObject = false;
    };
    struct Event {
        long ms = 0;
        std::string window;
        long object = 0, child = 0;
        std::string name;
    };
    std::optional<Object> self;
    long childCount = -1;
    std::map<long, Object> children;
    std::vector<std::string> enumerated;
    std::vector<long> navigation;  // the first child, then each next one
    std::map<long, long> hits;  // child id -> what the hit test at its centre found
    std::map<long, std::string> names;
    std::vector<Event> events;
    std::vector<std::string> errors;
    bool listening = false, done = false;

    static ClientOutput Parse(const std::string& text)
    {
        ClientOutput out;
        std::istringstream stream(text);
        std::string line;
        while (std::getline(stream, line)) {
            const auto space = line.find(' ');
            const std::string kind = line.substr(0, space);
            const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
            const std::vector<std::string> f = Split(rest, '|');
            if (kind == "self" && f.size() >= 5) {
                out.self = Object{std::stol(f[0]), std::stol(f[1]), FromLocation(f[2]), f[4], "", false};
                out.childCount = std::stol(f[3]);
            } else if (kind == "child" && f.size() >= 7) {
                out.children[std::stol(f[0])] =
                    Object{std::stol(f[2]), std::stol(f[3]), FromLocation(f[4]), f[5], f[6], f[1] == "object"};
            } else if (kind == "enumerated") {
                for (std::istringstream items(rest); items >> line;)
                    out.enumerated.push_back(line);
            } else if (kind == "navigation") {
                long id = 0;
                for (std::istringstream items(rest); items >> id;)
                    out.navigation.push_back(id);
            } else if (kind == "hit" && f.size() >= 2) {
                out.hits[std::stol(f[0])] = std::stol(f[1]);
            } else if (kind == "name" && f.size() >= 2) {
                out.names[std::stol(f[0])] = f[1];
            } else if (kind == "event" && f.size() >= 5) {
                out.events.push_back({std::stol(f[0]), f[1], std::stol(f[2]), std::stol(f[3]), f[4]});
            } else if (kind == "error") {
                out.errors.push_back(rest);
            } else if (kind == "listening") {
                out.listening = true;
            } else if (kind == "done") {
                out.done = true;
            }
        }
        return out;
    }
};

// One run of msaa-client in the prefix: started, read back, its file removed.
class MsaaClient
{
public:
    explicit MsaaClient(std::vector<std::string> arguments)
    {
        static int counter = 0;
        path_ = std::string(std::getenv("MOUSE_RATE_WINE_PREFIX")) + "/../msaa-" + std::to_string(getpid()) + "-" +
                std::to_string(++counter) + ".txt";
        std::ofstream(path_).flush();
        char resolved[PATH_MAX];
        if (realpath(path_.c_str(), resolved) != nullptr)
            path_ = resolved;
        std::string windows = "Z:" + path_;
        for (char& c : windows)
            if (c == '/')
                c = '\\';
        arguments.insert(arguments.begin(), {ClientExe(), windows});
        run_ = std::async(std::launch::async, [arguments] { return RunWine(arguments); });
    }
    ~MsaaClient()
    {
        if (run_.valid()) {
            Stop();
            run_.wait();
        }
        unlink((path_ + ".stop").c_str());
        if (std::getenv("MOUSE_RATE_KEEP_PROBE_REPORTS") == nullptr)
            unlink(path_.c_str());
    }
    MsaaClient(const MsaaClient&) = delete;
    MsaaClient& operator=(const MsaaClient&) = delete;

    ClientOutput Output() const
    {
        std::ifstream file(path_);
        std::stringstream text;
        text << file.rdbuf();
        std::string all = text.str();
        all.erase(all.find_last_of('\n') == std::string::npos ? 0 : all.find_last_of('\n') + 1);
        return ClientOutput::Parse(all);
    }
    // Until the client has set its hook up (listen), or false after `timeout`.
    bool WaitListening(std::chrono::milliseconds timeout = 30s) const
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            const ClientOutput out = Output();
            if (out.listening || out.done)
                return out.listening;
            Pause(20ms);
        }
        return false;
    }
    // Tells a listening client to end.
    void Stop() const { std::ofstream(path_ + ".stop").flush(); }
    // Waits for the client to end: its exit code and what it wrote.
    ClientOutput Finish(int* exitCode = nullptr)
    {
        const int code = run_.get();
        if (exitCode != nullptr)
            *exitCode = code;
        return Output();
    }

private:
    std::string path_;
    std::future<int> run_;
};

ClientOutput ReadTree()
{
    MsaaClient client({"tree"});
    int code = -1;
    ClientOutput out = client.Finish(&code);
    EXPECT_EQ(code, 0) << "msaa-client tree failed";
    EXPECT_TRUE(out.errors.empty()) << out.errors.front();
    return out;
}

// A control's rectangle on the screen, from the probe's report.
Rect OnScreen(const ProbeReport& report, const std::string& control)
{
    const Rect b = report.ControlNamed(control).bounds;
    const Rect client = report.shown->client;
    return {client.left + b.left, client.top + b.top, client.left + b.right, client.top + b.bottom};
}

std::string LastCaption(const ProbeReport& report, const std::string& control)
{
    for (auto c = report.captions.rbegin(); c != report.captions.rend(); ++c)
        if (c->name == control)
            return c->caption;
    return report.ControlNamed(control).caption;
}

// --- The tree: the client object and its eight children ------------------------------

// The client object: the standard one's role, name and location, with the
// eight controls as its children; AccessibleChildren hands the labels out as
// ids and the static text as its own window's object, navigation goes through
// them in the same order, and a point on none of them is the client area's.
TEST(Msaa, ClientObjectHoldsTheEightControlsInCreationOrder)
{
    WineProbe probe(ProbeExe(), {});
    const ProbeReport report = StartShown(probe);
    const ClientOutput tree = ReadTree();
    ASSERT_TRUE(tree.self.has_value());
    EXPECT_EQ(tree.self->role, RoleClient);
    EXPECT_EQ(tree.self->name, form_layout::Caption);
    EXPECT_EQ(tree.self->location, report.shown->client);
    EXPECT_EQ(tree.childCount, static_cast<long>(form_layout::Controls.size()));
    EXPECT_EQ(tree.enumerated, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "object"}));
    EXPECT_EQ(tree.navigation, (std::vector<long>{1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_TRUE(tree.hits.count(0));
    EXPECT_EQ(tree.hits.at(0), 0) << "a bare point of the client area is not the client object";
    EXPECT_TRUE(probe.WaitFor([](const ProbeReport& r) { return r.askedLine.has_value(); }, 2s).askedLine)
        << "the program did not note the request";
    EXPECT_EQ(probe.Close(), 0);
}

struct ChildCase {
    std::size_t index;        // in form_layout::Controls; the child id is one more
    const char* description;  // accDescription: the readout's heading and unit, or none
};

void PrintTo(const ChildCase& c, std::ostream* out) { *out << form_layout::Controls[c.index].name; }

class MsaaChild : public testing::TestWithParam<ChildCase>
{
};

// Each control as a child: role, name (the caption shown), state, location
// (its rectangle on the screen), description, and the hit test at its centre.
TEST_P(MsaaChild, RoleNameStateLocationAndHitTest)
{
    const ChildCase& c = GetParam();
    const form_layout::Control& layout = form_layout::Controls[c.index];
    const long id = static_cast<long>(c.index) + 1;
    WineProbe probe(ProbeExe(), {});
    const ProbeReport report = StartShown(probe);
    const ClientOutput tree = ReadTree();
    ASSERT_TRUE(tree.children.count(id)) << "no child " << id;
    const ClientOutput::Object& child = tree.children.at(id);

    EXPECT_EQ(child.name, report.ControlNamed(std::string(layout.name)).caption);
    EXPECT_EQ(child.location, OnScreen(report, std::string(layout.name)));
    EXPECT_EQ(child.description, c.description);
    if (layout.kind == form_layout::Kind::Label) {
        EXPECT_FALSE(child.ownObject) << "a label is a simple element";
        EXPECT_EQ(child.role, RoleStaticText);
        EXPECT_EQ(child.state & (StateReadOnly | StateInvisible), StateReadOnly);
    } else {
        // The static text's own window's standard client object: Windows'
        // answers ROLE_SYSTEM_STATICTEXT, Wine 8's ROLE_SYSTEM_CLIENT.
        EXPECT_TRUE(child.ownObject) << "the static text keeps its window's object";
        EXPECT_TRUE(child.role == RoleStaticText || child.role == RoleClient) << child.role;
    }
    ASSERT_TRUE(tree.hits.count(id));
    EXPECT_EQ(tree.hits.at(id), id) << "the hit test at the centre found another child";
    EXPECT_EQ(probe.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Msaa, MsaaChild,
                         testing::Values(ChildCase{0, "time between mouse moves ms"}, ChildCase{1, ""},
                                         ChildCase{2, "Average mouse moves per second /s"}, ChildCase{3, ""},
                                         ChildCase{4, ""}, ChildCase{5, ""}, ChildCase{6, ""}, ChildCase{7, ""}),
                         [](const auto& info) { return std::string(form_layout::Controls[info.param.index].name); });

// --- Readouts: names and name-change events ------------------------------------------------

// After real moves at 125 Hz, the readouts' names are the texts they show.
TEST(MsaaReadouts, NamesAreTheShownTextsAfterMovesAt125Hz)
{
    XPointer pointer;
    // 6, 7 and 9 ms in turn: both readouts keep changing.
    WineProbe probe(ProbeExe(), {"MOUSE_RATE_PROBE_STEPS=60000,70000,90000"});
    ProbeReport report = StartShown(probe);
    report = SyncAt(probe, pointer, OnClient(report, 4, 4));
    const Rect client = report.shown->client;
    xinject::MoveRun run;
    run.rateHz = 125;
    run.count = 250;
    run.area = {client.left + 4, client.top + 4, client.Width() - 8, client.Height() - 8};
    xinject::InjectMoves(pointer.X(), run);
    // Until the program has handled the last move and written what it shows.
    Pause(500ms);
    report = probe.Report();
    ASSERT_GT(report.captions.size(), 100u) << "the readouts hardly changed";

    MsaaClient reader({"names"});
    const ClientOutput names = reader.Finish();
    for (const std::size_t index : {form_layout::Label1Index, form_layout::Label2Index}) {
        const std::string name(form_layout::Controls[index].name);
        ASSERT_TRUE(names.names.count(static_cast<long>(index) + 1)) << name;
        EXPECT_EQ(names.names.at(static_cast<long>(index) + 1), LastCaption(report, name)) << name;
    }
    EXPECT_EQ(probe.Close(), 0);
}

struct EventCase {
    const char* name;
    bool clientAsks;  // the listener asks for the object before the stream
    double seconds;   // of the 1 kHz stream
};

void PrintTo(const EventCase& c, std::ostream* out) { *out << c.name; }

class MsaaEvents : public testing::TestWithParam<EventCase>
{
};

// A 1 kHz stream over the window with a listener hooked to the window's
// process: each readout's EVENT_OBJECT_NAMECHANGE at most once a second (by
// the events' own times) plus the last, which names the last text shown; the
// static captions send none; and nothing at all while no client has asked.
TEST_P(MsaaEvents, AtMostOncePerSecondAndTheLast)
{
    const EventCase& c = GetParam();
    XPointer pointer;
    // 1, 2 and 3 ms in turn: both readouts change at almost every move.
    WineProbe probe(ProbeExe(), {"MOUSE_RATE_PROBE_STEPS=10000,20000,30000"});
    ProbeReport report = StartShown(probe);
    report = SyncAt(probe, pointer, OnClient(report, 4, 4));
    // Until told to stop; the limit is for a test that fails on its way.
    std::vector<std::string> arguments{"listen", std::to_string(c.seconds + 60.0)};
    if (c.clientAsks)
        arguments.push_back("ask");
    MsaaClient listener(arguments);
    ASSERT_TRUE(listener.WaitListening()) << "the listener did not start";

    const Rect client = report.shown->client;
    xinject::MoveRun run;
    run.rateHz = 1000;
    run.count = static_cast<long>(c.seconds * 1000);
    run.area = {client.left + 4, client.top + 4, client.Width() - 8, client.Height() - 8};
    Point last;
    const long first = pointer.Where() == Point{run.area.x, run.area.y} ? 1 : 0;
    xinject::WalkPosition(run.area, first + run.count - 1, last.x, last.y);
    const std::size_t before = report.moves.size();
    const auto streamStart = std::chrono::steady_clock::now();
    xinject::InjectMoves(pointer.X(), run);
    const double streamed = std::chrono::duration<double>(std::chrono::steady_clock::now() - streamStart).count();
    // Once the program has handled the last move (a loaded machine may leave
    // it behind the stream), the readings it shows then, and the second in
    // which the last of them goes out.
    report = probe.WaitFor([&](const ProbeReport& r) { return HasMoveAt(r, last, before); }, 60s);
    ASSERT_TRUE(HasMoveAt(report, last, before)) << "the last move was not handled";
    const auto handled = std::chrono::steady_clock::now();
    Pause(300ms);
    report = probe.Report();
    ASSERT_GT(report.captions.size(), 100u) << "the readouts hardly changed";
    const std::string lastReadings[] = {LastCaption(report, "Label1"), LastCaption(report, "Label2")};
    const auto heardLast = [&](const ClientOutput& out) {
        bool label1 = false, label2 = false;
        for (const auto& event : out.events) {
            label1 = event.child == static_cast<long>(form_layout::Label1Index) + 1 ? event.name == lastReadings[0] : label1;
            label2 = event.child == static_cast<long>(form_layout::Label2Index) + 1 ? event.name == lastReadings[1] : label2;
        }
        return label1 && label2;
    };
    while (std::chrono::steady_clock::now() - handled < (c.clientAsks ? 5s : 1500ms) && !heardLast(listener.Output()))
        Pause(50ms);
    Pause(c.clientAsks ? 200ms : 0ms);  // nothing more after the last
    listener.Stop();
    const ClientOutput heard = listener.Finish();
    report = probe.Report();

    if (!c.clientAsks) {
        EXPECT_TRUE(heard.events.empty()) << heard.events.size() << " events, the first for child "
                                          << heard.events.front().child;
        EXPECT_FALSE(report.askedLine.has_value()) << "something asked for the object";
        EXPECT_TRUE(report.announcements.empty());
        EXPECT_EQ(probe.Close(), 0);
        return;
    }

    std::map<long, std::vector<ClientOutput::Event>> byChild;
    for (const auto& event : heard.events) {
        EXPECT_EQ(event.window, "form") << "an event from another window";
        EXPECT_EQ(event.object, ObjectIdClient);
        byChild[event.child].push_back(event);
    }
    for (const auto& [child, events] : byChild) {
        EXPECT_TRUE(child == static_cast<long>(form_layout::Label1Index) + 1 ||
                    child == static_cast<long>(form_layout::Label2Index) + 1)
            << events.size() << " events for child " << child << ", which is no readout";
    }
    for (const std::size_t index : {form_layout::Label1Index, form_layout::Label2Index}) {
        const std::string name(form_layout::Controls[index].name);
        SCOPED_TRACE(name);
        const std::vector<ClientOutput::Event>& events = byChild[static_cast<long>(index) + 1];
        ASSERT_FALSE(events.empty()) << "no event";
        EXPECT_EQ(LastCaption(report, name), lastReadings[index == form_layout::Label1Index ? 0 : 1])
            << "the reading changed after the last move";
        for (std::size_t k = 1; k < events.size(); ++k)
            EXPECT_GE(events[k].ms - events[k - 1].ms, 990) << "events " << k - 1 << " and " << k << " too close";
        // One at the start of each second the program spent on the stream, and the last.
        const double busy = std::chrono::duration<double>(handled - streamStart).count();
        EXPECT_LE(events.size(), static_cast<std::size_t>(busy) + 2) << "over " << busy << " s";
        // Every event the program sent was heard, and the name the listener
        // read on the last one (a screen reader reads it when it handles the
        // event) is the last reading shown.
        const auto sent = std::count_if(report.announcements.begin(), report.announcements.end(),
                                        [&](const auto& a) { return a.name == name; });
        EXPECT_EQ(static_cast<long>(events.size()), sent) << "events sent and heard";
        EXPECT_EQ(events.back().name, LastCaption(report, name)) << "the last reading did not reach the listener";
        std::printf("%s: %zu events over a %.2f s stream, handled in %.2f s\n", name.c_str(), events.size(), streamed,
                    busy);
    }
    EXPECT_EQ(probe.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Msaa, MsaaEvents,
                         testing::Values(EventCase{"ClientListening", true, 4.0},
                                         EventCase{"NoClientHasAsked", false, 2.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
