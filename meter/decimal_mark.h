// The one place that asks the platform for the user's decimal symbol.
#pragma once

// Sets DecimalMark from the user's locale: its decimal symbol when that is
// exactly one 8-bit character, "." otherwise or when the locale cannot be read.
// POSIX: the numeric locale (LC_ALL, LC_NUMERIC, LANG, as POSIX resolves them).
// Windows: the user's default locale (GetLocaleInfoEx, LOCALE_SDECIMAL).
void LoadDecimalMark();
