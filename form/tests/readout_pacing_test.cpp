// The pace of a readout's announcements, as a table of scripts: each case
// feeds one readout's texts at set times (a check on a repaint, the one-shot
// timer going off, or a client reading the name) and expects, step by step,
// an announcement now, a wait of so many milliseconds, or nothing; and
// nothing while nobody listens.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "readout_pacing.h"

namespace {

using namespace std::chrono_literals;
using form::ReadoutPacing;

// Check and Woken stand for the ReadoutPacing methods of the same name, which return a Step; Read
// stands for the one that returns nothing, so a Read beat can only expect no announcement and no
// wait.
enum class Event { Check, Woken, Read };

// The rows fill this by position, so the order of the fields matters; `listening` comes last so
// that a row can leave it out.
struct Beat {
    // In microseconds, so that a row can fall just short of a whole millisecond, as 999'900us
    // does; the rows' ms and s literals convert without loss.
    std::chrono::microseconds at;  // from the readout's start
    Event event;
    const char* shown;
    // Never true together with a wait above zero: a reading either goes out now or is held back.
    // False with a zero wait covers a reading already known, a wait already running, and nobody
    // listening.
    bool announce;
    std::chrono::milliseconds wait;
    bool listening = true;  // an assistive technology active, or a client that has asked
};

struct PacingCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores, as GoogleTest requires.
    const char* name;
    const char* atStart;
    std::vector<Beat> script;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PacingCase; failures then show the case's name instead of the struct's raw bytes.
void PrintTo(const PacingCase& c, std::ostream* out) { *out << c.name; }

class Pacing : public testing::TestWithParam<PacingCase>
{
};

TEST_P(Pacing, Script)
{
    const PacingCase& c = GetParam();
    // Any starting point of the clock: the rule reads only differences.
    const ReadoutPacing::Clock::time_point start = ReadoutPacing::Clock::time_point{} + 12345678ms;
    // One object lives through the whole script, so each beat depends on the state left by those
    // before it.
    ReadoutPacing pacing(c.atStart);
    // The test's own record of what listeners know, kept apart from the object's and compared with
    // it after every beat.
    std::string announced = c.atStart;
    for (std::size_t i = 0; i < c.script.size(); ++i) {
        const Beat& beat = c.script[i];
        SCOPED_TRACE(testing::Message() << "beat " << i << " at " << beat.at.count() << " us, \"" << beat.shown << '"');
        // Made anew for each beat: a Read beat leaves it at its defaults, and no earlier step's
        // result carries over.
        ReadoutPacing::Step step;
        if (beat.event == Event::Check)
            step = pacing.Check(beat.shown, start + beat.at, beat.listening);
        else if (beat.event == Event::Woken)
            step = pacing.Woken(beat.shown, start + beat.at, beat.listening);
        else
            pacing.Read(beat.shown);
        EXPECT_EQ(step.announce, beat.announce);
        EXPECT_EQ(step.wait.count(), beat.wait.count());
        // A reading held back must not change the record: with "8" sent at 0 ms and "9" held at
        // 300 ms, it stays "8" until the wake at 1000 ms.
        if (step.announce || beat.event == Event::Read)
            announced = beat.shown;
        EXPECT_EQ(pacing.Announced(), announced);
    }
}

constexpr auto Check = Event::Check;
constexpr auto Woken = Event::Woken;
constexpr auto Read = Event::Read;

// Each wait is what remains of the second since the last announcement: sent at 0 ms, a change at
// 300 ms waits 700 ms, and one at 999.9 ms has 0.1 ms left, rounded up to 1 ms. A Read does not
// restart that second. In the last row the wake at 1000 ms must clear the running wait even though
// nobody listens, or the change at 1200 ms would get no wait instead of 900 ms.
INSTANTIATE_TEST_SUITE_P(
    ReadoutPacing, Pacing,
    testing::Values(
        PacingCase{"StartingTextIsNotAnnounced", "25", {{0ms, Check, "25", false, 0ms}, {5s, Check, "25", false, 0ms}}},
        PacingCase{"FirstChangeGoesOutAtOnce", "25", {{10ms, Check, "8", true, 0ms}}},
        PacingCase{"SecondChangeWithinTheSecondWaitsForItsRest",
                   "25",
                   {{0ms, Check, "8", true, 0ms}, {300ms, Check, "9", false, 700ms}, {1000ms, Woken, "9", true, 0ms}}},
        PacingCase{"ManyChangesWithinTheSecondAskForOneWaitAndSendTheLast",
                   "25",
                   {{0ms, Check, "8", true, 0ms},
                    {100ms, Check, "9", false, 900ms},
                    {200ms, Check, "10", false, 0ms},
                    {900ms, Check, "11", false, 0ms},
                    {1000ms, Woken, "12", true, 0ms}}},
        PacingCase{"ChangeAfterAQuietSecondGoesOutAtOnce",
                   "25",
                   {{0ms, Check, "8", true, 0ms}, {1000ms, Check, "9", true, 0ms}, {5s, Check, "10", true, 0ms}}},
        PacingCase{"JustUnderTheSecondWaitsTheRestRoundedUp",
                   "25",
                   {{0ms, Check, "8", true, 0ms},
                    {999'900us, Check, "9", false, 1ms},
                    {1'000'000us, Woken, "9", true, 0ms}}},
        PacingCase{"WokenEarlyWaitsAgainForWhatIsLeft",
                   "25",
                   {{0ms, Check, "8", true, 0ms},
                    {400ms, Check, "9", false, 600ms},
                    {990ms, Woken, "9", false, 10ms},
                    {1000ms, Woken, "9", true, 0ms}}},
        PacingCase{"BackToTheAnnouncedTextBeforeTheWakeSendsNothing",
                   "25",
                   {{0ms, Check, "8", true, 0ms},
                    {200ms, Check, "9", false, 800ms},
                    {600ms, Check, "8", false, 0ms},
                    {1000ms, Woken, "8", false, 0ms},
                    {1200ms, Check, "9", true, 0ms}}},
        PacingCase{"BackToTheStartingTextIsNotAnnounced", "25", {{0ms, Check, "25", false, 0ms}}},
        PacingCase{"AtMostOncePerSecondOverAStream",
                   "25",
                   {{0ms, Check, "1", true, 0ms},
                    {250ms, Check, "2", false, 750ms},
                    {500ms, Check, "3", false, 0ms},
                    {1000ms, Woken, "4", true, 0ms},
                    {1250ms, Check, "5", false, 750ms},
                    {2000ms, Woken, "6", true, 0ms},
                    {2500ms, Check, "6", false, 0ms},
                    {3000ms, Check, "7", true, 0ms}}},
        // MSAA: the client reads the name when it handles the event.
        PacingCase{"AReadingReadLaterThanAnnouncedIsWhatTheClientKnows",
                   "25",
                   {{0ms, Check, "1", true, 0ms},
                    {10ms, Read, "2", false, 0ms},
                    {300ms, Check, "1", false, 700ms},
                    {1000ms, Woken, "1", true, 0ms}}},
        PacingCase{"AReadOfTheReadingShownNeedsNoEvent",
                   "25",
                   {{0ms, Check, "1", true, 0ms},
                    {300ms, Check, "2", false, 700ms},
                    {400ms, Read, "2", false, 0ms},
                    {1000ms, Woken, "2", false, 0ms}}},
        PacingCase{"AReadBeforeAnyChangeIsKnownToo",
                   "25",
                   {{0ms, Read, "8", false, 0ms}, {10ms, Check, "8", false, 0ms}, {20ms, Check, "25", true, 0ms}}},
        PacingCase{"NothingWhileNobodyListens",
                   "25",
                   {{0ms, Check, "8", false, 0ms, false}, {2s, Check, "9", false, 0ms, false}}},
        PacingCase{"TheReadingShownGoesOutOnceSomeoneListens",
                   "25",
                   {{0ms, Check, "8", false, 0ms, false}, {10ms, Check, "9", true, 0ms}}},
        PacingCase{"AWaitThatEndsWhileNobodyListensSendsNothingAndLeavesNoWaitBehind",
                   "25",
                   {{0ms, Check, "8", true, 0ms},
                    {200ms, Check, "9", false, 800ms},
                    {1000ms, Woken, "9", false, 0ms, false},
                    {1100ms, Check, "10", true, 0ms},
                    {1200ms, Check, "11", false, 900ms}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
