#include "decimal_mark.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

#include "readout_format.h"

void LoadDecimalMark()
{
    char mark = '.';
    // "" resolves LC_ALL, LC_NUMERIC and LANG from the environment, as POSIX says.
    if (locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr))) {
        const char* radix = nl_langinfo_l(RADIXCHAR, user);
        if (radix != nullptr && radix[0] != '\0' && radix[1] == '\0')
            mark = radix[0];
        freelocale(user);
    }
    DecimalMark = mark;
}
