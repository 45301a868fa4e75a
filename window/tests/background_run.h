// What the compositor tests share around an injector: a run of motions sent
// from a thread of its own while the test's event loop handles them, and the
// wait until every motion sent has been handled.
#pragma once

#include <QTest>

#include <atomic>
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
