#include "application.h"

#include <windows.h>

#include "decimal_mark.h"
#include "tform1.h"

int RunApplication()
{
    LoadDecimalMark();
    TForm1 form;
    Form1 = &form;
    form.DoCreate();
    form.ShowDesktopCentred();

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    Form1 = nullptr;
    return 0;
}
