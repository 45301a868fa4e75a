// The one place that asks the platform for the user's decimal symbol.
#pragma once

// Sets DecimalMark from the user's numeric locale (LC_ALL, LC_NUMERIC, LANG,
// as POSIX resolves them): its decimal symbol when that is exactly one byte,
// "." otherwise or when the locale cannot be loaded.
void LoadDecimalMark();
