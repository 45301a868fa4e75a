#include "decimal_mark.h"

#include <windows.h>

#include "readout_format.h"

void LoadDecimalMark()
{
    // The user's default locale, as the desktop's regional settings name it;
    // room for one character and its terminator, so a longer symbol fails.
    wchar_t symbol[2] = {};
    char mark = '.';
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, symbol, 2) == 2 && symbol[0] < 0x80)
        mark = static_cast<char>(symbol[0]);
    DecimalMark = mark;
}
