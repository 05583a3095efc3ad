/*
 * Rescales a table of temperature and signal points in three passes over copies. The first pass
 * mixes the ambient signal into the table by emissivity, the second stretches the result linearly
 * so that its signals at the two measured temperatures match the measured ones, and the third
 * takes the ambient share out again. Each refusal returns before the last loop, the one place that
 * writes to the caller's points.
 */
#include "device/CalibRecalc.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/Numeric.h"

namespace {

const char* const kNotMonotonic = "Tablia źródłowa nie jest monotoniczna !";
const char* const kT1AboveT2 = "Temperatura pierwszego punktu kalibracyjnego musi być niższa niż drugiego !";
const char* const kTempGap = "Za mała różnica temperatur pomiędzy punktami kalibracyjnymi !";
const char* const kS1AboveS2 = "Sygnał dla pierwszego punktu kalibracyjnego musi być niższy niż drugiego !";
const char* const kSignalGap = "Za mała różnica sygnału pomiędzy punktami kalibracyjnymi !";
const char* const kEmissivity = "Emisyjność wzorca powinna być wyższa niż 0.8 !";
const char* const kTAmbOutside =
    "TAmb musi się zawierać pomiędzy pierwszym a ostatnim punktem w tablicy źródłowej !";
const char* const kT1Outside =
    "Temperatura pierwszego punktu kalibracyjnego musi zawieraćpomiędzy pierwszym a ostatnim punktem w tablicy "
    "źródłowej !";
const char* const kT2Outside =
    "Temperatura drugiego punktu kalibracyjnego musi się zawierać pomiędzy pierwszym a ostatnim punktem w tablicy "
    "źródłowej !";
const char* const kTAmbRange = "Za mała lub za duża wartość temperatury otoczenia !";
const char* const kEqualTemps = "Tablica źródłowa zawiera sąsiednie punkty o równej temperaturze !";
const char* const kEqualSignals = "Sygnały tablicy dla obu punktów kalibracyjnych są równe !";

struct Entry {
    double T;
    int S;
};

enum class Found {
    No,
    Yes,
    Flat  // the bracketing pair has one temperature: no slope to follow
};

// The signal at t on the pair i, i + 1, which brackets t.
Found OnPair(const std::vector<Entry>& table, std::size_t i, double t, double& signal)
{
    const Entry& a = table[i];
    const Entry& b = table[i + 1];
    // Both ends belong to the pair, so a temperature on a shared point already matches the earlier
    // pair.
    if (!(a.T <= t && t <= b.T)) return Found::No;
    if (a.T == b.T) return Found::Flat;
    // For points (20, 1000) and (30, 2000), t = 25 gives 1000 * 5 / 10 + 1000 = 1500. The cast
    // comes before the subtraction so that it cannot overflow an int.
    signal = (double(b.S) - a.S) * (t - a.T) / (b.T - a.T) + a.S;
    return Found::Yes;
}

// The signal at t on the first pair that brackets it.
Found SignalAt(const std::vector<Entry>& table, double t, double& signal)
{
    for (std::size_t i = 0; i + 1 < table.size(); ++i)
        if (const Found f = OnPair(table, i, t, signal); f != Found::No) return f;
    return Found::No;
}

}  // namespace

std::string RecalcCalibPoints(CalibPoint* points, int count, const RecalcValues& v)
{
    const char* message = nullptr;
    // The 64-bit sum lets 50 be added to a signal near the top of the 32-bit range without
    // overflow.
    for (int i = 0; i + 1 < count && !message; ++i)
        if (points[i].Temp + 0.1f >= points[i + 1].Temp && std::int64_t(points[i].ADC) + 50 >= points[i + 1].ADC)
            message = kNotMonotonic;
    if (!message && v.T1 > v.T2) message = kT1AboveT2;
    if (!message && v.T1 + 10 > v.T2) message = kTempGap;
    const double s1 = v.ADC1, s2 = v.ADC2, e = v.Emis;
    if (!message && s1 > s2) message = kS1AboveS2;
    if (!message && s1 + 100 > s2) message = kSignalGap;
    // Without a !message test, a low emissivity replaces whatever message was found above. The
    // limit also keeps the final division by e away from zero.
    if (v.Emis < 0.8f) message = kEmissivity;
    if (message) return message;

    std::vector<Entry> source;
    // Fewer than two points form no pair, so such a table is refused below as not containing TAmb.
    for (int i = 0; i < count; ++i) source.push_back({points[i].Temp, points[i].ADC});
    double sa = 0;
    const Found ambient = SignalAt(source, v.TAmb, sa);
    if (ambient == Found::No) return kTAmbOutside;
    if (ambient == Found::Flat) return kEqualTemps;

    std::vector<Entry> a = source;
    // With e = 0.875 and sa = 1000, a signal of 2000 becomes 1750 + 125 = 1875, what a black body
    // of that emissivity would show.
    for (Entry& entry : a) entry.S = TruncToInt(e * entry.S + (1 - e) * sa);
    std::optional<double> sigA, sigB;
    for (std::size_t i = 0; i + 1 < a.size() && (!sigA || !sigB); ++i) {
        double s = 0;
        if (const Found f = OnPair(a, i, v.T1, s); f == Found::Flat)
            return kEqualTemps;
        else if (f == Found::Yes)
            sigA = s;
        if (const Found f = OnPair(a, i, v.T2, s); f == Found::Flat)
            return kEqualTemps;
        else if (f == Found::Yes)
            sigB = s;
    }
    if (!sigA) return kT1Outside;
    if (!sigB) return kT2Outside;
    // The next pass divides by this difference.
    if (*sigA == *sigB) return kEqualSignals;

    std::vector<Entry> b = a;
    // With table signals 1000 and 2000 at T1 and T2, measured as 1100 and 2300, an entry of 1500
    // becomes 500 * 1200 / 1000 + 1100 = 1700.
    for (Entry& entry : b) entry.S = TruncToInt((entry.S - *sigA) * (s2 - s1) / (*sigB - *sigA) + s1);
    double sb = 0;
    const Found reflected = SignalAt(b, v.TAmb, sb);
    if (reflected == Found::No) return kTAmbRange;
    if (reflected == Found::Flat) return kEqualTemps;

    // Inverts the first pass, with the ambient signal read from the rescaled table: e = 0.875, sb
    // = 1000 and 1875 give (1875 - 125) / 0.875 = 2000.
    for (int i = 0; i < count; ++i) points[i].ADC = TruncToInt((b[std::size_t(i)].S - (1 - e) * sb) / e);
    return {};
}
