// When a readout tells assistive technologies of a new reading. A readout
// that changes thousands of times a second would flood a screen reader, so
// each readout's name-change event goes out at most once a second; a reading
// held back goes out when its second is up, so the last one always goes out.
// Plain logic over a clock, shared by both windows: the Qt window sends the
// event through QAccessible and waits with a QTimer, the Win32 window sends
// EVENT_OBJECT_NAMECHANGE and waits with SetTimer. Nothing is announced while
// nobody listens (no assistive technology active, no client has asked for
// the window's accessible object): the reading then shown is announced once
// someone does.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace form {

class ReadoutPacing
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds MinimumGap{1000};

    // `shown`: the readout's text when it starts; it is not announced.
    explicit ReadoutPacing(std::string_view shown);

    struct Step {
        bool announce = false;  // send the name-change event now
        // Above zero: start a one-shot timer of this length and call Woken()
        // when it goes off. Never asked for while one is running.
        std::chrono::milliseconds wait{0};
        bool operator==(const Step&) const = default;
    };

    // The readout shows `shown` at `now`: announce it, hold it back, or
    // nothing (the reading announced last, one already held back, or nobody
    // `listening`).
    Step Check(std::string_view shown, Clock::time_point now, bool listening);
    // The one-shot timer has gone off: the reading then shown is checked.
    Step Woken(std::string_view shown, Clock::time_point now, bool listening);
    // A client has just been given `given` as the readout's name. Where the
    // event carries no text (MSAA), a client reads the name when it handles
    // the event, which may be a reading later than the one announced; what
    // it was given is then what it knows, and a reading that differs from it
    // is announced, even one announced before.
    void Read(std::string_view given);

    // The reading listeners know: the last announced or read, or the starting one.
    const std::string& Announced() const { return announced_; }

private:
    std::string announced_;
    Clock::time_point last_{};
    bool announcedOnce_ = false;
    bool waiting_ = false;
};

inline ReadoutPacing::ReadoutPacing(std::string_view shown) : announced_(shown) {}

inline ReadoutPacing::Step ReadoutPacing::Check(std::string_view shown, Clock::time_point now, bool listening)
{
    if (!listening || shown == announced_)
        return {};
    const Clock::duration since = announcedOnce_ ? now - last_ : Clock::duration(MinimumGap);
    if (since >= MinimumGap) {
        announced_ = shown;
        last_ = now;
        announcedOnce_ = true;
        return {true, {}};
    }
    if (waiting_)
        return {};
    waiting_ = true;
    // Rounded up: woken no sooner than the second is up.
    return {false, std::chrono::ceil<std::chrono::milliseconds>(MinimumGap - since)};
}

inline ReadoutPacing::Step ReadoutPacing::Woken(std::string_view shown, Clock::time_point now, bool listening)
{
    waiting_ = false;
    return Check(shown, now, listening);
}

inline void ReadoutPacing::Read(std::string_view given)
{
    announced_ = given;
}

}  // namespace form
