// The bad-pixel generator: its thresholds and neighbourhood on small
// fixtures, and the classes it gives the defects planted in the camera
// simulator's flat fields.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/device/BadPixelGenerator.h"
#include "tools/camsim/CamFlatField.h"

namespace {

struct Planes {
    int w, h;
    VFrame a, b;
    VNucData nuc;

    Planes(int width, int height, std::uint16_t av = 8000, std::uint16_t bv = 12000, std::uint16_t g = 16384)
        : w(width), h(height)
    {
        for (VFrame* f : {&a, &b}) f->SetGeometry(w, h, TRect(0, 0, w, h));
        std::fill(a.Samples.begin(), a.Samples.end(), av);
        std::fill(b.Samples.begin(), b.Samples.end(), bv);
        nuc.ResetGains(w * h);
        for (int i = 0; i < w * h; ++i) nuc.SetGain(i, g);
    }
    void Set(int x, int y, int av, int bv, int g)
    {
        const int i = y * w + x;
        if (av >= 0) a.Samples[std::size_t(i)] = std::uint16_t(av);
        if (bv >= 0) b.Samples[std::size_t(i)] = std::uint16_t(bv);
        if (g >= 0) nuc.SetGain(i, std::uint16_t(g));
    }
    // These small images have no detector size, so a listed pixel finds no
    // replacement: Done only without bad pixels.
    std::vector<std::int32_t> Run()
    {
        std::vector<std::int32_t> classes;
        const VBadPixelResult r = GenerateBadPixels(w, h, a, b, nuc, VBadPixelLimits(), classes);
        EXPECT_EQ(r, nuc.GetBadPixelCount() ? VBadPixelResult::Unresolved : VBadPixelResult::Done);
        for (const BadPixel& p : nuc.BadPixels()) EXPECT_EQ(p.Replacement, BadPixel::NoNeighbour);
        return classes;
    }
};

TEST(BadPixelGenerator, ThresholdsOfTheDefaultLimits)
{
    // The centre of an even 9 x 9 field (A 8000, B 12000, unit gains).
    struct Case {
        int a, b, gain;
        int expected;
    };
    const Case cases[] = {
        {6553, -1, -1, 1},  {6554, -1, -1, 3},    // trunc(0.4 x 16383) = 6553, then far from 8000
        {-1, 6553, -1, 1},  {15563, -1, -1, 2},   // trunc(0.95 x 16383) = 15563
        {6553, 15563, -1, 2},                     // high overrides low
        {8600, -1, -1, 3},  {8599, -1, -1, 0},    // trunc(1.075 x 8000) = 8600, compared with >=
        {-1, 12900, -1, 3}, {-1, 12899, -1, 0},   // the same in B
        {-1, -1, 18204, 4}, {-1, -1, 15603, 5},   // 16384 / 0.9 and 16384 / 1.05, truncated
        {-1, -1, 16712, 6}, {-1, -1, 16711, 0},   // trunc(1.02 x 16384) = 16711, compared strictly
        {-1, -1, 16055, 6}, {-1, -1, 16056, 0},   // trunc(0.98 x 16384) = 16056
    };
    for (const Case& c : cases) {
        Planes p(9, 9);
        p.Set(4, 4, c.a, c.b, c.gain);
        const auto classes = p.Run();
        EXPECT_EQ(classes[4 * 9 + 4], c.expected) << c.a << " " << c.b << " " << c.gain;
        const int others = int(std::count_if(classes.begin(), classes.end(), [](int k) { return k != 0; }));
        EXPECT_EQ(others, c.expected ? 1 : 0);
        EXPECT_EQ(p.nuc.GetBadPixelCount(), c.expected ? 1 : 0);
    }
}

TEST(BadPixelGenerator, NeighbourhoodLeavesOutTheOwnRowAndColumnAndClassedPixels)
{
    // Row 3 and column 3 bright, the crossing pixel dark: its neighbourhood
    // holds no bright pixel, every other pixel of the cross sees the other
    // arm.
    Planes cross(7, 7);
    for (int k = 0; k < 7; ++k) {
        cross.Set(k, 3, 12000, -1, -1);
        cross.Set(3, k, 12000, -1, -1);
    }
    cross.Set(3, 3, 8000, -1, -1);
    auto classes = cross.Run();
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(classes[std::size_t(y * 7 + x)], (x == 3) != (y == 3) ? 3 : 0) << x << "," << y;

    // A pixel whose every neighbour is classed already keeps class 0.
    Planes alone(7, 7, 300, 300);
    alone.Set(3, 3, 8000, 12000, 20000 - 1);
    classes = alone.Run();
    EXPECT_EQ(classes[3 * 7 + 3], 4);  // only its own gain level counts
    Planes quiet(7, 7, 300, 300);
    quiet.Set(3, 3, 8000, 12000, 17000);
    classes = quiet.Run();
    EXPECT_EQ(classes[3 * 7 + 3], 0);
    EXPECT_EQ(quiet.nuc.GetBadPixelCount(), 48);

    // A one-pixel-wide image has no neighbours at all.
    Planes column(1, 5);
    column.Set(0, 2, 12000, 14000, 17000);
    classes = column.Run();
    EXPECT_EQ(std::count(classes.begin(), classes.end(), 0), 5);

    // A border pixel still has those of the far side: on a 2-wide image the
    // left pixel of row 2 sees the right column of rows 0, 1, 3, 4.
    Planes edge(2, 5);
    edge.Set(0, 2, 9000, -1, -1);
    classes = edge.Run();
    EXPECT_EQ(classes[2 * 2 + 0], 3);
}

TEST(BadPixelGenerator, ShortInputsAreRefusedAndChangeNothing)
{
    Planes p(8, 8);
    p.nuc.AddBadPixel(BadPixel{5, 6}, false);
    const VNucData before = p.nuc;
    std::vector<std::int32_t> classes(64, 7);
    const VBadPixelLimits limits;
    VFrame shortA = p.a;
    shortA.Samples.resize(63);
    EXPECT_EQ(GenerateBadPixels(8, 8, shortA, p.b, p.nuc, limits, classes), VBadPixelResult::Refused);
    EXPECT_EQ(GenerateBadPixels(8, 8, p.a, VFrame(), p.nuc, limits, classes), VBadPixelResult::Refused);
    EXPECT_EQ(GenerateBadPixels(8, 9, p.a, p.b, p.nuc, limits, classes), VBadPixelResult::Refused);
    EXPECT_EQ(GenerateBadPixels(0, 8, p.a, p.b, p.nuc, limits, classes), VBadPixelResult::Refused);
    EXPECT_EQ(p.nuc.BadPixels(), before.BadPixels());
    EXPECT_EQ(classes, std::vector<std::int32_t>(64, 7));
}

// The simulator's flat fields and the gains made from them, as the editor
// makes them.
struct FlatFields {
    VFrame a, b;
    VNucData nuc;
    FlatFields(int w, int h, bool defects)
    {
        VCamFlatField field;
        field.Defects = defects;
        a = CamFlatFieldFrame(w, h, field, false);
        field.Level = 1;
        b = CamFlatFieldFrame(w, h, field, false);
        EXPECT_TRUE(nuc.ComputeGains(&a, &b));
    }
};

TEST(BadPixelGenerator, FindsEveryDefectPlantedInTheSimulatorsFlatFields)
{
    for (const auto& [w, h] : {std::pair{320, 240}, std::pair{384, 288}}) {
        FlatFields f(w, h, true);
        std::vector<std::int32_t> classes;
        ASSERT_EQ(GenerateBadPixels(w, h, f.a, f.b, f.nuc, VBadPixelLimits(), classes), VBadPixelResult::Done);
        const auto defects = CamFlatFieldDefects(w, h);
        std::vector<std::int32_t> expected(std::size_t(w * h), 0);
        for (const VCamDefect& d : defects) expected[std::size_t(d.Y * w + d.X)] = d.Class;
        EXPECT_EQ(classes, expected) << w << "x" << h;
        for (const VCamDefect& d : defects) EXPECT_EQ(classes[std::size_t(d.Y * w + d.X)], d.Class) << d.Class;
        // Listed in index order, each replaced by its upper neighbour.
        ASSERT_EQ(f.nuc.GetBadPixelCount(), int(defects.size()));
        for (const BadPixel& p : f.nuc.BadPixels()) EXPECT_EQ(p.Replacement, p.Index - w);
    }

    FlatFields clean(320, 240, false);
    clean.nuc.AddBadPixel(BadPixel{10, 11}, false);
    std::vector<std::int32_t> classes;
    EXPECT_EQ(GenerateBadPixels(320, 240, clean.a, clean.b, clean.nuc, VBadPixelLimits(), classes),
              VBadPixelResult::Done);
    EXPECT_EQ(clean.nuc.GetBadPixelCount(), 0);
    EXPECT_EQ(std::count(classes.begin(), classes.end(), 0), 320 * 240);
}

}  // namespace
