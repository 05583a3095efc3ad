/*
 * Converts between calendar fields, day-count doubles and text. Encoding checks the fields, counts
 * whole days from year 1 and shifts them to the 1899-12-30 origin. Decoding, weekday lookup and
 * millisecond steps first go through ToMSecs, which gives an evenly running count; this matters
 * before the origin, where the stored number falls as the time of day grows. FormatDateTime builds
 * on the decoder and DayOfWeek.
 */
#include "platform/base/DateTime.h"

#include "platform/base/Exception.h"

#include <cmath>

namespace {

const char* const kLongDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Day number of 1899-12-30 when 0001-01-01 is day 1.
constexpr int kDateDelta = 693594;

std::int64_t ToMSecs(TDateTime t)
{
    // The fraction of a negative date-time counts forward from its day, as
    // the framework stores it: -1.25 is 1899-12-29 06:00.
    double day = std::trunc(t);
    double frac = std::fabs(t - day);
    // A fraction that rounds up to a full 86400000 carries into the next day through this sum. For
    // -1.25 it is -86400000 + 21600000 = -64800000.
    return std::int64_t(day) * 86400000LL + std::llround(frac * MSecsPerDay);
}

std::string Pad(int v, int width)
{
    std::string s = std::to_string(v);
    while (int(s.size()) < width) s.insert(s.begin(), '0');
    return s;
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return days[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
    int days = day;
    for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
    int y = year - 1;
    // Adds the leap days of finished years only; the current year's comes from DaysInMonth above.
    // For 1899-12-30 this is 364 + 693230 = 693594, so the result is 0.
    days += y * 365 + y / 4 - y / 100 + y / 400;
    result = double(days - kDateDelta);
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result)
{
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999) return false;
    result = (((hour * 60.0 + min) * 60.0 + sec) * 1000.0 + msec) / MSecsPerDay;
    return true;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime& result)
{
    TDateTime d = 0, t = 0;
    if (!TryEncodeDate(year, month, day, d) || !TryEncodeTime(hour, min, sec, msec, t)) return false;
    // Before the origin the time is subtracted, as ToMSecs expects: day -1 at 06:00 is -1.25, not
    // -0.75.
    result = d >= 0 ? d + t : d - t;
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime r = 0;
    if (!TryEncodeDate(year, month, day, r)) throw EConvertError("Invalid argument to date encode");
    return r;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime r = 0;
    if (!TryEncodeTime(hour, min, sec, msec, r)) throw EConvertError("Invalid argument to time encode");
    return r;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec)
{
    TDateTime r = 0;
    if (!TryEncodeDateTime(year, month, day, hour, min, sec, msec, r))
        throw EConvertError("Invalid argument to date encode");
    return r;
}

DateTimeFields DecodeDateTime(TDateTime t)
{
    DateTimeFields f;
    // Must come before ToMSecs, since converting a non-finite or huge double to an integer is
    // undefined. Callers can tell a rejected value by its month 0.
    if (!std::isfinite(t) || t >= 2958466.0 || t <= -693594.0) return f;
    std::int64_t ms = ToMSecs(t);
    std::int64_t days = ms / 86400000LL;
    std::int64_t rest = ms % 86400000LL;
    // Division truncates toward zero, so times before the origin need a borrow: -64800000 gives
    // day 0 and rest -64800000, corrected to day -1 and 21600000, which is 06:00.
    if (rest < 0) {
        rest += 86400000LL;
        days -= 1;
    }
    f.hour = int(rest / 3600000);
    f.min = int(rest / 60000 % 60);
    f.sec = int(rest / 1000 % 60);
    f.msec = int(rest % 1000);

    std::int64_t n = days + kDateDelta - 1;  // days since 0001-01-01
    if (n < 0) return DateTimeFields{};
    int y = 1;
    std::int64_t d400 = n / 146097;
    n %= 146097;
    y += int(d400 * 400);
    std::int64_t d100 = n / 36524;
    // On the last day of a 400-year cycle n is 146096, and 146096 / 36524 is 4. Without the cap
    // 2000-12-31 would decode as 2001-01-01.
    if (d100 == 4) d100 = 3;
    n -= d100 * 36524;
    y += int(d100 * 100);
    std::int64_t d4 = n / 1461;
    n %= 1461;
    y += int(d4 * 4);
    std::int64_t d1 = n / 365;
    // The same for the last day of a leap year: 1460 / 365 is 4, which would turn 2024-12-31 into
    // 2025-01-01.
    if (d1 == 4) d1 = 3;
    n -= d1 * 365;
    y += int(d1);
    int m = 1;
    // Here n is the zero-based day of the year, 365 only in a leap year, so the loop stops by
    // December.
    while (n >= DaysInMonth(y, m)) {
        n -= DaysInMonth(y, m);
        ++m;
    }
    f.year = y;
    f.month = m;
    f.day = int(n) + 1;
    return f;
}

void DecodeDate(TDateTime t, int& year, int& month, int& day)
{
    DateTimeFields f = DecodeDateTime(t);
    year = f.year;
    month = f.month;
    day = f.day;
}

void DecodeTime(TDateTime t, int& hour, int& min, int& sec, int& msec)
{
    DateTimeFields f = DecodeDateTime(t);
    hour = f.hour;
    min = f.min;
    sec = f.sec;
    msec = f.msec;
}

int DayOfWeek(TDateTime t)
{
    std::int64_t days = ToMSecs(t) / 86400000LL;
    // Rounds down to the day, as the decoder does: -1.25 has quotient 0 but belongs to day -1, a
    // Friday.
    if (ToMSecs(t) < 0 && ToMSecs(t) % 86400000LL != 0) days -= 1;
    // 1899-12-30 was a Saturday.
    int r = int(((days + 6) % 7 + 7) % 7);
    return r + 1;
}

TDateTime DateOf(TDateTime t) { return std::trunc(t); }

TDateTime TimeOf(TDateTime t) { return std::fabs(t - std::trunc(t)); }

// Adding to the double itself would run backwards within a day before the origin. One hour after
// -1.25 is -61200000 ms, stored as about -1.2917.
TDateTime IncMilliSecond(TDateTime t, std::int64_t msecs)
{
    std::int64_t ms = ToMSecs(t) + msecs;
    std::int64_t days = ms / 86400000LL;
    std::int64_t rest = ms % 86400000LL;
    if (rest < 0) {
        rest += 86400000LL;
        days -= 1;
    }
    double frac = double(rest) / MSecsPerDay;
    return days >= 0 ? double(days) + frac : double(days) - frac;
}

std::string FormatDateTime(const std::string& format, TDateTime t)
{
    DateTimeFields f = DecodeDateTime(t);
    std::string out;
    size_t i = 0;
    auto run = [&](char c) {
        size_t n = 0;
        while (i + n < format.size() && (format[i + n] | 0x20) == c) ++n;
        return n;
    };
    while (i < format.size()) {
        char c = format[i];
        char lc = char(c | 0x20);
        // An unclosed quote copies the rest of the format; end + 1 then lies past its end and
        // stops the loop.
        if (c == '"' || c == '\'') {
            size_t end = format.find(c, i + 1);
            if (end == std::string::npos) end = format.size();
            out.append(format, i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        size_t n = (lc >= 'a' && lc <= 'z') ? run(lc) : 0;
        switch (n ? lc : '\0') {
        case 'y': out += n <= 2 ? Pad(f.year % 100, 2) : Pad(f.year, 4); break;
        // This is the month even beside h; minutes are n. Adding 11 modulo 12 turns month 1 into
        // index 0 and keeps month 0 inside the table.
        case 'm':
            if (n >= 4)
                out += kLongMonths[(f.month + 11) % 12];
            else if (n == 3)
                out += kShortMonths[(f.month + 11) % 12];
            else
                out += Pad(f.month, int(n));
            break;
        case 'd':
            if (n >= 4)
                out += kLongDays[DayOfWeek(t) - 1];
            else if (n == 3)
                out += kShortDays[DayOfWeek(t) - 1];
            else
                out += Pad(f.day, int(n));
            break;
        case 'h': out += Pad(f.hour, n >= 2 ? 2 : 1); break;
        case 'n': out += Pad(f.min, n >= 2 ? 2 : 1); break;
        case 's': out += Pad(f.sec, n >= 2 ? 2 : 1); break;
        case 'z': out += Pad(f.msec, n >= 3 ? 3 : 1); break;
        // Copies one character, unknown letters included; n = 1 is needed because n is 0 for a
        // non-letter and the loop would not advance.
        default:
            out += c;
            n = 1;
            break;
        }
        i += n;
    }
    return out;
}
