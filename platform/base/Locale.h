#pragma once
// The user's number and date conventions as the process's C locale gives
// them (the application sets it from the environment at start-up).
#include "platform/base/DateTime.h"
#include "platform/base/Types.h"

// The decimal separator of numbers; '.' when the locale names none.
char LocaleDecimalPoint();

// The system's short date ("12/31/26" in the C locale, "31.12.2026" in
// de_DE); empty for a date before year 1.
AnsiString LocaleShortDate(TDateTime t);

// Hours and minutes in the system's time format ("13:05" in the C locale).
AnsiString LocaleShortTime(TDateTime t);

// The system's time format with seconds ("13:05:09" in the C locale).
AnsiString LocaleLongTime(TDateTime t);
