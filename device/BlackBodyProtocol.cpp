/*
 * Builds the calibrators' command bytes and turns their reply lines into set-points or
 * temperatures, with the type number choosing the protocol. Outgoing values become text through
 * FixedText or MakeOmegaValueText. An incoming line is searched for a marker, cut after it, parsed
 * by the protocol's number reader and wrapped by Reply, which falls back to the None kind when no
 * value was read. The functions share no changing state, so they can be called in any order.
 */
#include "device/BlackBodyProtocol.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr std::string_view kFlukeTemperature = "t:";
constexpr std::string_view kFlukeSetpoint = "set:";
constexpr std::string_view kOmegaTemperature = "#01R00=";
constexpr std::string_view kOmegaSetpoint = "#01R01=";
// Serves both as the start of the set command and as the marker that finds its echo, so a change
// here affects sending and recognition alike.
constexpr std::string_view kOmegaSetEcho = "#01M01";
constexpr int kOmegaFractionDigits = 6;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number followed by a word, blanks allowed before either, as the
// calibrator's "35.02 C"; the word may follow the number directly.
std::optional<float> ReadNumberAndWord(std::string_view text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && IsSpace(*p)) ++p;
    bool negative = false;
    // from_chars accepts a minus but no plus, so the sign is taken off here and put back on
    // return.
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // No second sign: from_chars would take "+-1" as -1.
    if (p < end && (*p == '+' || *p == '-')) return std::nullopt;
    float value;
    const auto [rest, error] = std::from_chars(p, end, value, std::chars_format::general);
    // The general format also accepts "inf" and "nan", which the finite test turns away.
    if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
    p = rest;
    while (p < end && IsSpace(*p)) ++p;
    // A number with nothing but blanks after it is refused: "35.02 C" gives 35.02, "35.02" gives
    // nothing.
    if (p == end) return std::nullopt;
    return negative ? -value : value;
}

std::optional<float> AsFloat(std::optional<double> value)
{
    // Written as a negated comparison so that NaN fails too. The range is tested before the cast
    // because converting a double beyond float's range is undefined.
    if (!value || !(std::fabs(*value) <= double(std::numeric_limits<float>::max()))) return std::nullopt;
    return float(*value);
}

std::string_view After(std::string_view line, std::string_view marker)
{
    // The marker must be in the line, so callers test Contains first; otherwise npos plus the
    // marker's size would wrap round to a meaningless offset.
    return line.substr(line.find(marker) + marker.size());
}

bool Contains(std::string_view line, std::string_view marker) { return line.find(marker) != std::string_view::npos; }

TBlackBodyReply Reply(TBlackBodyReply::TKind kind, std::optional<float> value)
{
    if (!value) return {};
    return {kind, *value};
}

