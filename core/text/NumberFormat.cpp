/*
 * Turns numbers, times and dates into display text and parses typed numbers back. Floats are
 * expanded to a decimal digit string, rounded there once and then laid out around the locale's
 * decimal point, so no binary rounding happens in between. Times are reduced to whole ticks first
 * and then split into fields. The functions keep no state of their own, and a no-value marker or
 * an unusable argument mostly comes out as empty text.
 */
#include "core/text/NumberFormat.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/text/LanguageList.h"
#include "core/text/NumericHelpers.h"
#include "platform/base/Exception.h"
#include "platform/base/Locale.h"
#include "platform/base/Numeric.h"

namespace {

// Significant digits of the framework's float formatting.
constexpr int kPrecision = 15;

// Rounds a digit string half away from zero to `keep` digits (keep >= 0);
// returns true when the rounding carried out of the first digit.
bool RoundDigits(std::string& digits, int keep)
{
    // Short strings are not padded here; FloatToText supplies zeros for positions past the end.
    if (keep >= int(digits.size())) return false;
    bool up = digits[size_t(keep)] >= '5';
    digits.resize(size_t(keep));
    if (!up) return false;
    for (int i = keep - 1; i >= 0; --i) {
        if (digits[size_t(i)] < '9') {
            ++digits[size_t(i)];
            return false;
        }
        digits[size_t(i)] = '0';
    }
    // Every kept digit was 9 and is now 0, so the caller must put a 1 in front: "996" kept to 2
    // digits becomes "00", then "100". With keep 0 the string is empty and that 1 is the whole
    // number, as when 0.6 is shown as "1".
    return true;
}

}  // namespace

AnsiString IntToZeroPaddedStr(int v, int digits)
{
    if (digits < 1 || v == 0x7FFFFFFF) return {};
    // Negating as unsigned gives INT_MIN its magnitude 2147483648, where a signed negation would
    // overflow.
    std::uint32_t u = v < 0 ? 0u - std::uint32_t(v) : std::uint32_t(v);
    AnsiString s(size_t(digits), '0');
    // Fills from the right and stops when the number or the room runs out, so 1234 in 2 digits
    // gives "34" and 7 in 3 gives "007".
    for (int i = digits - 1; i >= 0 && u; --i) {
        s[size_t(i)] = char('0' + u % 10);
        u /= 10;
    }
    return s;
}

AnsiString FloatToText(float v, int digits)
{
    if (v == FLT_MAX) return {};
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    if (digits < 0) digits = 0;
    if (digits > 18) digits = 18;

    // Exact enough decimal expansion: 18 significant digits and the exponent.
    char buf[64];
    // The sign is taken off here and read later from v, so the digit string holds magnitude only.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(double(v)), std::chars_format::scientific, 17);
    std::string sci(buf, res.ptr);
    size_t e = sci.find('e');
    std::string mant = sci.substr(0, e);
    int exp10 = std::stoi(sci.substr(e + 1));  // value = d.ddd * 10^exp10
    std::string ds;
    for (char c : mant)
        if (c != '.') ds += c;
    bool negative = std::signbit(v);
    if (double(v) == 0.0) {
        ds.assign(1, '0');
        exp10 = 0;
    }
    // 1234.5 has exponent 3 and so 4 integer digits; 0.05 has exponent -2 and gives -1, meaning
    // one zero stands between the point and its first digit.
    int intDigits = exp10 + 1;  // digits before the decimal point

    if (intDigits > kPrecision) {
        // Too large for fixed notation: general format with an exponent.
        if (RoundDigits(ds, kPrecision)) {
            ds.insert(ds.begin(), '1');
            // The mantissa must stay at 15 digits, so the extra place goes into the exponent
            // instead.
            ds.pop_back();
            ++exp10;
        }
        while (ds.size() > 1 && ds.back() == '0') ds.pop_back();
        AnsiString s = negative ? "-" : "";
        s += ds[0];
        if (ds.size() > 1) {
            s += LocaleDecimalPoint();
            s += ds.substr(1);
        }
        return s + "E" + std::to_string(exp10);
    }

    // Round at the requested decimals, never beyond 15 significant digits.
    int keep = std::min(intDigits + digits, kPrecision);
    // The first nonzero digit lies at least two places beyond the last one shown, so the value can
    // only round to zero: 0.004 with 1 decimal gives keep -1.
    if (keep < 0) {
        ds.assign(1, '0');
        intDigits = 1;
    } else {
        if (RoundDigits(ds, keep)) {
            ds.insert(ds.begin(), '1');
            // The carry adds an integer place: 9.96 with 1 decimal turns from "996" into "100"
            // with 2 integer digits, shown as 10.0.
            ++intDigits;
        }
    }
    // Place the digits around the decimal point; no sign on a shown zero.
    auto digit = [&](int idx) { return idx >= 0 && idx < int(ds.size()) ? ds[size_t(idx)] : '0'; };
    AnsiString s;
    // Tested after rounding, so -0.04 with 1 decimal is shown as 0.0 without a sign.
    if (negative && ds.find_first_not_of('0') != std::string::npos) s += '-';
    if (intDigits <= 0) s += '0';
    for (int i = 0; i < intDigits; ++i) s += digit(i);
    if (digits > 0) {
        s += LocaleDecimalPoint();
        // A negative index yields the zeros after the point: 0.05 with 2 decimals reads positions
        // -1 and 0, giving "05".
        for (int i = 0; i < digits; ++i) s += digit(intDigits + i);
    }
    return s;
}

