// What the compositor tests share: a run of motions sent from a thread of its
// own while the test's event loop handles them, the wait until every motion
// sent has been handled, and the compositor's settled report of the window.
#pragma once

#include <QTest>

#include <atomic>
#include <optional>
#include <exception>
#include <string>
#include <thread>
#include <utility>

#include "counting_counter.h"

// Sends `run` through `pointer` (any injector with InjectMoves) on a thread of
// its own; the pointer outlives it.
template <class Pointer, class Run>
class BackgroundRun
{
public:
    using Outcome = decltype(std::declval<Pointer&>().InjectMoves(std::declval<const Run&>()));

    BackgroundRun(Pointer& pointer, const Run& run)
        : thread_([this, &pointer, run] {
              try {
                  result_ = pointer.InjectMoves(run);
              } catch (const std::exception& error) {
                  failure_ = error.what();
              }
              done_ = true;
          })
    {
    }
    ~BackgroundRun() { thread_.join(); }

    bool Done() const { return done_; }
    const Outcome& Result() const { return result_; }
    const std::string& Failure() const { return failure_; }

private:
    std::atomic<bool> done_{false};
    Outcome result_{};
    std::string failure_;
    std::thread thread_;
};

// Waits until the handler has not run for a while: every event the
// compositor sent has been handled.
inline void WaitUntilQuiet(int maxWaitMs = 10'000)
{
    long seen = -1;
    for (int waited = 0; counting_counter::Reads != seen && waited < maxWaitMs; waited += 300) {
        seen = counting_counter::Reads;
        QTest::qWait(300);
    }
}

// A compositor may place a window more than once while it learns its size:
// `ask()`'s report of the window (an optional with a `clientArea`) once that
// has stayed the same for half a second; nothing if it never settles.
template <class Ask>
auto SettledReport(Ask&& ask, int maxWaitMs = 10'000) -> decltype(ask())
{
    constexpr int PollMs = 100, SettledMs = 500;
    decltype(ask()) last;
    int unchangedMs = 0;
    for (int waited = 0; waited < maxWaitMs; waited += PollMs) {
        auto now = ask();
        const bool same = now.has_value() && last.has_value() && now->clientArea == last->clientArea;
        unchangedMs = same ? unchangedMs + PollMs : 0;
        if (unchangedMs >= SettledMs)
            return now;
        last = std::move(now);
        QTest::qWait(PollMs);
    }
    return std::nullopt;
}
