#include "application.h"

#include <windows.h>

#include <exception>
#include <memory>

#include "decimal_mark.h"
#include "show_exception.h"
#include "tform1.h"

namespace {

// Start-up failed: the error box says why; the exit code is 1.
int StartupFailed(const char* message)
{
    Form1 = nullptr;
    ShowException(message);
    return 1;
}

}  // namespace

int RunApplication()
{
    // Everything before the message loop: a window class or window that
    // cannot be made, or any other exception, ends the program here.
    std::unique_ptr<TForm1> form;
    try {
        LoadDecimalMark();
        form = std::make_unique<TForm1>();
        Form1 = form.get();
        form->DoCreate();
        form->ShowDesktopCentred();
    } catch (const std::exception& error) {
        return StartupFailed(error.what());
    } catch (...) {
        return StartupFailed("An unknown error occurred.");
    }

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    Form1 = nullptr;
    return 0;
}
