// What the compositor tests share: a run of motions sent from a thread of its
// own while the test's event loop handles them, the wait until every motion
// sent has been handled, and the compositor's settled report of the window.
#pragma once

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <optional>
#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "counting_counter.h"
#include "paced_run.h"

// Runs `send` (an injector's paced run) on a thread of its own while the
// test's event loop handles what the compositor sends.
class BackgroundRun
{
public:
    explicit BackgroundRun(std::function<pointer_pacing::RunResult()> send)
        : thread_([this, send = std::move(send)] {
              try {
                  result_ = send();
              } catch (const std::exception& error) {
                  failure_ = error.what();
              }
              done_ = true;
          })
    {
    }
    ~BackgroundRun() { thread_.join(); }

    bool Done() const { return done_; }
    const pointer_pacing::RunResult& Result() const { return result_; }
    const std::string& Failure() const { return failure_; }

private:
    std::atomic<bool> done_{false};
    pointer_pacing::RunResult result_{};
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
// has stayed the same for half a second; nothing if it never settles. The
// times are the clock's: an ask that goes unanswered takes its own timeout.
template <class Ask>
auto SettledReport(Ask&& ask, int maxWaitMs = 10'000) -> decltype(ask())
{
    constexpr int PollMs = 100, SettledMs = 500;
    const QDeadlineTimer deadline(maxWaitMs);
    QElapsedTimer unchanged;
    decltype(ask()) last;
    while (!deadline.hasExpired()) {
        auto now = ask();
        const bool same = now.has_value() && last.has_value() && now->clientArea == last->clientArea;
        if (!same)
            unchanged.start();
        else if (unchanged.elapsed() >= SettledMs)
            return now;
        last = std::move(now);
        QTest::qWait(PollMs);
    }
    return std::nullopt;
}
