/*
 * Checks how measuring and view settings turn into tagged bytes and back. The tests compare
 * Written output with elements built from Element and Leaf, or feed such elements to ReadTag and
 * look at the fields. Numbers are stored as scaled 32-bit integers, so reading back yields the
 * rounded value. ReadTag starts from cleared values, so a missing leaf gives the default even in a
 * reused object. The palette test also depends on the global Preferences.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "core/records/ViewParams.h"
#include "core/settings/Preferences.h"
#include "core/tags/Tags.h"
#include "core/thermal/MeasureParams.h"
#include "tests/core/ElementBytes.h"

using namespace Tag;

TEST(MeasureParams, ClearedObjectWrites80Bytes)
{
    VMeasureParams p;
    // MP_TAMB and MP_TATM hold tenths (20.0 as 200), the other leaves thousandths (0.95 as 950).
    Bytes expect = Element(MEASUREPARAMS, {Leaf(MP_EMIS, 950), Leaf(MP_DIST, 1000), Leaf(MP_TAMB, 200),
                                           Leaf(MP_TATM, 200), Leaf(MP_RHUM, 500), Leaf(MP_SCALE, 1000)});
    // Six leaves of 12 bytes after an 8-byte head: 8 + 6 * 12 = 80.
    ASSERT_EQ(expect.size(), 80u);
    EXPECT_EQ(Written(p), expect);
}

TEST(MeasureParams, ScaledValuesRoundHalfAwayFromZero)
{
    VMeasureParams p;
    p.Emis = 0.9875f;  // 987.5 -> 988
    p.TAmb = -12.25f;  // -122.5 -> -123
    p.TAtm = -0.04f;   // -0.4 -> 0
    p.RHum = 0.0625f;  // 62.5 -> 63
    p.Dist = 1234.5678f;
    p.Scale = 0.0005f;  // 0.5 -> 1
    Bytes expect =
        Element(MEASUREPARAMS, {Leaf(MP_EMIS, 988), Leaf(MP_DIST, 1234568), Leaf(MP_TAMB, std::uint32_t(-123)),
                                Leaf(MP_TATM, 0), Leaf(MP_RHUM, 63), Leaf(MP_SCALE, 1)});
    EXPECT_EQ(Written(p), expect);
    VMeasureParams back;
    ASSERT_TRUE(back.ReadTag(expect.data()));
    EXPECT_FLOAT_EQ(back.TAmb, -12.3f);
    EXPECT_FLOAT_EQ(back.Dist, 1234.568f);
    // back holds -12.3 and p still -12.25, yet they are equal because both store as -123.
    EXPECT_TRUE(back == p);
}

TEST(MeasureParams, MissingScaleTakesTheDistance)
{
    VMeasureParams p;
    Bytes distOnly = Element(MEASUREPARAMS, {Leaf(MP_DIST, 5000)});
    ASSERT_TRUE(p.ReadTag(distOnly.data()));
    EXPECT_FLOAT_EQ(p.Dist, 5.0f);
    EXPECT_FLOAT_EQ(p.Scale, 5.0f);
    EXPECT_FLOAT_EQ(p.Emis, 0.95f);
    // The scale leaf comes first here, so a distance read after it must not overwrite it.
    Bytes withScale = Element(MEASUREPARAMS, {Leaf(MP_SCALE, 1000), Leaf(MP_DIST, 5000)});
    ASSERT_TRUE(p.ReadTag(withScale.data()));
    EXPECT_FLOAT_EQ(p.Scale, 1.0f);
    Bytes empty = Element(MEASUREPARAMS, {});
    ASSERT_TRUE(p.ReadTag(empty.data()));
    EXPECT_FLOAT_EQ(p.Scale, 1.0f);

    p.Emis = 0.5f;
    // An element with the wrong tag is refused, but the object is cleared all the same: Emis goes
    // from 0.5 back to 0.95.
    EXPECT_FALSE(p.ReadTag(Element(VIEWPARAMS, {Leaf(MP_DIST, 5000)}).data()));
    EXPECT_FLOAT_EQ(p.Emis, 0.95f);
    EXPECT_FALSE(p.ReadTag(nullptr));
}

TEST(MeasureParams, EqualityAtStoredPrecision)
{
    struct Case {
        float VMeasureParams::*field;
        float a, b;
        bool equal;
    } cases[] = {
        {&VMeasureParams::Emis, 0.9501f, 0.9504f, true}, {&VMeasureParams::Emis, 0.9504f, 0.9506f, false},
        {&VMeasureParams::TAmb, 20.01f, 20.04f, true},   {&VMeasureParams::TAmb, 20.04f, 20.06f, false},
        {&VMeasureParams::TAtm, -5.0f, -5.04f, true},    {&VMeasureParams::RHum, 0.5f, 0.5004f, true},
        {&VMeasureParams::Dist, 2.0f, 2.001f, false},    {&VMeasureParams::Scale, 1.0f, 1.0006f, false},
    };
    for (const Case& c : cases) {
        VMeasureParams a, b;
        a.*c.field = c.a;
        b.*c.field = c.b;
        // 0.9501 and 0.9504 both store as 950 and are equal; 0.9504 and 0.9506 lie closer together
        // but store as 950 and 951.
        EXPECT_EQ(a == b, c.equal) << c.a << " vs " << c.b;
    }
}

TEST(ViewParams, ClearedObjectWrites164Bytes)
{
    VViewParams v;
    // Sub-range ends without a value saturate to 0x7fffffff.
    Bytes expect = Element(
        VIEWPARAMS, {Leaf(VP_PALETTEID, 0x7fffffff), Leaf(VP_SUBRANGEAUTO, 0), Leaf(VP_SUBRANGEMIN, 0x7fffffff),
                     Leaf(VP_SUBRANGEMAX, 0x7fffffff), Leaf(VP_DISPLAYMODE, 0), Leaf(VP_MIXTYPE, 0),
                     Leaf(VP_TRANSPARENCY, 50), Leaf(VP_LIMITLOW, 0), Leaf(VP_LIMITHIGH, 1000), Leaf(VP_ISOENABLED, 0),
                     Leaf(VP_ISOVALUE, 0), Leaf(VP_ISORANGE, 1000), Leaf(VP_ISOCOLOR, 0x0000FF00)});
    // Thirteen leaves of 12 bytes after the 8-byte head: 8 + 13 * 12 = 164.
    ASSERT_EQ(expect.size(), 164u);
    EXPECT_EQ(Written(v), expect);

    VViewParams back;
    back.SubRangeMin = 3;
    ASSERT_TRUE(back.ReadTag(expect.data()));
    // 0x7fffffff marks an end without a value and reads back as FLT_MAX, not as 214748364.7.
    EXPECT_EQ(back.SubRangeMin, FLT_MAX);
    EXPECT_EQ(back.SubRangeMax, FLT_MAX);
    EXPECT_FLOAT_EQ(back.Transparency, 0.5f);
}

TEST(ViewParams, LeavesReadAndWriteBack)
{
    Bytes elem = Element(VIEWPARAMS,
                         {Leaf(VP_ISOENABLED, 7), Leaf(VP_SUBRANGEMIN, std::uint32_t(-155)), Leaf(VP_SUBRANGEMAX, 1234),
                          Leaf(VP_DISPLAYMODE, 0x0302), Leaf(VP_MIXTYPE, 0xFF), Leaf(VP_TRANSPARENCY, 25),
                          Leaf(VP_ISORANGE, 2500), Leaf(VP_ISOCOLOR, 0x00123456), Leaf(VP_SUBRANGEAUTO, 2)});
    VViewParams v;
    ASSERT_TRUE(v.ReadTag(elem.data()));
    // The stored 7 and 2 both read as true; written back below, the 7 has become 1.
    EXPECT_TRUE(v.IsoEnabled);
    EXPECT_TRUE(v.SubRangeAuto);
    EXPECT_FLOAT_EQ(v.SubRangeMin, -15.5f);
    EXPECT_FLOAT_EQ(v.SubRangeMax, 123.4f);
    EXPECT_EQ(v.DisplayMode, VViewParams::DisplayWithPhoto);
    // The stored 0xFF is read as a signed byte, -1, and comes out sign-extended as 0xFFFFFFFF when
    // written below.
    EXPECT_EQ(v.MixType, -1);
    EXPECT_FLOAT_EQ(v.Transparency, 0.25f);
    EXPECT_FLOAT_EQ(v.IsoRange, 2.5f);
    EXPECT_EQ(v.IsoColor, 0x00123456u);
    EXPECT_FLOAT_EQ(v.LimitHigh, 100.0f);

    Bytes out = Written(v);
    const std::uint8_t* iso = TagFindChild(out.data(), VP_ISOENABLED, false);
    ASSERT_NE(iso, nullptr);
    EXPECT_EQ(TagGetU32(iso), 1u);
    EXPECT_EQ(TagGetU32(TagFindChild(out.data(), VP_MIXTYPE, false)), 0xFFFFFFFFu);
    EXPECT_EQ(TagGetU32(TagFindChild(out.data(), VP_SUBRANGEMIN, false)), std::uint32_t(-155));

    EXPECT_FALSE(v.ReadTag(Element(MEASUREPARAMS, {}).data()));
    EXPECT_FALSE(v.IsoEnabled);
}

// The minimum span expected here is 1% of tmax - tmin, but at least 2: 15.2 for -20..1500 and 2
// for 0..100. A span that is wide enough is clipped at the range ends (-50..20 becomes 0..20),
// while a raised one is shifted whole: -20..-19 has its centre at -19.5, grows to -27.1..-11.9 and
// moves up by 7.1 to -20..-4.8.
TEST(ViewParams, SubRangeRules)
{
    struct Case {
        float low, high, tmin, tmax, wantLow, wantHigh;
    } cases[] = {
        {10, 11, 0, 100, 9.5f, 11.5f},  // span raised to 2 around 10.5
        {-50, 20, 0, 100, 0, 20},
        {95, 120, 0, 100, 95, 100},
        {0, 1000, -20, 1500, 0, 1000},      // min span 15.2 is smaller than the span
        {0, 5, -20, 1500, -5.1f, 10.1f},    // raised to 15.2 around the centre
        {-20, -19, -20, 1500, -20, -4.8f},  // raised, then pushed inside
        {1495, 1500, -20, 1500, 1484.8f, 1500},
        {-100, 300, 0, 100, 0, 100},
        {0, 0.5f, 0, 1, 0, 1},     // span wider than the range is cut to it
        {50, 40, 0, 100, 44, 46},  // reversed ends: the minimum span around the centre
    };
    for (const Case& c : cases) {
        VViewParams v;
        v.SetSubRange(c.low, c.high, c.tmin, c.tmax);
        EXPECT_NEAR(v.SubRangeMin, c.wantLow, 1e-3) << c.low << ".." << c.high;
        EXPECT_NEAR(v.SubRangeMax, c.wantHigh, 1e-3) << c.low << ".." << c.high;
    }
}

// The minimum span is 2 for the range 0..100, and the end being set gives way, not the other one.
// With 0..30 a low end of 29.5 becomes 30 - 2 = 28; with 10..40 a high end of -5 becomes 10 + 2 =
// 12.
TEST(ViewParams, SubRangeEnds)
{
    struct Case {
        bool setMin;
        float value, wantLow, wantHigh;
    } cases[] = {
        {true, 29.5f, 28, 30},                        // kept min span below the high end
        {true, -10, 0, 30},                           // raised to tmin
        {true, 12, 12, 30},     {true, 150, 28, 30},  // lowered to tmax, then below the high end
        {false, 10.5f, 10, 12},                       // kept min span above the low end
        {false, 200, 10, 100},  {false, 50, 10, 50}, {false, -5, 10, 12},
    };
    for (const Case& c : cases) {
        VViewParams v;
        v.SubRangeMin = c.setMin ? 0 : 10;
        v.SubRangeMax = c.setMin ? 30 : 40;
        if (c.setMin)
            v.SetSubRangeMin(c.value, 0, 100);
        else
            v.SetSubRangeMax(c.value, 0, 100);
        EXPECT_FLOAT_EQ(v.SubRangeMin, c.wantLow) << c.value;
        EXPECT_FLOAT_EQ(v.SubRangeMax, c.wantHigh) << c.value;
    }
}

TEST(ViewParams, UnknownPaletteFallsBackToTheFirstPalette)
{
    // Preferences outlives this test, so it is reset first: a palette left in it could be the
    // first one or match an id below.
    Preferences.SetDefaults();
    const TColor colours[256] = {};
    Preferences.AddPalette(colours, "Iron", 3);
    Preferences.AddPalette(colours, "User", 1000);
    struct Case {
        std::uint32_t stored;
        std::int32_t read;
    } cases[] = {
        {1000, 1000}, {3, 3}, {4, 3}, {0x7fffffff, 3}, {0x10000 + 1000, 3}, {0xFFFFFFFF, 3},
    };
    VViewParams v;
    // 0x10000 + 1000 has 1000 in its low 16 bits and would match that palette if the id were cut
    // to 16 bits; 0xFFFFFFFF is -1 as a signed id.
    for (const Case& c : cases) {
        Bytes elem = Element(VIEWPARAMS, {Leaf(VP_PALETTEID, c.stored)});
        ASSERT_TRUE(v.ReadTag(elem.data()));
        EXPECT_EQ(v.PaletteId, c.read) << c.stored;
    }
    // Without the leaf the id keeps its cleared value.
    ASSERT_TRUE(v.ReadTag(Element(VIEWPARAMS, {}).data()));
    // The same number fell back to 3 when a leaf held it, so the fallback applies to ids that were
    // read, not to the cleared one.
    EXPECT_EQ(v.PaletteId, 0x7fffffff);
    // Without palettes there is nothing to fall back on: the id stays as stored.
    Preferences.SetDefaults();
    ASSERT_TRUE(v.ReadTag(Element(VIEWPARAMS, {Leaf(VP_PALETTEID, 4)}).data()));
    EXPECT_EQ(v.PaletteId, 4);
}
