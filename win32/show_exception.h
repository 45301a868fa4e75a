// The error box: how an exception reaches the user, both from a handler of
// the forms (which goes on afterwards) and from a start-up that failed (the
// application then ends). Its own pair, as both the forms and the
// application use it and neither should include the other for it.
#pragma once

#include <exception>

// The system's error box: cancels a capture in progress and shows `message`
// with one OK button, headed by the application's title.
void ShowException(const char* message);
// Runs `handler`, showing an exception that escapes it in the error box.
template <typename Handler>
void RunGuarded(Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        ShowException(error.what());
    } catch (...) {
        ShowException("An unknown error occurred.");
    }
}
