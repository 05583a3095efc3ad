/*
 * Turns a handful of calibration points into a temperature for every 256th signal code, and moves
 * points and tables through TAB-separated text and a binary image. MakeCalibTable picks the
 * segment for each code and interpolates on it. The two text readers share SplitTabFields and pass
 * over lines that do not convert, so one bad line does not spoil the rest.
 */
#include "device/CalibTable.h"

#include <algorithm>

#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "platform/base/Numeric.h"

namespace {

// The end of the code range, 256 entries of 256 codes. The last entry stands at code 65280, so
// this end serves as an extrapolation target and is not stored.
constexpr double kCodeEnd = 65536.0;

// value(c) on the segment from (x0, y0) to (x1, y1), stored as a float.
float OnSegment(double x0, double y0, double x1, double y1, double c)
{
    // Divides by x1 - x0, so both ends must differ. Strictly rising signals ensure that between
    // points, and the branch conditions in MakeCalibTable do so for the two end segments.
    return float((y1 - y0) * (c - x0) / (x1 - x0) + y0);
}

std::string TempText(float celsius, int digits) { return TemperatureToText(celsius, tuCelsius, digits, false); }

// A camera temperature of a points text: empty is "no value".
bool ReadOptionalTemp(const std::string& piece, float& value)
{
    if (piece.empty()) {
        value = NoCalibFloat;
        return true;
    }
    return TryTextToFloat(piece, value);
}

}  // namespace

bool MakeCalibTable(const CalibPoint* points, int count, CalibTableEntries& table)
{
    if (points == nullptr || count < 2) return false;
    for (int k = 1; k < count; ++k)
        if (points[k].ADC <= points[k - 1].ADC) return false;
    const auto S = [points](int k) { return double(points[k].ADC); };
    const auto T = [points](int k) { return double(points[k].Temp); };
    const int n = count;
    // With strictly rising signals every code lies in exactly one segment:
    // below the first point, between two points, or from the last point up.
    for (int i = 0; i < VCalib::TableSize; ++i) {
        const double c = 256.0 * i;
        if (c < S(0)) {
            // Carries the first segment's slope down to code 0. Points (1000, 10) and (2000, 20)
            // give t0 = 0, and entry 1, code 256, becomes 2.56.
            const double t0 = T(0) - (T(1) - T(0)) * S(0) / (S(1) - S(0));
            table[i] = OnSegment(0, t0, S(0), T(0), c);
        } else if (c >= S(n - 1)) {
            // The same points give tn = 10 * 63536 / 1000 + 20 = 655.36, so entry 8, code 2048,
            // becomes 20.48.
            const double tn = (T(n - 1) - T(n - 2)) * (kCodeEnd - S(n - 1)) / (S(n - 1) - S(n - 2)) + T(n - 1);
            table[i] = OnSegment(S(n - 1), T(n - 1), kCodeEnd, tn, c);
        } else {
            // Finds the first point whose signal lies above c. The two branches before leave c
            // between the first and last signal, so s is 1 to n - 1 and both s - 1 and s are
            // valid.
            const int s = int(std::upper_bound(points, points + n, c, [](double v, const CalibPoint& p) {
                              return v < double(p.ADC);
                          }) - points);
            table[i] = OnSegment(S(s - 1), T(s - 1), S(s), T(s), c);
        }
    }
    return true;
}

std::string CalibTableFileBytes(const CalibTableEntries& table)
{
    std::string bytes(2 * VCalib::TableSize, '\0');
    for (int i = 0; i < VCalib::TableSize; ++i) {
        // 25.5 is stored as 255, and -25.5 as -254 because -254.5 is cut toward zero. Clamping
        // first keeps the 16-bit cast from wrapping.
        const int tenths = std::clamp(TruncToInt(double(table[i]) * 10 + 0.5), -32768, 32767);
        // The unsigned copy makes the shifts below well defined and independent of the host's byte
        // order: -254 is 0xFF02, written as 02 FF.
        const auto word = std::uint16_t(std::int16_t(tenths));
        bytes[std::size_t(2 * i)] = char(word & 0xFF);
        bytes[std::size_t(2 * i + 1)] = char(word >> 8);
    }
    return bytes;
}

int SplitTabFields(TStringList& list, const std::string& line)
{
    list.Clear();
    std::size_t start = 0;
    // After a final TAB, start equals the line's size, which ends the loop before an empty last
    // piece is added.
    while (start < line.size()) {
        const std::size_t tab = line.find('\t', start);
        if (tab == std::string::npos) {
            list.Add(line.substr(start));
            break;
        }
        list.Add(line.substr(start, tab - start));
        start = tab + 1;
    }
    return list.Count();
}

std::string CalibPointsText(const CalibPoint* points, int count)
{
    TStringList lines;
    lines.Add("Index\tTemp\tADC\tTSht\tTOpt\tTCas");
    for (int i = 0; i < count; ++i) {
        const CalibPoint& p = points[i];
        lines.Add(std::to_string(i) + "\t" + TempText(p.Temp, 1) + "\t" + std::to_string(p.ADC) + "\t" +
                  TempText(p.TSht, 2) + "\t" + TempText(p.TOpt, 2) + "\t" + TempText(p.TCas, 2));
    }
    return lines.Text();
}

int ReadCalibPointsText(const std::string& text, CalibPoint* points)
{
    TStringList lines;
    lines.SetText(text);
    if (lines.Count() == 0) return -1;
    TStringList pieces;
    int count = 0;
    for (int i = 0; i < lines.Count() && count < MaxCalibPoints; ++i) {
        const int n = SplitTabFields(pieces, lines[i]);
        if (n < 3) continue;
        // A fresh point for each line keeps values of a half-converted line from leaking into the
        // next one.
        CalibPoint p;
        int index = 0;
        if (!TryTextToInt(pieces[0], index) || !TryTextToFloat(pieces[1], p.Temp) || !TryTextToInt(pieces[2], p.ADC))
            continue;
        if (n > 3 && !ReadOptionalTemp(pieces[3], p.TSht)) continue;
        if (n > 4 && !ReadOptionalTemp(pieces[4], p.TOpt)) continue;
        if (n > 5 && !ReadOptionalTemp(pieces[5], p.TCas)) continue;
        // The index piece must be a number but does not place the point; accepted lines are packed
        // in text order.
        points[count++] = p;
    }
    return count;
}

std::string CalibTableText(const CalibTableEntries& table)
{
    TStringList lines;
    lines.Add("Index\tTemp");
    for (int i = 0; i < VCalib::TableSize; ++i) lines.Add(std::to_string(i) + "\t" + FloatToText(table[i], 1));
    return lines.Text();
}

bool ReadCalibTableText(const std::string& text, CalibTableEntries& table)
{
    TStringList lines;
    lines.SetText(text);
    if (lines.Count() == 0) return false;
    TStringList pieces;
    for (int i = 1; i < lines.Count(); ++i) {
        if (SplitTabFields(pieces, lines[i]) < 2) continue;
        int index = 0;
        float value = 0;
        if (!TryTextToInt(pieces[0], index) || !TryTextToFloat(pieces[1], value)) continue;
        // Indexes outside the table are ignored, lines may come in any order, and the last of
        // several lines for one index wins.
        if (index >= 0 && index < VCalib::TableSize) table[index] = value;
    }
    return true;
}