bool TryTextToFloat(const AnsiString& text, float& value)
{
    std::size_t first = text.find_first_not_of(" \t");
    std::size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos) return false;
    std::string digits = text.substr(first, last - first + 1);
    const char point = LocaleDecimalPoint();
    if (point != '.')
        for (char& c : digits)
            if (c == point) c = '.';
    // std::from_chars accepts a leading minus but no plus, and only "." as decimal point, hence
    // the replacement above.
    if (!digits.empty() && digits[0] == '+') digits.erase(0, 1);
    double v = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, v, std::chars_format::general);
    // stop must reach the end, or "12 mm" would pass as 12. The finite test is needed because
    // from_chars also reads "inf" and "nan". value is written only after every check has passed.
    if (error != std::errc() || stop != end || !std::isfinite(v) || std::fabs(v) > FLT_MAX) return false;
    value = float(v);
    return true;
}

AnsiString IntToGroupedStr(unsigned v)
{
    std::string digits = std::to_string(v);
    AnsiString s;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A blank goes in where the digits still to come are a multiple of three; i > 0 prevents a
        // leading one for lengths such as 6.
        if (i && (digits.size() - i) % 3 == 0) s += ' ';
        s += digits[i];
    }
    return s;
}

AnsiString SamplesToTimeText(int samples, int samplesPerSecond)
{
    if (samplesPerSecond <= 0) return {};
    // Tenths of a second, truncated; the product is 64-bit because samples * 10 can exceed an int.
    // 66150 samples at 44100 give 15, shown as "0:01.5".
    std::int64_t t = std::int64_t(samples) * 10 / samplesPerSecond;
    if (t < 0) t = 0;
    AnsiString s = "0:00.0";
    s[5] = char('0' + t % 10);
    t /= 10;
    s[3] = char('0' + t % 10);
    t /= 10;
    // Tens of seconds run from 0 to 5, so this step divides by 6 and the rest is whole minutes.
    s[2] = char('0' + t % 6);
    t /= 6;
    s[0] = char('0' + t % 10);
    return s;
}

AnsiString TimeSpanToText(double days, int fraction)
{
    // A negative span is its length with a sign; absurd spans are clamped.
    AnsiString s = days < 0 ? "-" : "";
    // Rounds to whole milliseconds before splitting, so a carry reaches every field: 59.9996 s
    // becomes 60000 ms and reads "1:00". The fraction digits below are then cut, not rounded.
    double x = std::fabs(days) * 86400000.0 + 0.5;
    constexpr double kLimit = 1e16;
    // NaN and huge values are caught before the cast, since converting a double outside the
    // integer's range is undefined.
    std::int64_t ms = std::isnan(x) ? 0 : x >= kLimit ? std::int64_t(kLimit) : std::int64_t(x);
    std::int64_t h = ms / 3600000, m = (ms % 3600000) / 60000, sec = (ms % 60000) / 1000, r = ms % 1000;
    char buf[64];
    if (h > 0)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", (long long)h, (long long)m, (long long)sec);
    else if (m > 0)
        std::snprintf(buf, sizeof buf, "%lld:%02lld", (long long)m, (long long)sec);
    else
        std::snprintf(buf, sizeof buf, "%lld", (long long)sec);
    s += buf;
    if (fraction == 1)
        std::snprintf(buf, sizeof buf, ".%lld", (long long)(r / 100));
    else if (fraction == 2)
        std::snprintf(buf, sizeof buf, ".%02lld", (long long)(r / 10));
    else if (fraction >= 3)
        std::snprintf(buf, sizeof buf, ".%03lld", (long long)r);
    else
        buf[0] = '\0';
    return s + buf;
}

AnsiString DateTimeToText(TDateTime t, byte mode)
{
    if (t == 0) return {};
    const char* format;
    switch (mode) {
    case 0: format = "yyyy-mm-dd, dddd, hh:nn:ss"; break;
    case 1: format = "yyyy-mm-dd, hh:nn:ss"; break;
    case 2: format = "yyyy-mm-dd"; break;
    case 3: format = "hh:nn:ss"; break;
    default: return {};
    }
    AnsiString s = FormatDateTime(format, t);
    if (mode != 2) {
        // Truncated, so 999 ms gives 99 and never a third digit.
        int hundredths = DecodeDateTime(t).msec / 10;  // 0..99
        s += '.';
        s += char('0' + hundredths / 10);
        s += char('0' + hundredths % 10);
    }
    return s;
}

int HexTextToInt(const AnsiString& text)
{
    int v = 0;
    // Without settings yet the current language is 0 (see LanguageList.h).
    if (!TryHexTextToInt(text, v)) throw Exception("'" + text + "'" + LanguageText(210019));
    return v;
}
