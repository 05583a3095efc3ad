// Live two-point correction: the per-pixel formula, whole frames with their
// bad-pixel replacement, the frame history's averages and the rows of the
// bad-pixel grid.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/device/NucCorrection.h"

namespace {

VFrame Frame(int w, int h, std::uint16_t value)
{
    VFrame f;
    f.SetGeometry(w, h, TRect(0, 0, w, h));
    std::fill(f.Samples.begin(), f.Samples.end(), value);
    f.NucLevel = 0;
    return f;
}

VNucData Nuc(int pixels, std::uint16_t gain, std::int16_t offset)
{
    VNucData nuc;
    nuc.SetTables(std::vector<std::uint16_t>(std::size_t(pixels), gain),
                  std::vector<std::int16_t>(std::size_t(pixels), offset));
    return nuc;
}

TEST(NucCorrection, SampleFormula)
{
    struct Case {
        int raw, offset;
        unsigned gain;
        std::int64_t level;
        int expected;
    };
    const Case cases[] = {
        {1100, 100, 16384, 0, 4000},            // unit gain: four times the offset-free signal
        {1100, 100, 16384, 250, 4250},          // plus the frame's level
        {100, 1100, 16384, 0, 0},               // negative, clamped at 0
        {100, 1100, 16384, 5000, 1000},         // negative, then the level
        {0, 1, 1, 1, 1},                        // -1/4096 truncates to 0, not down to -1
        {4095, 0, 1, 0, 0},                     // 4095/4096 truncates to 0
        {0, -32768, 65535, 0, 65535},           // clamped at the top
        {16383, 0, 16384, FrameNoValue, 65535}, // a level without value still clamps
    };
    for (const Case& c : cases)
        EXPECT_EQ(CorrectNucSample(c.raw, c.offset, c.gain, c.level), c.expected)
            << c.raw << " " << c.offset << " " << c.gain << " " << c.level;
}

TEST(NucCorrection, FrameIsCorrectedAndBadPixelsReplacedOnlyAtTheDataSize)
{
    VFrame raw = Frame(4, 3, 1100);
    raw.NucLevel = 7;
    raw.SetPixelByIndex(5, 2100);
    VNucData nuc = Nuc(12, 16384, 100);
    nuc.AddBadPixel(BadPixel{1, 5}, false);
    // Hostile pairs: an index and a replacement outside the frame.
    nuc.AddBadPixel(BadPixel{2, 12}, false);
    nuc.AddBadPixel(BadPixel{400, 0}, false);
    nuc.AddBadPixel(BadPixel{-3, 0}, false);

    VFrame corrected;
    ASSERT_TRUE(ApplyNucCorrection(raw, nuc, corrected));
    EXPECT_EQ(corrected.Samples[0], 4007);
    EXPECT_EQ(corrected.Samples[5], 8007);
    EXPECT_EQ(corrected.Samples[1], 8007);  // replaced by pixel 5
    EXPECT_EQ(corrected.Samples[2], 4007);  // its replacement is no pixel
    EXPECT_EQ(raw.Samples[1], 1100);

    // Another size: a plain copy, no replacement.
    const VFrame other = Frame(4, 2, 1100);
    ASSERT_FALSE(ApplyNucCorrection(other, nuc, corrected));
    EXPECT_EQ(corrected.Samples, other.Samples);
    EXPECT_EQ(corrected.GetWindow(), other.GetWindow());
}

TEST(NucCorrection, OnePixelAsTheWholeFrameCorrectionGivesIt)
{
    // Varied samples, gains and offsets; replacement chains through earlier
    // and later entries, replacements outside the frame or its samples.
    VFrame raw = Frame(5, 4, 0);
    raw.NucLevel = 11;
    VNucData nuc = Nuc(20, 0, 0);
    for (int i = 0; i < 20; ++i) {
        raw.SetPixelByIndex(i, std::uint16_t(1000 + 37 * i));
        nuc.SetGain(i, std::uint16_t(15000 + 211 * i));
        nuc.SetOffset(i, std::int16_t(50 - 9 * i));
    }
    raw.Samples.resize(18);
    for (BadPixel p : {BadPixel{3, 2}, BadPixel{7, 3}, BadPixel{9, 12}, BadPixel{12, 13}, BadPixel{14, 99},
                       BadPixel{15, 14}, BadPixel{16, 19}, BadPixel{17, 7}, BadPixel{-1, 0}})
        nuc.AddBadPixel(p, false);

    VFrame corrected;
    ASSERT_TRUE(ApplyNucCorrection(raw, nuc, corrected));
    for (int i = -1; i <= 20; ++i) {
        std::uint16_t value = 0;
        bool ok = false;
        const std::uint16_t whole = corrected.GetPixelByIndex(i, ok);
        EXPECT_EQ(NucCorrectedPixel(raw, nuc, i, value), ok) << i;
        if (ok) {
            EXPECT_EQ(value, whole) << i;
        }
    }
    std::uint16_t value = 0;
    EXPECT_FALSE(NucCorrectedPixel(Frame(4, 4, 1000), nuc, 0, value));
}

TEST(NucCorrection, HistoryAveragesCountEmptySlotsAsZero)
{
    VFrameHistory history;
    for (int k = 0; k < 4; ++k) history.Push(Frame(4, 3, 1600));
    EXPECT_EQ(history.Average(0), 400);
    EXPECT_EQ(history.Average(11), 400);
    EXPECT_EQ(history.Average(12), 0);  // beyond every frame
    EXPECT_EQ(history.Average(-1), 0);

    for (int k = 0; k < 15; ++k) history.Push(Frame(4, 3, 1601));
    history.Push(Frame(2, 2, 17));  // the newest is smaller: its missing pixels add 0
    EXPECT_EQ(history.Average(0), (15 * 1601 + 17) / 16);
    EXPECT_EQ(history.Average(5), 15 * 1601 / 16);

    VFrame buffer = Frame(4, 3, 0);
    history.AverageInto(buffer);
    EXPECT_EQ(buffer.Samples[5], 15 * 1601 / 16);
    EXPECT_EQ(history[15].GetPixelCount(), 4);
}

TEST(NucCorrection, GridRowsShowPositionsOnlyInsideAnImageWithASize)
{
    VNucData nuc = Nuc(320 * 240, 16384, 0);
    nuc.AddBadPixel(BadPixel{1234, BadPixel::NoNeighbour}, false);
    nuc.AddBadPixel(BadPixel{320 * 240 - 1, 1234 - 320}, false);
    nuc.AddBadPixel(BadPixel{320 * 240, BadPixel::Unresolved}, false);
    auto rows = NucGridRows(nuc);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Number, "1");
    EXPECT_EQ(rows[0].Position, "1234 (274,3)");
    EXPECT_EQ(rows[0].Mapping, "-1");
    EXPECT_EQ(rows[1].Position, "76799 (319,239)");
    EXPECT_EQ(rows[1].Mapping, "914 (274,2)");
    EXPECT_EQ(rows[2].Position, "76800");
    EXPECT_EQ(rows[2].Mapping, "2147483647");

    // An odd pixel count has no image size: the indices alone.
    VNucData odd = Nuc(76801, 16384, 0);
    odd.AddBadPixel(BadPixel{500, 180}, false);
    rows = NucGridRows(odd);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Position, "500");
    EXPECT_EQ(rows[0].Mapping, "180");

    // At most 10000 rows.
    VNucData many = Nuc(640 * 480, 16384, 0);
    for (int i = 0; i < 10005; ++i) many.AddBadPixel(BadPixel{i, BadPixel::NoNeighbour}, false);
    rows = NucGridRows(many);
    ASSERT_EQ(rows.size(), 10000u);
    EXPECT_EQ(rows.back().Number, "10000");
}

}  // namespace
