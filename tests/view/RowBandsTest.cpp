// Whole-image work split over worker threads: conversion, filters and
// rendering give the same bits on one thread and on four; photo mixing
// places every pixel as the per-pixel rule does.
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "core/records/Foto.h"
#include "core/records/QuirnRecord.h"
#include "core/records/ViewParams.h"
#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "core/thermal/RowBands.h"
#include "core/thermal/TempBuffer.h"
#include "platform/base/Numeric.h"
#include "tools/SampleProject.h"
#include "view/draw/Thermogram.h"

namespace {

using Word = std::uint32_t;

// Bytes come from a generator with the fixed seed 5, so the same size and format give the same
// photo on each call. A pixel takes 4 bytes in FormatRGB0 and 2 otherwise.
VFoto Photo(int w, int h, std::int32_t format, float scale, int offsetX, int offsetY)
{
    VFoto foto;
    foto.PixelFormat = format;
    foto.Width = w;
    foto.Height = h;
    foto.Data.resize(std::size_t(w) * std::size_t(h) * (format == VFoto::FormatRGB0 ? 4 : 2));
    std::mt19937 rng(5);
    for (auto& b : foto.Data) b = std::uint8_t(rng());
    foto.ScaleX = foto.ScaleY = scale;
    foto.OffsetX = offsetX;
    foto.OffsetY = offsetY;
    return foto;
}

// Both lists are compared by index, so every run must append in the same order: two conversions
// and then one buffer per filter type, and nine pictures (three without a photo, then two scales
// times three mix types).
struct Results {
    std::vector<std::vector<float>> buffers;
    std::vector<std::vector<Word>> pictures;
};

// Builds its record, buffers and bitmap anew, so two runs differ only in the thread limit as long
// as the caller leaves Preferences alone between them.
Results RunAll(int threads)
{
    RowBands::SetThreadLimit(threads);
    Results r;
    auto record = SampleProject::TiledStillThermogram(640, 480);
    auto plain = std::make_unique<VTempBuffer>(), filtered = std::make_unique<VTempBuffer>();
    // Copies the values out, because plain and filtered are overwritten by the next step.
    auto keep = [&](const VTempBuffer& b) { r.buffers.emplace_back(b.Values(), b.Values() + b.PixelCount()); };
    // Mode 0 comes last on purpose: its result stays in plain and is the input of all filters and
    // drawings below.
    for (byte mode : {byte(3), byte(0)}) {
        EXPECT_TRUE(record->GetTempBuffer(plain.get(), mode));
        keep(*plain);
    }
    // Each filter reads plain, not the previous filter's output, so a difference points at the one
    // filter that caused it.
    for (int type = 0; type <= fltUser3; ++type) {
        EXPECT_TRUE(filtered->Filter(plain.get(), byte(type)));
        keep(*filtered);
    }
    TBitmap bitmap(640, 480);
    auto draw = [&](byte displayType) {
        DrawThermogram(&bitmap, record.get(), plain.get(), displayType);
        std::vector<Word> words;
        for (int y = 0; y < bitmap.Height(); ++y)
            words.insert(words.end(), bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.Width());
        r.pictures.push_back(std::move(words));
    };
    VViewParams& v = record->ViewParams;
    draw(0);
    draw(3);
    // The isotherm stays enabled for the photo pictures further down as well.
    v.IsoEnabled = true;
    v.IsoValue = 30;
    v.IsoRange = 4;
    draw(0);
    v.DisplayMode = VViewParams::DisplayWithPhoto;
    v.LimitLow = 25;
    v.LimitHigh = 40;
    // With the 600 x 500 photo centred, scale 1 maps columns 0..639 to photo columns -20..619,
    // leaving 20 columns uncovered on each side. Scale 0.7 maps them to 76..523, all inside.
    for (float scale : {1.0f, 0.7f}) {
        record->Foto = Photo(600, 500, VFoto::FormatRGB0, 1, 0, 0);
        record->Foto.ScaleX = record->Foto.ScaleY = scale;
        for (std::int8_t mix : {0, 1, 2}) {
            v.MixType = mix;
            v.Transparency = 0.4f;
            draw(0);
        }
    }
    // The limit outlives this call, so it is reset for whatever runs next.
    RowBands::SetThreadLimit(0);
    return r;
}

}  // namespace

