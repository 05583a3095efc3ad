#pragma once
// Numbers, times and dates as display text, and hexadecimal text as a number.
#include "platform/base/DateTime.h"
#include "platform/base/Types.h"

// The last `digits` decimal digits of |v| with leading zeros; empty when
// digits < 1 or v is the no-value marker 0x7FFFFFFF.
AnsiString IntToZeroPaddedStr(int v, int digits);

// Fixed-point text with `digits` decimals (0..18), rounded half away from
// zero at 15 significant digits at most, with the locale's decimal point; a
// value with more than 15 integer digits comes out as mantissa "E" exponent.
// Empty for the no-value marker FLT_MAX.
AnsiString FloatToText(float v, int digits);

// General format: the shortest text of v at 15 significant digits, fixed
// notation while it has at most 15 integer digits and is not below 0.00001
// in size, else mantissa "E" exponent ("1.5E-7", "2E20"); the locale's
// decimal point. Empty for the no-value marker FLT_MAX.
AnsiString FloatToGeneralText(double v);

// Exponent format: one digit, the decimal point and precision - 1 more
// digits, "E", the exponent's sign and at least expDigits digits
// ("6.537E+07"); the locale's decimal point. Empty for FLT_MAX.
AnsiString FloatToExponentText(double v, int precision, int expDigits);

// A decimal number as typed into an edit: blanks around it allowed, the
// locale's decimal point or "." (also "," where the locale uses it), an
// optional exponent. False, value unchanged, for anything else and for a
// value a float cannot hold.
bool TryTextToFloat(const AnsiString& text, float& value);
// A whole decimal number, blanks around it and a sign allowed. False, value
// unchanged, for anything else and for a value an int cannot hold.
bool TryTextToInt(const AnsiString& text, int& value);

// Decimal digits in groups of three separated by a blank: 4 294 967 295.
AnsiString IntToGroupedStr(unsigned v);

// "m:ss.t" of samples at a rate (one minutes digit, so 10 minutes wrap to 0);
// empty for a rate <= 0. Negative sample counts count as 0.
AnsiString SamplesToTimeText(int samples, int samplesPerSecond);

// "h:mm:ss", "m:ss" or "s" of a span in days, and with fraction 1, 2 or 3+
// the tenths, hundredths or milliseconds after a ".".
AnsiString TimeSpanToText(double days, int fraction);

// Mode 0 "yyyy-mm-dd, dddd, hh:nn:ss.cc", 1 "yyyy-mm-dd, hh:nn:ss.cc",
// 2 "yyyy-mm-dd", 3 "hh:nn:ss.cc"; empty for a zero date or another mode.
AnsiString DateTimeToText(TDateTime t, byte mode);

// Value of hexadecimal digits, most significant first; tabs and blanks are
// skipped, more than 8 digits wrap as 32-bit arithmetic does. Any other
// character raises Exception("'" + text + "'" + language text 210019).
int HexTextToInt(const AnsiString& text);
