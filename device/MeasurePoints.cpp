/*
 * Turns temperature lists into text and back, and moves that text to and from files. Reading takes
 * the text line by line, lets ReadNumber decide whether a line counts, and stops at the point
 * limit.
 */
#include "device/MeasurePoints.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/base/Files.h"

namespace {

// Room for 1024 points with comments and blank lines round them.
constexpr std::int64_t kMaxListBytes = 1 << 20;

bool ReadNumber(std::string_view line, float& value)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!line.empty() && blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && blank(line.back())) line.remove_suffix(1);
    // from_chars accepts a minus but no plus, so "+25.5" needs its sign taken off first.
    if (!line.empty() && line.front() == '+') line.remove_prefix(1);
    double v = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), v);
    // The end must be reached, so "12 C" is refused as a whole; isfinite turns away "inf" and
    // "nan", which from_chars reads as numbers.
    if (line.empty() || error != std::errc() || end != line.data() + line.size() || !std::isfinite(v)) return false;
    // Limited as a double: a value beyond the float range has no float.
    value = float(std::clamp(v, double(kMinPointTemp), double(kMaxPointTemp)));
    return true;
}

}  // namespace

float LimitPointTemp(float celsius)
{
    // Written as a negation so that NaN, which fails each comparison, gives the lower limit.
    if (!(celsius >= kMinPointTemp)) return kMinPointTemp;
    return celsius > kMaxPointTemp ? kMaxPointTemp : celsius;
}

std::string MeasurePointsText(const std::vector<float>& points)
{
    std::string text;
    for (float p : points) {
        // Points within the range need six characters at most, as in "-100.0"; a huge float whose
        // digits do not fit is left out.
        char buffer[32];
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, double(p), std::chars_format::fixed, 1);
        if (error != std::errc()) continue;
        text.append(buffer, end).append("\r\n");
    }
    return text;
}

std::vector<float> ParseMeasurePoints(std::string_view text, bool& full)
{
    std::vector<float> points;
    full = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        float value = 0;
        if (!ReadNumber(line, value)) continue;
        // Tested after the line has read as a number, so comments behind the 1024th point do not
        // set full.
        if (int(points.size()) == kMaxMeasurePoints) {
            full = true;
            break;
        }
        points.push_back(value);
    }
    return points;
}

bool SaveMeasurePoints(const std::string& fileName, const std::vector<float>& points)
{
    return WriteFileReplacing(fileName, MeasurePointsText(points));
}

bool LoadMeasurePoints(const std::string& fileName, std::vector<float>& points, bool& full)
{
    std::string data;
    if (!ReadFileToString(fileName, data, kMaxListBytes)) return false;
    points = ParseMeasurePoints(data, full);
    return true;
}