TEST(RowBands, EveryRowOnceAndSmallImagesOnTheCallingThread)
{
    RowBands::SetThreadLimit(4);
    EXPECT_EQ(RowBands::ThreadLimit(), 4);
    // Atomic counters, since several bands may count at the same time.
    std::vector<std::atomic<int>> seen(1920);
    std::atomic<int> bands{0};
    // The second argument is the pixel count of the image. It decides whether the rows are split:
    // 2560 x 1920 gives several bands, 100 x 100 a single one even with four threads allowed.
    RowBands::ForRows(1920, 2560 * 1920, [&](int y0, int y1) {
        ++bands;
        for (int y = y0; y < y1; ++y) ++seen[std::size_t(y)];
    });
    for (const auto& s : seen) ASSERT_EQ(s, 1);
    EXPECT_GT(bands, 1);
    bands = 0;
    RowBands::ForRows(100, 100 * 100, [&](int y0, int y1) {
        ++bands;
        EXPECT_EQ(y0, 0);
        EXPECT_EQ(y1, 100);
    });
    EXPECT_EQ(bands, 1);
    RowBands::SetThreadLimit(1);
    EXPECT_EQ(RowBands::ThreadLimit(), 1);
    RowBands::SetThreadLimit(0);
    EXPECT_GE(RowBands::ThreadLimit(), 1);
}

TEST(RowBands, ConvertFilterAndRenderGiveTheSameBitsOnOneAndFourThreads)
{
    // Palettes and filter kernels are global and are read by the conversions, filters or drawings,
    // so they are set once before both runs.
    Preferences.Palettes.clear();
    AddBuiltinPalettes(Preferences);
    // Weights run from -2 to 4 and differ per kernel: kernel 0 starts -2, 3, 1, -1 and kernel 1
    // starts -1, 4, 2, 0.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < FilterKernel::Size; ++i) Preferences.FilterKernels[k].Weights[i] = (i * 5 + k) % 7 - 2;
    const Results one = RunAll(1), four = RunAll(4);
    // Global settings go back before the first ASSERT, which would leave the test early and skip
    // the reset.
    for (FilterKernel& k : Preferences.FilterKernels) k = FilterKernel();
    Preferences.Palettes.clear();
    ASSERT_EQ(one.buffers.size(), four.buffers.size());
    for (std::size_t i = 0; i < one.buffers.size(); ++i) {
        ASSERT_EQ(one.buffers[i].size(), four.buffers[i].size()) << "buffer " << i;
        // Bytes are compared instead of floats: == would accept 0.0 for -0.0 and reject a NaN that
        // is identical in both runs.
        EXPECT_EQ(std::memcmp(one.buffers[i].data(), four.buffers[i].data(), one.buffers[i].size() * 4), 0)
            << "buffer " << i;
    }
    ASSERT_EQ(one.pictures.size(), four.pictures.size());
    for (std::size_t i = 0; i < one.pictures.size(); ++i)
        EXPECT_EQ(one.pictures[i], four.pictures[i]) << "picture " << i;
}

