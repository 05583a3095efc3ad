/*
 * Turns dates and times into text by the patterns of the C locale. A pattern from nl_langinfo is
 * expanded where it needs to be, stripped of its seconds for the short time, and handed to
 * strftime with the fields of the TDateTime. The locale is asked on each call, so a later
 * setlocale shows at once.
 */
#include "platform/base/Locale.h"

#include <langinfo.h>

#include <clocale>
#include <ctime>
#include <string>

namespace {

// The composite conversions spelled out, so seconds can be taken away.
std::string ExpandTimeFormat(std::string format)
{
    const struct {
        const char* from;
        const char* to;
    } composites[] = {{"%T", "%H:%M:%S"}, {"%r", "%I:%M:%S %p"}, {"%R", "%H:%M"}};
    // The search ends because no expansion contains its own composite.
    for (const auto& c : composites)
        for (std::size_t at = format.find(c.from); at != std::string::npos; at = format.find(c.from, at))
            format.replace(at, 2, c.to);
    return format;
}

// A format without its seconds field and the separator before it.
std::string WithoutSeconds(std::string format)
{
    const std::size_t at = format.find("%S");
    if (at == std::string::npos) return format;
    std::size_t from = at;
    // "%H:%M:%S" becomes "%H:%M"; a space stays, as does what follows the seconds.
    if (from > 0 && format[from - 1] != '%' && format[from - 1] != ' ') --from;
    format.erase(from, at + 2 - from);
    return format;
}

AnsiString Format(TDateTime t, const std::string& format)
{
    const DateTimeFields f = DecodeDateTime(t);
    if (f.year < 1) return {};
    std::tm tm{};
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.min;
    tm.tm_sec = f.sec;
    tm.tm_wday = DayOfWeek(t) - 1;
    char text[128];
    // strftime returns 0 when the text does not fit, which leaves the result empty.
    const std::size_t n = std::strftime(text, sizeof text, format.c_str(), &tm);
    return AnsiString(text, n);
}

}  // namespace

char LocaleDecimalPoint()
{
    const std::lconv* lc = std::localeconv();
    return lc && lc->decimal_point && lc->decimal_point[0] ? lc->decimal_point[0] : '.';
}

AnsiString LocaleShortDate(TDateTime t) { return Format(t, nl_langinfo(D_FMT)); }

AnsiString LocaleShortTime(TDateTime t) { return Format(t, WithoutSeconds(ExpandTimeFormat(nl_langinfo(T_FMT)))); }

AnsiString LocaleLongTime(TDateTime t) { return Format(t, ExpandTimeFormat(nl_langinfo(T_FMT))); }
