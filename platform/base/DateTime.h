#pragma once
// Date and time as days since 1899-12-30 (fraction = time of day), with the
// framework's encode/decode rules: invalid fields are detected, never wrapped.
#include <cstdint>
#include <string>

using TDateTime = double;

constexpr double MSecsPerDay = 86400000.0;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// Each Try function returns false (and leaves the result alone) for a field
// out of range: year 1..9999, month 1..12, day 1..days of the month,
// hour 0..23, minute and second 0..59, millisecond 0..999.
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result);
bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime& result);
// The same, raising EConvertError on a field out of range.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);

struct DateTimeFields {
    int year = 0, month = 0, day = 0;
    int hour = 0, min = 0, sec = 0, msec = 0;
};

// Decodes to the millisecond (rounded). Dates before year 1 decode to zeros.
DateTimeFields DecodeDateTime(TDateTime t);
void DecodeDate(TDateTime t, int& year, int& month, int& day);
void DecodeTime(TDateTime t, int& hour, int& min, int& sec, int& msec);

// 1 = Sunday .. 7 = Saturday, as the framework counts.
int DayOfWeek(TDateTime t);

TDateTime DateOf(TDateTime t);
TDateTime TimeOf(TDateTime t);
TDateTime IncMilliSecond(TDateTime t, std::int64_t msecs);

// Format tokens: yyyy yy mmmm mmm mm m dddd ddd dd d hh h nn n ss s zzz z,
// text in double or single quotes copied as it stands. Day and month names
// are English.
std::string FormatDateTime(const std::string& format, TDateTime t);