// The photo's pixel for each bitmap pixel exactly as placed one by one:
// unscaled (read as runs) and scaled, partly outside, with a photo whose
// data ends early, in both pixel formats.
TEST(DrawThermogram, PhotoMixingPlacesEveryPixelAsThePixelRuleDoes)
{
    // Odd sizes make the halves in the placement rule round down, to 48 and 30.
    const int w = 97, h = 61;
    std::vector<float> values(std::size_t(w) * h);
    std::mt19937 rng(3);
    // About one value in nine has no temperature. The others span 0.0 to 39.9 and so pass both
    // ends of the 5..35 range.
    for (float& t : values) t = rng() % 9 == 0 ? FLT_MAX : float(rng() % 400) / 10.0f;
    VViewParams view;
    view.SubRangeMin = 5;
    view.SubRangeMax = 35;
    view.DisplayMode = VViewParams::DisplayWithPhoto;
    view.MixType = 0;
    view.Transparency = 0.3f;
    // Weight of the thermal colour out of 255: 255 * 0.3 = 76.5 gives 76, which leaves 179 for the
    // photo.
    const Word a = Word(TruncToInt(255.0f * view.Transparency));
    // The odd cuts end the data inside a pixel: removing 12803 of 16000 bytes leaves 799 whole
    // pixels and one stray byte.
    struct Case {
        std::int32_t format;
        float scale;
        int offsetX, offsetY;
        int cutBytes;  // bytes missing at the end of the photo data
    } cases[] = {
        {VFoto::FormatRGB0, 1.0f, 0, 0, 0},
        {VFoto::FormatRGB0, 1.0f, 13, -7, 0},
        {VFoto::FormatRGB0, 1.0f, -30, 20, 4 * 40 * 80 + 3},
        {VFoto::FormatRGB0, 0.7f, 5, 3, 0},
        {VFoto::FormatRGB0, 1.6f, -9, 4, 2 * 80 + 1},
        {VFoto::Format16Bit, 1.0f, 2, -1, 0},
        {VFoto::Format16Bit, 1.3f, -4, 6, 2 * 80 * 10 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " scale " << c.scale << " offset " << c.offsetX
                                        << ", " << c.offsetY << " cut " << c.cutBytes);
        VFoto foto = Photo(80, 50, c.format, c.scale, c.offsetX, c.offsetY);
        foto.Data.resize(foto.Data.size() - std::size_t(c.cutBytes));
        ThermogramSource s;
        s.FrameWidth = w;
        s.FrameHeight = h;
        s.View = &view;
        s.Foto = &foto;
        s.Palette = BuiltinPaletteColours(0);
        TBitmap mixed(w, h), thermal(w, h);
        DrawThermogramValues(&mixed, s, values.data(), values.size(), 0);
        // The same source without its photo gives the pure thermal colours, so the check below
        // covers only placement and mixing.
        s.Foto = nullptr;
        DrawThermogramValues(&thermal, s, values.data(), values.size(), 0);
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            // The bitmap's centre falls on the photo's centre plus the offset. For scale 1 and
            // offset (13, -7), bitmap pixel (0, 0) reads photo pixel (5, -12), which lies above
            // the photo.
            const int py = TruncToInt(float(y - h / 2) * foto.ScaleY + float(foto.OffsetY) + float(foto.Height / 2));
            for (int x = 0; x < w; ++x) {
                const int px = TruncToInt(float(x - w / 2) * foto.ScaleX + float(foto.OffsetX) + float(foto.Width / 2));
                // GetPixel is also asked for positions outside the photo or past its shortened
                // data; whatever it returns there is what the drawing must mix in.
                const Word p = foto.GetPixel(px, py), t = thermal.ScanLine(y)[x];
                Word want = 0;
                // Weights sum to 255 but the shift divides by 256, so 200 mixed with 100 gives
                // (179 * 200 + 76 * 100) >> 8 = 169. The top byte of the expected word stays 0.
                for (int shift : {16, 8, 0})
                    want |= (((255 - a) * ((p >> shift) & 0xFF) + a * ((t >> shift) & 0xFF)) >> 8) << shift;
                // The counter moves only on a mismatch, so each case reports at most three pixels
                // instead of thousands when the photo is shifted.
                if (mixed.ScanLine(y)[x] != want && wrong++ < 3)
                    ADD_FAILURE() << "(" << x << ", " << y << ") " << std::hex << mixed.ScanLine(y)[x]
                                  << " != " << want;
            }
        }
    }
}