std::string FixedText(double value, int decimals)
{
    // The largest double has 309 integer digits, so the buffer has room for it with a sign, a
    // point and the one decimal used here.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace

bool ValidBlackBodyType(int type) { return type >= 0 && type < kBlackBodyTypeCount; }

bool IsOmegaBlackBody(int type) { return type == bbOmegaBB4A || type == bbOmegaBB701; }

std::string BlackBodyTypeName(int type)
{
    // The order must follow the values of TBlackBodyType, which index this array.
    static const char* const names[kBlackBodyTypeCount] = {"FLUKE 9132", "FLUKE 9133", "OMEGA BB-4A", "OMEGA BB701"};
    return ValidBlackBodyType(type) ? names[type] : "";
}

TSerialLineSettings BlackBodyLineSettings(int type)
{
    if (IsOmegaBlackBody(type)) return {1200, 7, 'O', 2};
    return {2400, 8, 'N', 1};
}

float BlackBodyTolerance(int type)
{
    switch (type) {
    case bbFluke9132: return 0.2f;
    case bbOmegaBB4A: return 1.0f;
    // Takes in bbFluke9133 and bbOmegaBB701 as well as unknown types.
    default: return 0.1f;
    }
}

std::string BlackBodyTemperatureQuery(int type)
{
    if (!ValidBlackBodyType(type)) return {};
    return IsOmegaBlackBody(type) ? "#01R00\r\n" : "t\r\n";
}

std::string BlackBodySetpointQuery(int type)
{
    if (!ValidBlackBodyType(type)) return {};
    return IsOmegaBlackBody(type) ? "#01R01\r\n" : "s\r\n";
}

std::string BlackBodySetCommand(int type, double setpoint)
{
    if (!ValidBlackBodyType(type) || !std::isfinite(setpoint)) return {};
    // The BB701 gets one decimal and the BB-4A none, though the point stays: 35.96 goes out as
    // "#01M01 36.0" or "#01M01 36." before the CR and LF.
    if (IsOmegaBlackBody(type))
        return std::string(kOmegaSetEcho) + MakeOmegaValueText(setpoint, type == bbOmegaBB701 ? 1 : 0) + "\r\n";
    // The query after the set makes the calibrator confirm the new set-point.
    return std::string("s:").append(FixedText(setpoint, 1)).append("\r\ns\r\n");
}

std::string MakeOmegaValueText(double value, int decimals)
{
    if (!std::isfinite(value) || decimals < 0 || decimals > kOmegaFractionDigits) return {};
    // All digits of the rounded value, then the point put in.
    const double scaled = std::round(std::fabs(value) * std::pow(10.0, decimals));
    // A finite value can still overflow when multiplied by the power of ten.
    if (!std::isfinite(scaled)) return {};
    std::string digits = FixedText(scaled, 0);
    // Pads with zeros so that at least one digit stands before the point: 0.05 with two decimals
    // gives "5", then "005", then "0.05".
    if (digits.size() <= std::size_t(decimals)) digits.insert(0, std::size_t(decimals) + 1 - digits.size(), '0');
    const std::size_t point = digits.size() - std::size_t(decimals);
    std::string text(1, value < 0 && scaled != 0 ? '-' : ' ');
    text.append(digits, 0, point).append(".").append(digits, point);
    return text;
}

std::optional<double> ReadOmegaNumber(std::string_view text)
{
    // An instrument may add a letter or a blank anywhere: whatever is not a
    // digit, a separator or a minus sign is passed over.
    double integer = 0, fraction = 0, weight = 0.1;
    bool negative = false, inFraction = false, anyDigit = false;
    int fractionDigits = 0;
    for (const char c : text) {
        if (IsDigit(c)) {
            anyDigit = true;
            if (!inFraction) {
                integer = integer * 10 + (c - '0');
            } else if (fractionDigits++ < kOmegaFractionDigits) {
                fraction += (c - '0') * weight;
                weight /= 10;
            }
        } else if (c == '.' || c == ',') {
            // A further separator changes nothing, so "1.2.3" reads as 1.23.
            inFraction = true;
        } else if (c == '-') {
            negative = true;
        }
    }
    // A reply without a digit holds no reading, and some 310 digits overflow
    // to infinity, which no reading can be.
    const double value = integer + fraction;
    if (!anyDigit || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

TBlackBodyReply RecognizeBlackBodyReply(int type, std::string_view line)
{
    if (!ValidBlackBodyType(type)) return {};
    if (IsOmegaBlackBody(type)) {
        if (Contains(line, kOmegaSetpoint))
            return Reply(TBlackBodyReply::Setpoint, AsFloat(ReadOmegaNumber(After(line, kOmegaSetpoint))));
        if (Contains(line, kOmegaSetEcho))
            return Reply(TBlackBodyReply::Setpoint, AsFloat(ReadOmegaNumber(After(line, kOmegaSetEcho))));
        // Only the text after the marker is parsed, because the marker's own digits would count:
        // "#01R00=35.2" read whole would give 10035.2.
        if (Contains(line, kOmegaTemperature))
            return Reply(TBlackBodyReply::Temperature, AsFloat(ReadOmegaNumber(After(line, kOmegaTemperature))));
        return {};
    }
    // "set:" holds "t:", so it goes first.
    if (Contains(line, kFlukeSetpoint))
        return Reply(TBlackBodyReply::Setpoint, ReadNumberAndWord(After(line, kFlukeSetpoint)));
    if (Contains(line, kFlukeTemperature))
        return Reply(TBlackBodyReply::Temperature, ReadNumberAndWord(After(line, kFlukeTemperature)));
    return {};
}

TSerialLineSettings ProtectorLineSettings() { return {19200, 8, 'N', 1}; }
