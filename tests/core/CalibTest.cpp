/*
 * Checks the calibration record: its byte form, what reading refuses or drops, and the conversion
 * between raw codes and temperatures. The conversion has two models, a table of 256 temperatures
 * with straight lines between them and a polynomial in kelvin, and Model chooses between them.
 * RawToTemp and TempToRaw are tested against each other and at their ends, and VTempToRaw must
 * give the same answers as TempToRaw. Fields without a value hold FLT_MAX or 0x7fffffff and are
 * left out of the element, so several tests look for those markers.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "core/tags/LoadReport.h"
#include "core/tags/Tags.h"
#include "core/thermal/Calib.h"
#include "platform/base/Exception.h"
#include "tests/core/ElementBytes.h"

using namespace Tag;

namespace {

// t[i] = -20 + 0.5 i + 0.001 i^2: rising, slope growing with i.
VCalib RisingTable()
{
    // The last entry is about 172.5, above TMax = 170, and so an answer taken from the limit can
    // be told from one taken from the table.
    VCalib c;
    for (int i = 0; i < 256; ++i) c.Table[i] = -20.0f + 0.5f * i + 0.001f * i * i;
    c.TMin = -20;
    c.TMax = 170;
    return c;
}

// Values are signed 16-bit tenths of a degree with the high byte first, so -123 stands for -12.3.
// Only the first two can be chosen and the rest are zero; other counts make tables that are too
// short or too long.
Bytes TableBytes(std::int16_t first = 0, std::int16_t second = 0, int count = 256)
{
    Bytes b(std::size_t(2 * count), 0);
    if (count > 0) {
        b[0] = std::uint8_t(std::uint16_t(first) >> 8);
        b[1] = std::uint8_t(first);
    }
    if (count > 1) {
        b[2] = std::uint8_t(std::uint16_t(second) >> 8);
        b[3] = std::uint8_t(second);
    }
    return b;
}

Bytes DataElement(const Bytes& values) { return Element(CALIBDATA, {values}); }

}  // namespace

TEST(Calib, ClearedObjectWrites536Bytes)
{
    VCalib c;
    // 536 is 8 for the outer header, 8 for an info element without leaves and 8 + 256 * 2 = 520
    // for the table, which is written even when cleared.
    Bytes expect = Be32({CALIB, 536, CALIBINFO, 8, CALIBDATA, 520});
    expect.resize(536, 0);
    EXPECT_EQ(Written(c), expect);
    // These are the markers for a missing number. Model is different: its cleared value is 0, and
    // that gets no leaf either.
    EXPECT_EQ(c.Range, 0x7fffffff);
    EXPECT_EQ(c.TMin, FLT_MAX);
    EXPECT_EQ(c.Model, 0);
}

TEST(Calib, LeavesFollowTheirWriteRulesAndScales)
{
    VCalib c;
    c.Model = 2;
    c.Range = 3;
    c.TMin = -20.25f;  // half away from zero: -202.5 -> -203
    c.TMax = 1500;
    c.VFid0 = 2.5f;
    c.AAmb = 0.25f;  // written after AFpa although its tag sorts before
    c.AFpa = -0.001f;
    // This coefficient is stored in millionths and rounded, giving 123457. The limits are stored
    // in tenths, and VFid0, AFpa and AAmb in thousandths.
    c.CCal1 = 0.1234567f;
    c.DeviceType = 5;
    c.SoftVer = 0x01020304;
    c.Table[0] = -3276.8f;
    c.Table[1] = 3276.7f;
    c.Table[2] = 3276.75f;  // beyond the 16-bit field: the nearest end, not -3276.8
    c.Table[3] = -5000.0f;
    c.Table[4] = 12.34f;

    // The comparison is byte for byte, so the order of the leaves here is the order the writer
    // must keep.
    Bytes info = Element(
        CALIBINFO, {Leaf(CI_MODEL, 2), Leaf(CI_RANGE, 3), Leaf(CI_VFID0, 2500), Leaf(CI_TMIN, std::uint32_t(-203)),
                    Leaf(CI_TMAX, 15000), Leaf(CI_AFPA, std::uint32_t(-1)), Leaf(CI_AAMB, 250), Leaf(CI_CCAL1, 123457),
                    Leaf(CI_DEVICETYPE, 5), Leaf(CI_SOFTVER, 0x01020304)});
    Bytes table(512, 0);
    // Five big-endian pairs: -32768, 32767, 32767, -32768 and 123. The third and fourth are values
    // beyond the field, held at its ends; the last is 12.34 cut to tenths.
    const std::uint8_t firstValues[] = {0x80, 0x00, 0x7F, 0xFF, 0x7F, 0xFF, 0x80, 0x00, 0x00, 0x7B};
    std::copy(std::begin(firstValues), std::end(firstValues), table.begin());
    Bytes expect = Element(CALIB, {info, DataElement(table)});
    // Two headers of 8, ten leaves of 12 and the table element of 520 bytes.
    ASSERT_EQ(c.GetTagSize(), 8 + 8 + 10 * 12 + 520);
    EXPECT_EQ(Written(c), expect);

    VCalib back;
    ASSERT_TRUE(back.ReadTag(expect.data()));
    EXPECT_EQ(back.Model, 2);
    EXPECT_EQ(back.Range, 3);
    // Lens had no value when written, so its leaf is missing and the marker comes back.
    EXPECT_EQ(back.Lens, 0x7fffffff);
    EXPECT_FLOAT_EQ(back.TMin, -20.3f);
    EXPECT_FLOAT_EQ(back.CCal1, 0.123457f);
    EXPECT_FLOAT_EQ(back.AFpa, -0.001f);
    EXPECT_EQ(back.TLen0, FLT_MAX);
    EXPECT_EQ(back.DeviceType, 5);
    EXPECT_FLOAT_EQ(back.Table[2], 3276.7f);
    EXPECT_FLOAT_EQ(back.Table[3], -3276.8f);
    EXPECT_FLOAT_EQ(back.Table[4], 12.3f);
}

TEST(Calib, ReadFindsLeavesInAnyOrderAndTakesLowBytes)
{
    // The low byte of 0x0102 is 2, the polynomial model. The device type is read as a signed byte,
    // so 0xFF becomes -1.
    Bytes info = Element(CALIBINFO, {Leaf(CI_DEVICEVER, 7), Leaf(CI_MODEL, 0x0102), Leaf(CI_NUCLEVEL, 16384),
                                     Leaf(CI_DEVICETYPE, 0xFF), Leaf(CI_CCAS3, std::uint32_t(-1500000))});
    // The table may come first; a longer table element is read for its 256 values.
    Bytes elem = Element(CALIB, {DataElement(TableBytes(-123, 456, 258)), info});
    VCalib c;
    ASSERT_TRUE(c.ReadTag(elem.data()));
    EXPECT_TRUE(c.IsPolynomial());
    EXPECT_EQ(c.DeviceVer, 7);
    EXPECT_EQ(c.NucLevel, 16384);
    EXPECT_EQ(c.DeviceType, -1);
    EXPECT_FLOAT_EQ(c.CCas3, -1.5f);
    EXPECT_FLOAT_EQ(c.Table[0], -12.3f);
    EXPECT_FLOAT_EQ(c.Table[1], 45.6f);
}

TEST(Calib, ADetectorCorrectionWithoutItsReferenceIsToldAndLeftOut)
{
    // CI_TFPAC is of use only together with CI_TFPA0. The reference may stand alone, but the
    // correction without it is dropped and reported.
    const struct {
        const char* what;
        std::vector<Bytes> leaves;
        bool told;
    } cases[] = {
        {"both", {Leaf(CI_TFPA0, 300), Leaf(CI_TFPAC, 5)}, false},
        {"the reference alone", {Leaf(CI_TFPA0, 300)}, false},
        {"neither", {Leaf(CI_TLENC, 5)}, false},
        {"the correction alone", {Leaf(CI_TCAS0, 274), Leaf(CI_TFPAC, 300)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The number of leaves differs between cases, so the length is worked out here: 8 for the
        // header and 12 per leaf, or 32 for two.
        Bytes info = Be32({CALIBINFO, std::uint32_t(8 + 12 * c.leaves.size())});
        for (const Bytes& l : c.leaves) info.insert(info.end(), l.begin(), l.end());
        const Bytes elem = Element(CALIB, {info, DataElement(TableBytes())});
        // The report has to be alive before ReadTag starts, as it is not passed to it.
        TLoadReport report;
        VCalib calib;
        ASSERT_TRUE(calib.ReadTag(elem.data()));
        EXPECT_EQ(report.Dropped(), c.told ? 1 : 0);
        if (!c.told) continue;
        // The dropped correction looks like one that was not in the element, while the read as a
        // whole succeeds.
        EXPECT_EQ(calib.TFpaC, FLT_MAX);
        ASSERT_EQ(report.Parts().size(), 1u);
        EXPECT_EQ(report.Parts()[0].Tag, CI_TFPAC);
        EXPECT_EQ(report.Parts()[0].Effect, 9924449);
    }
}

TEST(Calib, RefusedElementsLeaveTheObjectClearedAndTheTableAlone)
{
    Bytes info = Element(CALIBINFO, {Leaf(CI_TMIN, 100)});
    // Both parts must be direct children of CALIB, and the table must hold at least 256 values.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"another tag", Element(CALIBINFO, {info, DataElement(TableBytes())})},
        {"no info", Element(CALIB, {DataElement(TableBytes())})},
        {"no table", Element(CALIB, {info})},
        {"table of 255 values", Element(CALIB, {info, DataElement(TableBytes(1, 2, 255))})},
        {"empty table", Element(CALIB, {info, DataElement({})})},
        {"table inside the info", Element(CALIB, {Element(CALIBINFO, {DataElement(TableBytes())})})},
    };
    for (const Case& c : cases) {
        VCalib calib;
        // These two marks tell the outcomes apart: a refused read clears the fields, so TMin loses
        // its 5, but does not touch the table, so the 42 stays.
        calib.Table[7] = 42.0f;
        calib.TMin = 5.0f;
        EXPECT_FALSE(calib.ReadTag(c.bytes.data())) << c.what;
        EXPECT_EQ(calib.TMin, FLT_MAX) << c.what;
        EXPECT_EQ(calib.Table[7], 42.0f) << c.what;
        EXPECT_EQ(calib.Table[0], 0.0f) << c.what;
    }
    VCalib calib;
    EXPECT_FALSE(calib.ReadTag(nullptr));
}

TEST(Calib, WriteReadRoundTripAndSmallBuffers)
{
    VCalib c = RisingTable();
    c.Model = 1;
    c.Range = 0;
    c.Lens = 2;
    c.NucLevel = 16000;
    c.TLenC = -1.5f;
    c.PLen = 1.25f;
    c.CFpa2 = -0.5f;
    c.DeviceSerial = 123456;
    c.FpaSerial = -7;
    // Table values as the element holds them.
    for (int i = 0; i < 256; ++i) c.Table[i] = float(std::lround(c.Table[i] * 10) * 0.1);
    Bytes b = Written(c);
    VCalib back;
    ASSERT_TRUE(back.ReadTag(b.data()));
    EXPECT_TRUE(back == c);
    // Equality ignores the NUC level, so it needs a check of its own. Writing the copy again also
    // compares the stored fields that equality leaves out.
    EXPECT_EQ(back.NucLevel, 16000);
    EXPECT_EQ(Written(back), b);

    // The buffer is one byte short, and its filling shows that a refused write leaves no partial
    // bytes.
    Bytes small(b.size() - 1, 0xCD);
    EXPECT_EQ(c.MakeTag(small.data(), int(small.size())), 0);
    EXPECT_EQ(small, Bytes(b.size() - 1, 0xCD));
    EXPECT_EQ(c.MakeTag(nullptr, 10000), 0);
}

TEST(Calib, TableModelEnds)
{
    VCalib c = RisingTable();
    const float t0 = c.Table[0], t254 = c.Table[254], t255 = c.Table[255];
    // The table has no entry 256. This is the value it would have if the last segment went on with
    // the same slope.
    const float end = 2 * t255 - t254;
    struct RawCase {
        int raw;
        float temp;
    } raws[] = {
        {-1, c.TMin},
        {-100000, c.TMin},
        {0, t0},
        {128, t0 + 128 * (c.Table[1] - t0) / 256},
        {256 * 254, t254},
        {256 * 255, t255},
        {65535, t255 + 255 * (t255 - t254) / 256},  // the last segment continues the slope
        {65536, c.TMax},
    };
    for (const RawCase& r : raws) EXPECT_NEAR(c.RawToTemp(r.raw), r.temp, 1e-4) << r.raw;

    struct TempCase {
        float temp;
        int raw;
    } temps[] = {
        {t0, 0},
        {t0 - 100, 0},
        {c.Table[1], 256},
        {t255, 256 * 255},
        {end, 65535},
        {end + 1, 65535},
        {(t255 + end) / 2, 256 * 255 + 128},
    };
    for (const TempCase& t : temps) EXPECT_EQ(c.TempToRaw(t.temp), t.raw) << t.temp;

    // The ends hold even when the limits have no value.
    VCalib cleared;
    EXPECT_EQ(cleared.RawToTemp(-1), FLT_MAX);
    EXPECT_EQ(cleared.RawToTemp(65536), FLT_MAX);
    // The polynomial model must answer in the same way, although it takes a different path to its
    // limits.
    cleared.Model = 2;
    EXPECT_EQ(cleared.RawToTemp(-1), FLT_MAX);
    EXPECT_EQ(cleared.RawToTemp(65536), FLT_MAX);
}

TEST(Calib, TableRoundTripOnARisingTable)
{
    VCalib c = RisingTable();
    // The flattest segment rises 0.501 over 256 codes, about 0.002 per code. That is well above
    // the spacing of floats at these temperatures, so neighbouring codes stay distinct. ASSERT
    // stops at the first mismatch instead of repeating it thousands of times.
    for (int raw = 0; raw < 65536; ++raw) ASSERT_EQ(c.TempToRaw(c.RawToTemp(raw)), raw);
}

TEST(Calib, TableThatDoesNotRiseNeverDividesByZero)
{
    VCalib c;
    for (int i = 0; i < 256; ++i) c.Table[i] = i < 100 ? float(i) : 99.0f;  // flat from 99 on
    c.Table[200] = 50.0f;                                                   // and a dip
    EXPECT_EQ(c.TempToRaw(99.0f), 65535);                                   // end = 2*99 - 99: at or above it
    // Halfway between entries 98 and 99 is 98 * 256 + 128 = 25216, still on the rising part.
    EXPECT_EQ(c.TempToRaw(98.5f), 98 * 256 + 128);
    EXPECT_EQ(c.RawToTemp(65535), 99.0f);
    // The sweep runs from below the table to above it. Only the range of the answer is checked,
    // because on a flat or dipping table several codes can fit one temperature.
    for (float t = -1; t < 101; t += 0.37f) {
        int r = c.TempToRaw(t);
        EXPECT_GE(r, 0);
        EXPECT_LE(r, 65535);
    }
}

// The converter for whole images answers as TempToRaw does, on every kind
// of table a file can hold: rising, flat with a dip, with holes of NaN, and
// for temperatures at and between the entries, beyond both ends and NaN.
TEST(Calib, ImageConverterAnswersAsTempToRaw)
{
    // The dipping table is flat from entry 99 on with a drop at 200. The one with holes has NaN
    // near the start, inside and at the very end, plus an entry that falls back to an earlier
    // value.
    VCalib rising = RisingTable(), dipping, holes = RisingTable(), polynomial;
    for (int i = 0; i < 256; ++i) dipping.Table[i] = i < 100 ? float(i) : i == 200 ? 50.0f : 99.0f;
    holes.Table[1] = holes.Table[77] = holes.Table[255] = NAN;
    holes.Table[130] = holes.Table[10];
    polynomial.Model = VCalib::PolynomialModel;
    polynomial.CCal1 = 100.0f;
    const VCalib* tables[] = {&rising, &dipping, &holes, &polynomial};
    for (int k = 0; k < 4; ++k) {
        const VCalib* c = tables[k];
        // The converter is built once for a calibration and then called for many temperatures,
        // which is how it differs from TempToRaw.
        const VTempToRaw convert(*c);
        std::vector<float> temps = {NAN, INFINITY, -INFINITY, FLT_MAX, -FLT_MAX};
        // Values at, just below and just above the entries land on the segment edges, where two
        // ways of searching would most easily disagree.
        for (int i = 0; i < 256; ++i)
            for (float d : {-0.5f, 0.0f, 0.25f}) temps.push_back(c->Table[i] + d);
        for (float t = -300; t < 3000; t += 0.731f) temps.push_back(t);
        for (float t : temps) ASSERT_EQ(convert(t), c->TempToRaw(t)) << t << " table " << k;
    }
}

TEST(Calib, PolynomialModel)
{
    // 100 codes per kelvin, offset -0.25 * 65536: 0 C is code 10931.
    VCalib c;
    c.Model = 2;
    c.CCal0 = -0.25f;
    c.CCal1 = 100.0f;
    c.TMin = 0;
    c.TMax = 150;
    // 0 C is 273.15 K, so 100 * 273.15 - 0.25 * 65536 = 27315 - 16384 = 10931.
    EXPECT_EQ(c.TempToRaw(0.0f), 10931);
    EXPECT_EQ(c.TempToRaw(150.0f), 25931);
    // -26.85 K gives -2685 - 16384 = -19069. Adding 0.5 for rounding makes -19068.5, and the cast
    // drops the fraction.
    EXPECT_EQ(c.TempToRaw(-300.0f), -19068);  // no clamping; truncated toward zero
    EXPECT_EQ(c.RawToTemp(10931), 0.0f);
    // Codes at or below that of TMin give TMin, and codes at or above that of TMax give TMax.
    EXPECT_EQ(c.RawToTemp(100), 0.0f);
    EXPECT_EQ(c.RawToTemp(25931), 150.0f);
    EXPECT_EQ(c.RawToTemp(40000), 150.0f);
    for (int raw : {10932, 15000, 20000, 25930}) {
        float t = c.RawToTemp(raw);
        EXPECT_EQ(c.TempToRaw(t), raw) << raw;
        // One code is 0.01 K here, so the tolerance allows a little more than one code.
        EXPECT_NEAR(t, (raw + 16384) / 100.0 - 273.15, 0.011) << raw;
    }
    // A coefficient without a value is left out of the sum.
    c.CCal0 = FLT_MAX;
    EXPECT_EQ(c.TempToRaw(0.0f), 27315);
    c.CCal2 = 0.5f;
    c.CCal3 = 0.0009765625f;
    const double k = 273.15;
    // The expected sum is built in double and rounded by adding 0.5 before the cast, as in the
    // cases above.
    EXPECT_EQ(c.TempToRaw(0.0f), int(100 * k + 0.5 * k * k + 0.0009765625 * k * k * k + 0.5));
}

TEST(Calib, PolynomialSearchEndsOnCurvesItCannotHit)
{
    struct Case {
        const char* what;
        float ccal0, ccal1, ccal2, ccal3, tmin, tmax;
        int raw;
        float low, high;  // where the answer must lie
    } cases[] = {
        // About 30 codes per float step: most codes are never hit exactly.
        {"steep", FLT_MAX, 1e6f, FLT_MAX, FLT_MAX, -273.15f, -273.08f, 25001, -273.15f, -273.08f},
        {"flat", 0.25f, FLT_MAX, FLT_MAX, FLT_MAX, 0, 100, 16384, 0, 0},
        {"flat below the code", 0.25f, FLT_MAX, FLT_MAX, FLT_MAX, 0, 100, 20000, 100, 100},
        {"falling, code above the low end", 1.0f, -100.0f, FLT_MAX, FLT_MAX, 0, 100, 50000, 100, 100},
        {"falling, code between the ends", 1.0f, -100.0f, FLT_MAX, FLT_MAX, 0, 100, 30000, 0, 0},
        // 0.01 (K-150)(K-250)(K-350) + 30000: rises, falls and rises again.
        {"falling inside", -101250.0f / 65536, 1775.0f, -7.5f, 0.01f, -200, 100, 30500, -200, 100},
        {"falling inside, one code", -101250.0f / 65536, 1775.0f, -7.5f, 0.01f, -200, 100, 30000, -200, 100},
        {"no limits", FLT_MAX, 150.0f, FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, 30000, -FLT_MAX, FLT_MAX},
    };
    for (const Case& k : cases) {
        VCalib c;
        c.Model = 2;
        c.CCal0 = k.ccal0;
        c.CCal1 = k.ccal1;
        c.CCal2 = k.ccal2;
        c.CCal3 = k.ccal3;
        c.TMin = k.tmin;
        c.TMax = k.tmax;
        float t = c.RawToTemp(k.raw);
        EXPECT_GE(t, k.low) << k.what;
        EXPECT_LE(t, k.high) << k.what;
    }
    // The steep curve ends within one float step of the code.
    VCalib steep;
    steep.Model = 2;
    steep.CCal1 = 1e6f;
    steep.TMin = -273.15f;
    steep.TMax = -273.08f;
    float t = steep.RawToTemp(25001);
    // Neighbouring floats near 273 are about 0.00003 apart, or some 30 codes on this curve, so an
    // exact hit cannot be asked for.
    EXPECT_LE(std::abs(steep.TempToRaw(t) - 25001), 40);
}

TEST(Calib, MinSpan)
{
    struct Case {
        // The smallest span is one hundredth of the range but at least 2: a range of 300 gives 3,
        // 1520 gives 15.2, and 150 would give 1.5 and is raised to 2.
        float tmin, tmax, span;
    } cases[] = {{0, 150, 2.0f}, {0, 200, 2.0f}, {0, 300, 3.0f}, {-20, 1500, 15.2f}, {10, 10, 2.0f}};
    for (const Case& k : cases) {
        VCalib c;
        c.TMin = k.tmin;
        c.TMax = k.tmax;
        EXPECT_FLOAT_EQ(c.GetMinSpan(), k.span) << k.tmin << ".." << k.tmax;
        // The free function must give the same span from the limits alone.
        EXPECT_FLOAT_EQ(MinDisplaySpan(k.tmin, k.tmax), k.span);
    }
}

TEST(Calib, EqualityComparesAllButFiveFields)
{
    const VCalib base = RisingTable();
    // Each case copies the base and changes a single field, so a wrong answer points at that
    // field.
    auto changed = [&](auto change) {
        VCalib c = base;
        change(c);
        return c;
    };
    struct Case {
        const char* what;
        VCalib other;
        bool equal;
    } cases[] = {
        {"same", base, true},
        {"NUC level", changed([](VCalib& c) { c.NucLevel = 1; }), true},
        {"TFpa0", changed([](VCalib& c) { c.TFpa0 = 1; }), true},
        {"TFpaC", changed([](VCalib& c) { c.TFpaC = 1; }), true},
        {"AFpa", changed([](VCalib& c) { c.AFpa = 1; }), true},
        {"device type", changed([](VCalib& c) { c.DeviceType = 1; }), true},
        {"model", changed([](VCalib& c) { c.Model = 2; }), false},
        {"lens", changed([](VCalib& c) { c.Lens = 1; }), false},
        {"TMax", changed([](VCalib& c) { c.TMax = 171; }), false},
        {"TCas0", changed([](VCalib& c) { c.TCas0 = 1; }), false},
        {"ASht", changed([](VCalib& c) { c.ASht = 1; }), false},
        {"BAtm", changed([](VCalib& c) { c.BAtm = 1; }), false},
        {"CCas3", changed([](VCalib& c) { c.CCas3 = 1; }), false},
        {"FPA serial", changed([](VCalib& c) { c.FpaSerial = 1; }), false},
        {"device version", changed([](VCalib& c) { c.DeviceVer = 1; }), false},
        {"last table value", changed([](VCalib& c) { c.Table[255] += 0.001f; }), false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(base == k.other, k.equal) << k.what;
        // Differs has to be the exact opposite of equality, with the same fields left out.
        EXPECT_EQ(VCalib::Differs(base, k.other), !k.equal) << k.what;
    }
}
