/*
 * Checks how a thermogram's raw codes become temperatures. The record builds a table with one
 * temperature per 16-bit code for a given emissivity, out of calibration, measuring parameters and
 * the current frame, and the buffer and array calls look each sample up in such a table. The first
 * tests check single table entries with simple calibrations. The scene tests then work the same
 * formula out again in double precision and change one influence at a time. The remaining tests
 * cover windows, areas with their own emissivity, raw frames, display planes, refusals that must
 * leave the output alone, and rotation of frames and areas together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/records/QuirnRecord.h"
#include "core/records/TempConversion.h"
#include "core/text/NumberFormat.h"
#include "core/thermal/RowBands.h"
#include "core/thermal/TempBuffer.h"

namespace {

constexpr float X = FLT_MAX;  // no value

// A table-model calibration whose curve is 10 + raw / 256 degrees, read
// through a thermogram whose emissivity 1 and distance 0.5 m make every
// correction vanish: exact table entry c is then the curve at c.
void MakeLinearCalib(VCalib& c)
{
    // Table entries lie 256 codes apart, so code 4096 falls on entry 16 and gives 26 degrees. TMin
    // is set below the curve's start at 10, which lets a test tell a result clamped to TMin from
    // one read out of the table.
    c.Clear();
    for (int i = 0; i < VCalib::TableSize; ++i) c.Table[i] = 10.0f + float(i);
    c.TMin = -5.0f;
    c.TMax = 500.0f;
}

// Polynomial: raw = 100 K, so 0..100 degrees span codes 27315..37315.
void MakePolynomialCalib(VCalib& c)
{
    // Code = 100 * (t + 273.15), so 0 degrees is 27315. Clear comes first, so that the terms not
    // set here take no part.
    c.Clear();
    c.Model = VCalib::PolynomialModel;
    c.CCal0 = 0.0f;
    c.CCal1 = 100.0f;
    c.TMin = 0.0f;
    c.TMax = 100.0f;
}

// Samples belong to the window, row by row, not to the whole image; the window's right and bottom
// edges are exclusive. A short list leaves the remaining samples as SetGeometry made them, and
// surplus entries are ignored. The check is an EXPECT because a fatal ASSERT cannot be used in a
// function that returns a value.
VFrame MakeFrame(int w, int h, TRect window, const std::vector<int>& samples)
{
    VFrame f;
    EXPECT_TRUE(f.SetGeometry(w, h, window));
    for (std::size_t i = 0; i < samples.size() && i < f.Samples.size(); ++i) f.Samples[i] = std::uint16_t(samples[i]);
    return f;
}

// A record in which emissivity 1 and a distance below 1 m switch the surroundings and atmosphere
// terms off. Ambient and atmosphere temperature keep their defaults, and a test must call SetFrame
// before converting, since the table also needs the current frame.
struct Thermogram {
    VQuirnRecord record;
    Thermogram()
    {
        MakeLinearCalib(record.Calib);
        record.MeasureParams.Emis = 1.0f;
        record.MeasureParams.Dist = 0.5f;
    }
    // Replaces whatever was there, so the record holds one frame and that is the current one.
    // Tests that alter it later go through GetCurrentFrame().
    void SetFrame(const VFrame& f)
    {
        record.Frames.Clear();
        record.Frames.Add(f);
    }
    // The right and bottom edges are exclusive: (0, 0, 3, 2) covers columns 0 to 2 and rows 0 to
    // 1. An emissivity of X means the area has none of its own and its pixels use the record's.
    // The reference returned points into the record's own array.
    VArea& AddArea(int x0, int y0, int x1, int y1, float emissivity)
    {
        VArea a(AREA_RECTANGLE);
        a.Count = 4;
        a.Values[0] = x0, a.Values[1] = y0, a.Values[2] = x1, a.Values[3] = y1;
        a.Emissivity = emissivity;
        EXPECT_TRUE(record.Areas.Add(a, false));
        return record.Areas.Areas[record.Areas.Count - 1];
    }
    // The table on its own, without samples or areas. The buffer tests take their expected values
    // from here, so they check the lookup and not the formula again.
    std::vector<float> Table(float emissivity)
    {
        std::vector<float> t(TempTableSize);
        EXPECT_TRUE(record.BuildTempTable(emissivity, t.data(), TempTableSize));
        return t;
    }
};

std::vector<float> Contents(const VTempBuffer& b)
{
    return std::vector<float>(b.Values(), b.Values() + b.Width * b.Height);
}

}  // namespace

TEST(AtmTransmission, DistanceAndCoefficients)
{
    VCalib c;
    c.Clear();
    VMeasureParams mp;
    mp.RHum = 0.5f;
    // The expected value is exp(-(A + B * h * h) * (sqrt(0.001 * d) - sqrt(0.001))), with A =
    // -0.047 and B = 2 when the calibration has none. At humidity 0.5 and 1000 m that is
    // exp(-0.453 * 0.968), about 0.645. At distance 0 with A = B = 1 the bare formula would give
    // about 1.04, so distances below 1 m are held at 1.
    struct Case {
        float dist, aatm, batm;
        double expected;
    } cases[] = {
        {0.5f, X, X, 1.0},
        {1.0f, X, X, 1.0},
        {0.0f, 1.0f, 1.0f, 1.0},
        {1000.0f, X, X, std::exp(-(-0.047 + 2.0 * 0.25) * (1.0 - std::sqrt(0.001)))},
        {100.0f, 0.1f, 1.0f, std::exp(-(double(0.1f) + 0.25) * (std::sqrt(0.1) - std::sqrt(0.001)))},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.dist);
        mp.Dist = k.dist;
        c.AAtm = k.aatm;
        c.BAtm = k.batm;
        const float tau = AtmTransmission(c, mp);
        EXPECT_FLOAT_EQ(tau, float(k.expected));
        if (k.dist > 1.0f) {
            EXPECT_LT(tau, 1.0f);
        }
    }
}

TEST(BuildTempTable, TableModelExactCodesAndInterpolation)
{
    Thermogram t;
    // The frame has no samples of interest, but without a current frame the table is refused.
    t.SetFrame(MakeFrame(2, 2, TRect(0, 0, 2, 2), {}));
    const std::vector<float> table = t.Table(1.0f);
    const VCalib& c = t.record.Calib;
    EXPECT_EQ(table[0], c.TMin);  // r = 0
    // Multiples of 16 are the exact codes, worked out by the full formula; the 15 codes between
    // two of them are interpolated. The last exact code is 65520.
    for (int code : {16, 256, 4096, 30000 / 16 * 16, 65520}) EXPECT_EQ(table[code], c.RawToTemp(code)) << code;
    // Linear in between: the middle entry is the mean of its two ends.
    for (int code : {16, 4096, 40000}) EXPECT_EQ(table[code + 8], (table[code] + table[code + 16]) / 2) << code;
    // Code 100 lies 4 codes past the exact code 96, hence 4/16 of the step to 112.
    EXPECT_FLOAT_EQ(table[100], table[96] + (table[112] - table[96]) * 4 / 16);
    // The last block continues the slope of the one before.
    EXPECT_FLOAT_EQ(table[65535], table[65520] + (table[65520] - table[65504]) * 15 / 16);
}

TEST(BuildTempTable, TableModelRangeEnds)
{
    // k = 1 / ((tFpa - TFPA0) * AFPA + 1) = 2 doubles the distance from
    // the NUC level 16384: r = 2c - 16384.
    Thermogram t;
    VCalib& c = t.record.Calib;
    c.TFpa0 = 0.0f;
    c.AFpa = -0.05f;
    c.TMax = 100.0f;
    VFrame f = MakeFrame(2, 2, TRect(0, 0, 2, 2), {});
    f.TFpa = 10.0f;
    t.SetFrame(f);
    // Code 20480 traced: r = 2 * 20480 - 16384 = 24576, and 10 + 24576 / 256 = 106, which is above
    // TMax = 100.
    const std::vector<float> table = t.Table(1.0f);
    struct Case {
        int code;
        float expected;
    } cases[] = {
        {0, -5.0f},     // r < 0: Tmin, not the table's 10
        {8192, -5.0f},  // r = 0
        {8208, 10.0f + 32.0f / 256},
        {16384, 10.0f + 64.0f},
        {20480, 100.0f},  // the curve's 106 is clamped to Tmax
        {40960, 100.0f},  // r = 65536
    };
    for (const Case& k : cases) EXPECT_FLOAT_EQ(table[k.code], k.expected) << k.code;
}

TEST(BuildTempTable, TableModelCorrections)
{
    // Emissivity 0.5 with the atmosphere and surroundings at 20 degrees
    // (code 2560): acc = 2560 * (1 - 0.5) / 0.5 = 2560, g = 2, r = 2c - 2560.
    Thermogram t;
    t.record.MeasureParams.TAmb = 20.0f;
    t.record.MeasureParams.TAtm = 20.0f;
    t.SetFrame(MakeFrame(2, 2, TRect(0, 0, 2, 2), {}));
    const std::vector<float> table = t.Table(0.5f);
    // r = 8192 - 2560 = 5632, which the curve turns into 10 + 22 = 32 degrees. The atmosphere term
    // is zero because the transmission is 1 at this distance.
    EXPECT_FLOAT_EQ(table[4096], t.record.Calib.RawToTemp(2 * 4096 - 2560));

    // Lens term: (R(tLen) - R(TLEN0)) * ALEN / (eps * PLEN * tau) = (5120 - 2560) * 0.5 / 2.
    t.record.Calib.TLen0 = 20.0f;
    t.record.Calib.ALen = 0.5f;
    t.record.Calib.PLen = 2.0f;
    VFrame f = MakeFrame(2, 2, TRect(0, 0, 2, 2), {});
    f.TLen = 30.0f;
    t.SetFrame(f);
    const std::vector<float> lens = t.Table(1.0f);
    // With emissivity 1 the surroundings drop out and only the lens term is left: r = 3456, or
    // 23.5 degrees instead of 26.
    EXPECT_FLOAT_EQ(lens[4096], t.record.Calib.RawToTemp(4096 - 640));
}

TEST(BuildTempTable, PolynomialModel)
{
    Thermogram t;
    MakePolynomialCalib(t.record.Calib);
    t.SetFrame(MakeFrame(2, 2, TRect(0, 0, 2, 2), {}));
    const VCalib& c = t.record.Calib;
    const std::vector<float> table = t.Table(1.0f);
    EXPECT_EQ(table[16], 0.0f);       // below the range
    EXPECT_EQ(table[65520], 100.0f);  // above
    // 27328 is the first multiple of 16 above the code of 0 degrees, 27315, and 37312 the last one
    // below that of 100 degrees, 37315. The round trip through TempToRaw must give back the very
    // same code.
    for (int code : {27328, 30000, 37312}) {
        EXPECT_EQ(table[code], c.RawToTemp(code)) << code;
        EXPECT_EQ(c.TempToRaw(table[code]), code) << code;
    }
    // Emissivity 0.5: r = 2c - R(20) + 0.5 with R(20) = 29315.
    const std::vector<float> half = t.Table(0.5f);
    // r = 60000 - 29315 = 30685, that is 306.85 K or about 33.7 degrees. The 0.5 only rounds and
    // vanishes when r is cut to a whole code.
    EXPECT_EQ(half[30000], c.RawToTemp(2 * 30000 - 29315));
}

namespace {

// Everything a conversion is built from, as plain numbers (X: no value).
// The start is a scene 100 m away, whose transmission is below 1, so that
// each term of the conversion is felt by the result.
struct Scene {
    double eps = 0.9, tAmb = 20, tAtm = 20, hum = 0.5, dist = 100, aAtm = X, bAtm = X;
    // A sensor left at X removes the terms that need it, so a case has to set a reading together
    // with its reference temperature or partner sensor to switch a term on.
    double tFpa = X, tLen = X, tOpt = X, tSht = X, tCas = X;  // as the frame reports them
    double tFpaC = X, tLenC = X, tOptC = X, tShtC = X, tCasC = X;
    // Either NUC level falls back to 16384 when it has no value.
    double frameNuc = X, calibNuc = X;
    double tFpa0 = X, tLen0 = X, tOpt0 = X, tSht0 = X;
    double pLen = X, aLen = X, aOpt = X, aCas = X, aFpa = X, aAmb = X;              // table model
    double cFpa[4] = {X, X, X, X}, cSht[4] = {X, X, X, X}, cCas[4] = {X, X, X, X};  // polynomial, c0 first
};

// An exact comparison is enough: FLT_MAX converts to double without loss, so the marker keeps its
// identity.
bool Given(double v) { return v != double(X); }
double Or(double v, double fallback) { return Given(v) ? v : fallback; }
// A reading without a correction stands as it is, and a correction without a reading stays without
// value, so it cannot switch a term on.
double Corrected(double t, double c) { return Given(t) && Given(c) ? t + c : t; }
float ToFloat(double v) { return Given(v) ? float(v) : X; }

// The two calibrations: a table whose curve is -40 + raw / 512 degrees up
// to 88, and a polynomial of 100 codes per kelvin from -40 to 200 degrees.
constexpr double TableTMin = -40, TableTMax = 88, PolyTMin = -40, PolyTMax = 200;
// The inverse of the table curve, rounded to the nearest code and held within 16 bits: 20 degrees
// gives 60 * 512 = 30720.
double TableR(double t) { return std::clamp(std::floor((t + 40) * 512 + 0.5), 0.0, 65535.0); }
// 20 degrees gives 100 * 293.15 = 29315. Unlike TableR there is no clamp here.
double PolyR(double t) { return std::trunc(100 * (t + 273.15) + 0.5); }

// The temperature of exact code c worked out from the formula alone, in
// double precision.
double ExpectedTableModel(const Scene& s, int c)
{
    // For the starting scene tau is about 0.879 and g = 1 / (0.9 * tau) about 1.264. Code 32768
    // becomes 41419, acc takes off 8110, and r = 33308 is about 25 degrees.
    const double a = Or(s.aAtm, -0.047), b = Or(s.bAtm, 2.0);
    const double tau =
        s.dist < 1 ? 1.0 : std::exp(-(a + b * s.hum * s.hum) * (std::sqrt(0.001 * s.dist) - std::sqrt(0.001)));
    const double eps = s.eps, comp = eps * Or(s.pLen, 1) * tau;
    const double fpa = Corrected(s.tFpa, s.tFpaC), len = Corrected(s.tLen, s.tLenC), opt = Corrected(s.tOpt, s.tOptC);
    const double sht = Corrected(s.tSht, s.tShtC), cas = Corrected(s.tCas, s.tCasC);
    // acc gathers, in codes, what did not come from the object: first the radiation of the air,
    // then the surroundings reflected by an object whose emissivity is below 1.
    double acc = TableR(s.tAtm) * (1 - tau) / (eps * tau) + TableR(s.tAmb) * (1 - eps) / eps;
    // The lens and optics terms need both a reading and its reference temperature, while case
    // against shutter needs both readings. The ambient term below needs the optics reading alone.
    if (Given(len) && Given(s.tLen0)) acc += (TableR(len) - TableR(s.tLen0)) * Or(s.aLen, 0) / comp;
    if (Given(opt) && Given(s.tOpt0)) acc += (TableR(opt) - TableR(s.tOpt0)) * Or(s.aOpt, 0) / comp;
    if (Given(cas) && Given(sht)) acc += (TableR(cas) - TableR(sht)) * Or(s.aCas, 0) / comp;
    if (Given(opt)) acc += (TableR(s.tAmb) - TableR(opt)) * Or(s.aAmb, 0) / comp;
    // k scales the distance from the NUC level and not the code itself. With k = 1 the level
    // cancels out of r, so a frame's NUC level has no effect unless the detector term is active.
    const double k = Given(fpa) && Given(s.tFpa0) ? 1 / ((fpa - s.tFpa0) * Or(s.aFpa, 0) + 1) : 1;
    const double g = 1 / (eps * tau), nuc = Or(s.frameNuc, 16384);
    const double r = std::trunc(g * k * (c - nuc) + g * nuc - acc);
    // The ends of the code range give the calibration's limits directly, without a look at the
    // curve.
    if (r <= 0) return TableTMin;
    if (r >= 65535) return TableTMax;
    return std::clamp(-40 + r / 512, TableTMin, TableTMax);
}

// Missing coefficients count as 0, so a cubic with none at all is 0 and not 1. For the detector,
// whose cubic is a factor, a case therefore has to set c0, or the whole signal would vanish.
double Cubic(const double (&c)[4], double d)
{
    double sum = 0;
    for (int i = 0; i < 4; ++i)
        if (Given(c[i])) sum += c[i] * std::pow(d, i);
    return sum;
}

double ExpectedPolynomialModel(const Scene& s, int c)
{
    // The detector cubic is a factor on the distance from the frame's NUC level; the shutter and
    // case cubics are offsets in codes. The case cubic takes shutter minus case, the other way
    // round from the difference in the table model.
    const double fpa = Corrected(s.tFpa, s.tFpaC), sht = Corrected(s.tSht, s.tShtC), cas = Corrected(s.tCas, s.tCasC);
    const double kF = Given(fpa) && Given(s.tFpa0) ? Cubic(s.cFpa, fpa - s.tFpa0) : 1;
    const double kS = Given(sht) && Given(s.tSht0) ? Cubic(s.cSht, sht - s.tSht0) : 0;
    const double kC = Given(sht) && Given(cas) ? Cubic(s.cCas, sht - cas) : 0;
    const double nucF = Or(s.frameNuc, 16384), nucC = Or(s.calibNuc, 16384), eps = s.eps;
    // For the starting scene and code 30208: 30208 / 0.9 = 33564.4, less 29315 / 9 = 3257.2, gives
    // r = 30307 after rounding, or 29.92 degrees. Atmosphere, distance and humidity do not appear.
    const double r = std::trunc(((c - nucF) * kF + nucC + kS + kC) / eps - PolyR(s.tAmb) * (1 - eps) / eps + 0.5);
    if (r <= PolyR(PolyTMin)) return PolyTMin;
    if (r >= PolyR(PolyTMax)) return PolyTMax;
    return r / 100 - 273.15;
}

// A thermogram of the scene whose one row of samples is the codes.
void SetScene(VQuirnRecord& record, const Scene& s, bool polynomial, const std::vector<int>& codes)
{
    VCalib& c = record.Calib;
    c.Clear();
    if (polynomial) {
        c.Model = VCalib::PolynomialModel;
        c.CCal0 = 0.0f;
        c.CCal1 = 100.0f;
        c.TMin = float(PolyTMin);
        c.TMax = float(PolyTMax);
    } else {
        // Half a degree per entry and 256 codes per entry make the 512 codes per degree that
        // TableR assumes; the two must be changed together.
        for (int i = 0; i < VCalib::TableSize; ++i) c.Table[i] = -40.0f + 0.5f * float(i);
        c.TMin = float(TableTMin);
        c.TMax = float(TableTMax);
    }
    c.AAtm = ToFloat(s.aAtm), c.BAtm = ToFloat(s.bAtm);
    c.TFpaC = ToFloat(s.tFpaC), c.TLenC = ToFloat(s.tLenC), c.TOptC = ToFloat(s.tOptC);
    c.TShtC = ToFloat(s.tShtC), c.TCasC = ToFloat(s.tCasC);
    // The level is an integer with its own no-value marker. Casting X to 32 bits would be
    // undefined, so the marker has to be translated here and for the frame below.
    c.NucLevel = Given(s.calibNuc) ? std::int32_t(s.calibNuc) : FrameNoValue;
    c.TFpa0 = ToFloat(s.tFpa0), c.TLen0 = ToFloat(s.tLen0), c.TOpt0 = ToFloat(s.tOpt0), c.TSht0 = ToFloat(s.tSht0);
    c.PLen = ToFloat(s.pLen), c.ALen = ToFloat(s.aLen), c.AOpt = ToFloat(s.aOpt), c.ACas = ToFloat(s.aCas);
    c.AFpa = ToFloat(s.aFpa), c.AAmb = ToFloat(s.aAmb);
    // Grouped by detector, shutter and case with c0 to c3 in order, because the loop finds the
    // members at i, 4 + i and 8 + i.
    float* cubics[] = {&c.CFpa0, &c.CFpa1, &c.CFpa2, &c.CFpa3, &c.CSht0, &c.CSht1,
                       &c.CSht2, &c.CSht3, &c.CCas0, &c.CCas1, &c.CCas2, &c.CCas3};
    for (int i = 0; i < 4; ++i) {
        *cubics[i] = ToFloat(s.cFpa[i]);
        *cubics[4 + i] = ToFloat(s.cSht[i]);
        *cubics[8 + i] = ToFloat(s.cCas[i]);
    }
    VMeasureParams& m = record.MeasureParams;
    m.Emis = float(s.eps), m.TAmb = float(s.tAmb), m.TAtm = float(s.tAtm), m.RHum = float(s.hum);
    m.Dist = float(s.dist);
    // One code per column and a window over the whole row, so pixel (i, 0) belongs to codes[i].
    VFrame f = MakeFrame(int(codes.size()), 1, TRect(0, 0, int(codes.size()), 1), codes);
    f.TFpa = s.tFpa, f.TLen = s.tLen, f.TOpt = s.tOpt, f.TSht = s.tSht, f.TCas = s.tCas;
    f.NucLevel = Given(s.frameNuc) ? std::int32_t(s.frameNuc) : FrameNoValue;
    record.Frames.Clear();
    record.Frames.Add(f);
}

struct SceneCase {
    const char* what;
    // A plain function pointer, so the lambdas in the case lists must not capture anything.
    void (*move)(Scene&);
    bool moves = true;  // the result differs from the starting scene's
};

// Each case through the thermogram's conversion against the formula, and
// each case's result against the starting scene's: a term a case moves
// must move the temperatures, or the case tests nothing.
void CheckScenes(bool polynomial, const std::vector<int>& codes, const std::vector<SceneCase>& cases, double tolerance)
{
    // Both formulas have the same signature, which lets one loop serve either model.
    auto expected = polynomial ? ExpectedPolynomialModel : ExpectedTableModel;
    const Scene start;
    for (const SceneCase& k : cases) {
        SCOPED_TRACE(k.what);
        Scene s;
        k.move(s);
        VQuirnRecord record;
        SetScene(record, s, polynomial, codes);
        VTempBuffer buf;
        ASSERT_TRUE(record.GetTempBuffer(&buf, dmTemp));
        double moved = 0;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const double t = expected(s, codes[i]);
            EXPECT_NEAR(buf.Get(int(i), 0), t, tolerance) << "code " << codes[i];
            // Formula against formula, so the size of the move is free of the conversion's own
            // rounding. The largest move over the codes counts; a single code that reacts is
            // enough.
            moved = std::max(moved, std::abs(t - expected(start, codes[i])));
        }
        // 0.2 degree is well above both tolerances in use, about 0.004 and 0.025, so a conversion
        // that ignored the term would fail the comparison above for at least one code. Cases that
        // must change nothing are held to exactly 0.
        if (k.moves)
            EXPECT_GT(moved, 0.2);
        else
            EXPECT_EQ(moved, 0.0);
    }
}

}  // namespace

// One raw code of the table is 1/512 degree; single precision may move the
// truncated code by one.
TEST(TempConversion, TableModelFollowsEachParameterAsTheFormulaDoes)
{
    // The lens case as an example: (35840 - 30720) * 0.5 / (0.9 * 2 * 0.879) is about 1618 codes,
    // so the result drops by about 3.2 degrees. The codes used below are multiples of 16, which
    // keeps interpolation out of the comparison.
    const std::vector<SceneCase> cases = {
        {"the starting scene", [](Scene&) {}, false},
        {"emissivity 0.6", [](Scene& s) { s.eps = 0.6; }},
        {"emissivity 1: no surroundings term", [](Scene& s) { s.eps = 1; }},
        {"ambient -10, atmosphere still 20", [](Scene& s) { s.tAmb = -10; }},
        {"ambient 45", [](Scene& s) { s.tAmb = 45; }},
        {"atmosphere -10, ambient still 20", [](Scene& s) { s.tAtm = -10; }},
        {"atmosphere 45", [](Scene& s) { s.tAtm = 45; }},
        {"distance 1000 m", [](Scene& s) { s.dist = 1000; }},
        {"distance 0.5 m: transmission 1", [](Scene& s) { s.dist = 0.5; }},
        {"humidity 10 %", [](Scene& s) { s.hum = 0.1; }},
        {"humidity 95 %", [](Scene& s) { s.hum = 0.95; }},
        {"atmosphere coefficients of the calibration", [](Scene& s) { s.aAtm = 0.1, s.bAtm = 1; }},
        {"lens", [](Scene& s) { s.tLen = 30, s.tLen0 = 20, s.aLen = 0.5, s.pLen = 2; }},
        {"lens with its correction",
         [](Scene& s) { s.tLen = 30, s.tLen0 = 20, s.aLen = 0.5, s.pLen = 2, s.tLenC = 3; }},
        {"optics", [](Scene& s) { s.tOpt = 35, s.tOpt0 = 25, s.aOpt = 0.3; }},
        {"optics with its correction", [](Scene& s) { s.tOpt = 35, s.tOpt0 = 25, s.aOpt = 0.3, s.tOptC = 4; }},
        {"case against shutter", [](Scene& s) { s.tCas = 30, s.tSht = 25, s.aCas = 0.4; }},
        {"case against shutter with corrections",
         [](Scene& s) { s.tCas = 30, s.tSht = 25, s.aCas = 0.4, s.tShtC = 2, s.tCasC = -1; }},
        {"ambient against optics", [](Scene& s) { s.tOpt = 35, s.aAmb = 0.2; }},
        {"detector", [](Scene& s) { s.tFpa = 30, s.tFpa0 = 25, s.aFpa = 0.01; }},
        {"detector with its correction", [](Scene& s) { s.tFpa = 30, s.tFpa0 = 25, s.aFpa = 0.01, s.tFpaC = -2; }},
        // The NUC level cancels out unless the detector term scales the codes.
        {"frame NUC level under the detector term",
         [](Scene& s) { s.tFpa = 30, s.tFpa0 = 25, s.aFpa = 0.01, s.frameNuc = 12000; }},
    };
    // The tolerance is two codes, about 0.004 degree: room for the truncated code to slip by one
    // and for rounding in the result.
    CheckScenes(false, {16384, 32768, 40960, 49152}, cases, 2.0 / 512);
}

// The bisection finds a temperature of the code within 1/200 degree.
TEST(TempConversion, PolynomialModelFollowsEachParameterAsTheFormulaDoes)
{
    const std::vector<SceneCase> cases = {
        {"the starting scene", [](Scene&) {}, false},
        {"emissivity 0.6", [](Scene& s) { s.eps = 0.6; }},
        {"ambient -10", [](Scene& s) { s.tAmb = -10; }},
        {"ambient 45", [](Scene& s) { s.tAmb = 45; }},
        {"atmosphere, distance and humidity take no part",
         [](Scene& s) { s.tAtm = -10, s.dist = 1000, s.hum = 0.95, s.aAtm = 0.1, s.bAtm = 1; }, false},
        {"detector cubic",
         [](Scene& s) {
             // At 5 degrees above the reference the factor is 1 + 0.1 + 0.025 + 0.0125 = 1.1375.
             // For code 30208 that adds 1900.8 codes before the division by 0.9, about 21 degrees.
             s.tFpa = 30, s.tFpa0 = 25, s.cFpa[0] = 1, s.cFpa[1] = 0.02, s.cFpa[2] = 0.001, s.cFpa[3] = 0.0001;
         }},
        {"detector cubic with its correction",
         [](Scene& s) { s.tFpa = 30, s.tFpa0 = 25, s.cFpa[0] = 1, s.cFpa[1] = 0.02, s.tFpaC = 2; }},
        {"shutter cubic",
         [](Scene& s) { s.tSht = 30, s.tSht0 = 20, s.cSht[0] = 10, s.cSht[1] = 5, s.cSht[2] = 0.5, s.cSht[3] = 0.05; }},
        {"case against shutter",
         [](Scene& s) { s.tSht = 30, s.tCas = 25, s.cCas[0] = -3, s.cCas[1] = -40, s.cCas[2] = 2, s.cCas[3] = 0.1; }},
        {"case against shutter with corrections",
         [](Scene& s) { s.tSht = 30, s.tCas = 25, s.cCas[1] = -40, s.tShtC = 1, s.tCasC = -2; }},
        {"calibration NUC level", [](Scene& s) { s.calibNuc = 15000; }},
        {"frame NUC level", [](Scene& s) { s.frameNuc = 15000; }},
    };
    // At 100 codes per kelvin 0.025 degree is two and a half codes: two for rounding and half a
    // code, 1/200 degree, for the bisection. The codes are again multiples of 16.
    CheckScenes(true, {27008, 30208, 33008}, cases, 0.025);
}

TEST(BuildTempTable, RefusalsLeaveTheTableAlone)
{
    struct Case {
        const char* what;
        void (*spoil)(Thermogram&);
        float emissivity;
        int size;
    } cases[] = {
        {"short table", [](Thermogram&) {}, 1.0f, TempTableSize - 1},
        {"no ambient", [](Thermogram& t) { t.record.MeasureParams.TAmb = X; }, 1.0f, TempTableSize},
        {"no atmosphere", [](Thermogram& t) { t.record.MeasureParams.TAtm = X; }, 1.0f, TempTableSize},
        {"emissivity 0", [](Thermogram&) {}, 0.0f, TempTableSize},
        {"negative emissivity", [](Thermogram&) {}, -0.5f, TempTableSize},
        {"emissivity without value", [](Thermogram&) {}, X, TempTableSize},
        {"no frame", [](Thermogram& t) { t.record.Frames.Clear(); }, 1.0f, TempTableSize},
        {"PLEN 0",
         [](Thermogram& t) {
             // The lens temperatures are needed as well: PLEN is a divisor of the lens term, which
             // takes part only when reading and reference are both given.
             t.record.Calib.PLen = 0.0f;
             t.record.Calib.TLen0 = 20.0f;
             t.record.Frames.GetCurrentFrame()->TLen = 25.0f;
         },
         1.0f, TempTableSize},
        {"detector term 1 / 0",
         [](Thermogram& t) {
             // (10 - 0) * -0.1 + 1 = 0, the divisor of the detector term.
             t.record.Calib.TFpa0 = 0.0f;
             t.record.Calib.AFpa = -0.1f;
             t.record.Frames.GetCurrentFrame()->TFpa = 10.0f;
         },
         1.0f, TempTableSize},
        {"transmission 0", [](Thermogram& t) { t.record.MeasureParams.Dist = 3e38f; }, 1.0f, TempTableSize},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Thermogram t;
        // The frame goes in before spoil runs, because some cases change it through
        // GetCurrentFrame().
        t.SetFrame(MakeFrame(2, 2, TRect(0, 0, 2, 2), {}));
        k.spoil(t);
        // The vector has full size even for the short-table case, and the fill value shows up a
        // refusal that comes after part of the table was written.
        std::vector<float> table(TempTableSize, 123.0f);
        EXPECT_FALSE(t.record.BuildTempTable(k.emissivity, table.data(), k.size));
        EXPECT_EQ(table, std::vector<float>(TempTableSize, 123.0f));
    }
    Thermogram t;
    t.SetFrame(MakeFrame(2, 2, TRect(0, 0, 2, 2), {}));
    EXPECT_FALSE(t.record.BuildTempTable(1.0f, nullptr, TempTableSize));
}

TEST(GetTempBuffer, SamplesWindowAndZero)
{
    // 4 x 3 image, window (1, 1)-(3, 3): the first row and the outer
    // columns have no samples.
    Thermogram t;
    // The four samples fill the 2 x 2 window row by row. Sample 0 must come out without value
    // although table[0] holds TMin.
    t.SetFrame(MakeFrame(4, 3, TRect(1, 1, 3, 3), {256, 0, 512, 65535}));
    const std::vector<float> table = t.Table(1.0f);
    VTempBuffer buf;
    ASSERT_TRUE(t.record.GetTempBuffer(&buf, dmTemp));
    EXPECT_EQ(buf.Width, 4);
    EXPECT_EQ(buf.Height, 3);
    const std::vector<float> expected = {X, X,          X,
                                         X,  //
                                         X, table[256], X,
                                         X,  // sample 0: no value
                                         X, table[512], table[65535],
                                         X};
    EXPECT_EQ(Contents(buf), expected);
    EXPECT_FLOAT_EQ(buf.Get(1, 1), 11.0f);
}

TEST(GetTempBuffer, AreaEmissivityLaterAreaWins)
{
    Thermogram t;
    std::vector<int> samples(6 * 4, 4096);
    t.SetFrame(MakeFrame(6, 4, TRect(0, 0, 6, 4), samples));
    // All samples share one code, so any difference between pixels comes from the emissivity
    // alone.
    const float e1 = t.Table(1.0f)[4096], e5 = t.Table(0.5f)[4096], e8 = t.Table(0.8f)[4096];
    ASSERT_NE(e1, e5);
    ASSERT_NE(e5, e8);
    t.AddArea(0, 0, 3, 2, 0.5f);              // columns 0..2, rows 0..1
    t.AddArea(2, 1, 5, 3, 0.8f);              // overlaps at (2, 1)
    VArea& plain = t.AddArea(0, 3, 6, 4, X);  // no emissivity of its own
    (void)plain;
    t.AddArea(100, 100, 120, 120, 0.3f);  // outside the image
    VTempBuffer buf;
    ASSERT_TRUE(t.record.GetTempBuffer(&buf, dmTemp));
    const std::vector<float> expected = {
        e5, e5, e5, e1, e1, e1,  //
        e5, e5, e8, e8, e8, e1,  //
        e1, e1, e8, e8, e8, e1,  //
        e1, e1, e1, e1, e1, e1,
    };
    EXPECT_EQ(Contents(buf), expected);

    // An area emissivity of 0 gives its pixels no value, the rest converts.
    t.record.Areas.Areas[1].Emissivity = 0.0f;
    // The area of 0.8 now has emissivity 0 and its table cannot be built. That costs its own
    // pixels their value but does not fail the call, whereas emissivity 0 for the whole record
    // does.
    ASSERT_TRUE(t.record.GetTempBuffer(&buf, dmTemp));
    EXPECT_EQ(buf.Get(3, 1), X);
    EXPECT_EQ(buf.Get(0, 0), e5);
    EXPECT_EQ(buf.Get(5, 3), e1);
}

// The work done on rows as the conversion finishes them sees every row once,
// in pieces of the rows asked for, with its final values: after the areas
// of their own emissivity too, in temperatures and in a display plane, on
// several threads.
TEST(GetTempBuffer, RowsDoneSeeEveryRowOnceWithItsFinalValues)
{
    // 401 is not a multiple of 7: the last piece holds rows 399 and 400 only, which is why the
    // callback accepts a short piece that ends at H.
    constexpr int W = 700, H = 401, Rows = 7;  // more pixels than run on one thread
    Thermogram t;
    std::vector<int> samples(std::size_t(W) * H);
    // Codes run from 1000 to 50999, so no sample is 0 and each pixel has a temperature to compare.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 1000 + int(i * 7919 % 50000);
    t.SetFrame(MakeFrame(W, H, TRect(0, 0, W, H), samples));
    RowBands::SetThreadLimit(4);
    // The thread limit is shared by the whole process. The destructor resets it even when an
    // ASSERT leaves the test early.
    struct Restore {
        ~Restore() { RowBands::SetThreadLimit(0); }
    } restore;
    auto buf = std::make_unique<VTempBuffer>();
    for (const bool areaEmissivity : {false, true}) {
        if (areaEmissivity) t.AddArea(10, 20, 600, 380, 0.5f);
        for (const byte mode : {byte(dmTemp), byte(dmRaw)}) {
            SCOPED_TRACE(std::to_string(areaEmissivity) + " " + std::to_string(mode));
            std::vector<float> seen(std::size_t(W) * H, -1.0f);
            std::vector<int> visits(H, 0);
            VRowsDone rowsDone;
            rowsDone.Rows = Rows;
            // May run on several threads at once without a lock, because each call touches the
            // entries of its own rows only. A row reported twice shows up as a count of 2.
            rowsDone.Done = [&](int y0, int y1) {
                EXPECT_TRUE(y0 % Rows == 0 && (y1 - y0 == Rows || y1 == H)) << y0 << " " << y1;
                for (int y = y0; y < y1; ++y) ++visits[std::size_t(y)];
                // Copies the rows at the moment they are reported. If a later step, such as an
                // area's emissivity, still changed them, the copy would differ from the finished
                // buffer.
                std::copy(buf->Values() + std::size_t(y0) * W, buf->Values() + std::size_t(y1) * W,
                          seen.begin() + std::ptrdiff_t(y0) * W);
            };
            ASSERT_TRUE(t.record.GetTempBuffer(buf.get(), mode, &rowsDone));
            EXPECT_EQ(visits, std::vector<int>(H, 1));
            EXPECT_EQ(seen, Contents(*buf));
        }
    }
}

TEST(GetTempBuffer, RawFrameWithReference)
{
    // s = (raw - ref) * 4 + NUC level.
    Thermogram t;
    // Pixel by pixel: 100 * 4 + 4000 = 4400, 0 + 4000 = 4000, -1000 * 4 + 4000 = 0, and 20000 * 4
    // + 4000 = 84000, which exceeds 65535.
    VFrame f = MakeFrame(5, 1, TRect(0, 0, 5, 1), {1100, 1000, 1000, 30000, 1000});
    f.DataMode = fdmRaw;
    f.RefSamples = {1000, 1000, 2000, 10000, 1000};
    f.NucLevel = 4000;
    t.SetFrame(f);
    const std::vector<float> table = t.Table(1.0f);
    VTempBuffer buf;
    ASSERT_TRUE(t.record.GetTempBuffer(&buf, dmTemp));
    EXPECT_EQ(buf.Get(0, 0), table[4400]);
    EXPECT_EQ(buf.Get(1, 0), table[4000]);
    EXPECT_EQ(buf.Get(2, 0), X);  // s = 0
    EXPECT_EQ(buf.Get(3, 0), X);  // s = 84000: outside the table
    // The last pixel has no reference sample.
    t.record.Frames.GetCurrentFrame()->RefSamples.pop_back();
    ASSERT_TRUE(t.record.GetTempBuffer(&buf, dmTemp));
    EXPECT_EQ(buf.Get(4, 0), X);
    EXPECT_EQ(buf.Get(0, 0), table[4400]);
}

TEST(GetTempBuffer, DisplayPlanes)
{
    Thermogram t;
    // The image is 3 wide and the window 2, so the last column has no value in any plane.
    VFrame f = MakeFrame(3, 1, TRect(0, 0, 2, 1), {1000, 50});
    f.DataMode = fdmRaw;
    f.RefSamples = {900, 60};
    t.SetFrame(f);
    // The offset 4096 keeps small negative differences positive: 50 - 60 gives 4086, and N1P is
    // four times that, 16344. Mode 6 is not a known plane; the call still succeeds, with no value
    // anywhere.
    struct Case {
        byte mode;
        std::vector<float> expected;
    } cases[] = {
        {dmN1P, {(1000 - 900 + 4096) * 4, (50 - 60 + 4096) * 4, X}},
        {dmN2P, {1000, 50, X}},
        {dmRaw, {1000, 50, X}},
        {dmRef, {900, 60, X}},
        {dmRawMinusRef, {4196, 4086, X}},
        {6, {X, X, X}},
    };
    VTempBuffer buf;
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.mode));
        ASSERT_TRUE(t.record.GetTempBuffer(&buf, k.mode));
        EXPECT_EQ(Contents(buf), k.expected);
    }
    // N1P of a corrected frame is its samples; without a reference plane the
    // planes that need one have no value.
    VFrame plain = MakeFrame(3, 1, TRect(0, 0, 2, 1), {1000, 50});
    t.SetFrame(plain);
    ASSERT_TRUE(t.record.GetTempBuffer(&buf, dmN1P));
    EXPECT_EQ(Contents(buf), (std::vector<float>{1000, 50, X}));
    ASSERT_TRUE(t.record.GetTempBuffer(&buf, dmRef));
    EXPECT_EQ(Contents(buf), (std::vector<float>{X, X, X}));
    // Temperatures of an N1P frame are not defined: no value.
    t.record.Frames.GetCurrentFrame()->DataMode = fdmN1P;
    ASSERT_TRUE(t.record.GetTempBuffer(&buf, dmTemp));
    EXPECT_EQ(Contents(buf), (std::vector<float>{X, X, X}));
}

TEST(GetTempBuffer, CleanFailures)
{
    VTempBuffer buf;
    // An odd size that no frame here has, so a failed call that touched the buffer would be
    // noticed.
    buf.Width = 7;
    buf.Height = 9;
    struct Case {
        const char* what;
        void (*spoil)(Thermogram&);
    } cases[] = {
        {"no frame", [](Thermogram& t) { t.record.Frames.Clear(); }},
        {"frame larger than the buffer", [](Thermogram& t) { t.record.Frames.GetCurrentFrame()->Width = 2561; }},
        {"negative size", [](Thermogram& t) { t.record.Frames.GetCurrentFrame()->Height = -1; }},
        {"emissivity 0", [](Thermogram& t) { t.record.MeasureParams.Emis = 0.0f; }},
        {"no ambient", [](Thermogram& t) { t.record.MeasureParams.TAmb = X; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Thermogram t;
        // 2560 x 1920 is the largest image the buffer takes, so a width of 2561 is one column too
        // many. The spoilers write the fields directly and do not pass through SetGeometry.
        t.SetFrame(MakeFrame(2560, 1920, TRect(0, 0, 2, 2), {256}));
        k.spoil(t);
        EXPECT_FALSE(t.record.GetTempBuffer(&buf, dmTemp));
        EXPECT_EQ(buf.Width, 7);
        EXPECT_EQ(buf.Height, 9);
    }
    Thermogram t;
    t.SetFrame(MakeFrame(2, 2, TRect(0, 0, 2, 2), {256}));
    EXPECT_FALSE(t.record.GetTempBuffer(nullptr, dmTemp));
    // Fewer samples than the window needs: the missing ones have no value.
    t.record.Frames.GetCurrentFrame()->Samples.resize(3);
    // In a window 2 wide, index 2 is pixel (0, 1). It has a sample while (1, 1), index 3, has
    // none.
    t.record.Frames.GetCurrentFrame()->Samples[2] = 512;
    ASSERT_TRUE(t.record.GetTempBuffer(&buf, dmTemp));
    EXPECT_NE(buf.Get(0, 1), X);
    EXPECT_EQ(buf.Get(1, 1), X);
    // The largest image converts.
    t.SetFrame(MakeFrame(2560, 1920, TRect(0, 0, 2560, 1920), {256}));
    ASSERT_TRUE(t.record.GetTempBuffer(&buf, dmTemp));
    EXPECT_EQ(buf.Width, 2560);
    // Only the first sample was given; the others are 0 and so have no value.
    EXPECT_EQ(buf.Get(2559, 1919), X);
}

TEST(GetTempBuffer, TablesFollowChangedInputs)
{
    Thermogram t;
    t.SetFrame(MakeFrame(1, 1, TRect(0, 0, 1, 1), {4096}));
    VTempBuffer buf;
    ASSERT_TRUE(t.record.GetTempBuffer(&buf, dmTemp));
    EXPECT_FLOAT_EQ(buf.Get(0, 0), 26.0f);
    // Entry 16 is the one for code 4096. The change is made directly in the calibration, with no
    // call to announce it, and the next conversion must still see it.
    t.record.Calib.Table[16] = 30.0f;
    ASSERT_TRUE(t.record.GetTempBuffer(&buf, dmTemp));
    EXPECT_FLOAT_EQ(buf.Get(0, 0), 30.0f);
    t.record.Calib.TFpa0 = 0.0f;
    t.record.Calib.AFpa = -0.05f;
    ASSERT_TRUE(t.record.GetTempBuffer(&buf, dmTemp));
    EXPECT_FLOAT_EQ(buf.Get(0, 0), 30.0f);  // the frame reports no detector temperature
    t.record.Frames.GetCurrentFrame()->TFpa = 10.0f;
    ASSERT_TRUE(t.record.GetTempBuffer(&buf, dmTemp));
    // With a detector temperature k becomes 2 and r = 2 * 4096 - 16384 is negative, so the pixel
    // falls to TMin.
    EXPECT_EQ(buf.Get(0, 0), t.Table(1.0f)[4096]);
    EXPECT_NE(buf.Get(0, 0), 30.0f);
}

TEST(GetTempArray, CapacityAndRawFrames)
{
    Thermogram t;
    t.SetFrame(MakeFrame(3, 2, TRect(0, 0, 2, 2), {256, 0, 512, 768}));
    const std::vector<float> table = t.Table(1.0f);
    std::vector<float> out(6, -1.0f);
    // 3 x 2 pixels need room for 6 values; 5 is refused before anything is written.
    EXPECT_FALSE(t.record.GetTempArray(out.data(), 5));
    EXPECT_FALSE(t.record.GetTempArray(nullptr, 6));
    EXPECT_EQ(out, std::vector<float>(6, -1.0f));
    ASSERT_TRUE(t.record.GetTempArray(out.data(), 6));
    EXPECT_EQ(out, (std::vector<float>{table[256], X, X, table[512], table[768], X}));

    // A raw frame gives its samples and leaves the rest as it was.
    t.record.Frames.GetCurrentFrame()->DataMode = fdmRaw;
    std::fill(out.begin(), out.end(), -1.0f);
    ASSERT_TRUE(t.record.GetTempArray(out.data(), 6));
    // Sample 0 stays 0 here, whereas the conversion to temperatures gives it no value. The third
    // column lies outside the window and keeps the -1.
    EXPECT_EQ(out, (std::vector<float>{256, 0, -1, 512, 768, -1}));

    t.record.Frames.Clear();
    EXPECT_FALSE(t.record.GetTempArray(out.data(), 6));
}

TEST(QuirnRecordTransform, AreasAndFramesTogether)
{
    Thermogram t;
    t.SetFrame(MakeFrame(4, 3, TRect(0, 0, 4, 3), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    VArea point(AREA_POINT);
    point.Count = 2;
    point.Values[0] = 3;
    point.Values[1] = 0;
    t.record.Areas.Add(point, false);
    ASSERT_TRUE(t.record.Transform(AREA_ROTATE_LEFT));
    const VFrame* f = t.record.GetCurrentFrame();
    EXPECT_EQ(f->Width, 3);
    EXPECT_EQ(f->Height, 4);
    // Pixel (x, y) went to (y, W - 1 - x): the point (3, 0) to (0, 0).
    EXPECT_EQ(t.record.Areas.Areas[0].Values[0], 0);
    EXPECT_EQ(t.record.Areas.Areas[0].Values[1], 0);
    bool ok;
    // Sample 4 was at (3, 0), the same place as the point, so pixels and areas have turned the
    // same way.
    EXPECT_EQ(f->GetPixel(0, 0, ok), 4);

    // Operation 0 changes nothing and succeeds; an unknown one such as 5 is refused.
    EXPECT_TRUE(t.record.Transform(0));
    EXPECT_FALSE(t.record.Transform(5));
    t.record.Frames.Clear();
    // Without a frame there is no image size to mirror in, and the areas must stay as they were
    // too, or they would no longer match the image.
    EXPECT_FALSE(t.record.Transform(AREA_FLIP_HORIZONTAL));
    EXPECT_EQ(t.record.Areas.Areas[0].Values[0], 0);
}

TEST(RecordInfo, Title)
{
    VRecordInfo info;
    info.Name.Set("Roof");
    info.DateTime = 45000.5;
    // The date goes through the same formatter as the title, so the test fixes only the layout:
    // the name, a space and the date in square brackets.
    EXPECT_EQ(info.GetTitle(), "Roof [" + DateTimeToText(45000.5, 0) + "]");
}
