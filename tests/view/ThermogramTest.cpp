// The renderer's mappings as tables: one value through one set of view
// parameters gives one pixel word.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/records/Foto.h"
#include "core/records/ViewParams.h"
#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/ImageList.h"
#include "view/draw/PaletteImages.h"
#include "view/draw/Thermogram.h"

namespace {

using Word = std::uint32_t;

// Entry i: red i, green 0x40, blue 255 - i (0x00BBGGRR), so every pixel
// word tells its index and whether red and blue were exchanged.
std::vector<TColor> TestPalette()
{
    std::vector<TColor> p(256);
    for (TColor i = 0; i < 256; ++i) p[i] = i | 0x4000 | ((255 - i) << 16);
    return p;
}

Word Entry(int i) { return Word(i) << 16 | 0x4000 | Word(255 - i); }

const std::vector<TColor> palette = TestPalette();

VViewParams View(float low, float high)
{
    VViewParams v;
    v.SubRangeMin = low;
    v.SubRangeMax = high;
    return v;
}

struct Frame {
    int width = 1, height = 1;
    byte dataMode = 0;
    float tmin = -20, tmax = 120;
};

// Renders values into a bitmap first filled with 0x123456 words.
TBitmap Render(const VViewParams& v, const std::vector<float>& values, Frame f, int bw, int bh, byte displayType = 0,
               const VFoto* foto = nullptr, const TColor* pal = palette.data())
{
    TBitmap b(bw, bh);
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) b.ScanLine(y)[x] = 0x123456;
    ThermogramSource s;
    s.FrameWidth = f.width;
    s.FrameHeight = f.height;
    s.DataMode = f.dataMode;
    s.TMin = f.tmin;
    s.TMax = f.tmax;
    s.View = &v;
    s.Foto = foto;
    s.Palette = pal;
    DrawThermogramValues(&b, s, values.data(), values.size(), displayType);
    return b;
}

Word One(const VViewParams& v, float t, byte displayType = 0, byte dataMode = 0, const VFoto* foto = nullptr)
{
    Frame f;
    f.dataMode = dataMode;
    return Render(v, {t}, f, 1, 1, displayType, foto).ScanLine(0)[0];
}

// A 2 x 1 photo in red, green, blue, 0 order: pixel 0 is 0x204080, pixel 1
// 0xF0C010. Centred one to one over a 4 x 1 bitmap it covers x 1 and 2.
VFoto Photo()
{
    VFoto foto;
    foto.PixelFormat = VFoto::FormatRGB0;
    foto.Width = 2;
    foto.Height = 1;
    foto.ScaleX = foto.ScaleY = 1;
    foto.Data = {0x20, 0x40, 0x80, 0, 0xF0, 0xC0, 0x10, 0};
    return foto;
}

}  // namespace

TEST(DrawThermogram, TemperatureMappingTable)
{
    struct Case {
        const char* what;
        float low, high, t;
        Word expected;
    };
    const float scale = 255.0f / 10;
    const Case cases[] = {
        {"minimum takes colour 0", 20, 30, 20, Entry(0)},
        {"maximum takes colour 255", 20, 30, 30, Entry(255)},
        {"below the minimum", 20, 30, -300, Entry(0)},
        {"above the maximum", 20, 30, 1e30f, Entry(255)},
        {"just above the minimum stays 0", 20, 30, 20 + 0.9f / scale, Entry(0)},
        {"minimum + 1/scale reaches 1", 20, 30, 20 + 1.01f / scale, Entry(1)},
        {"middle", 20, 30, 25, Entry(127)},
        {"just below the maximum", 20, 30, 29.999f, Entry(254)},
        {"no value is grey", 20, 30, FLT_MAX, 0xA0A0A0},
        {"not a number is grey", 20, 30, NAN, 0xA0A0A0},
        {"unset sub-range: any value colour 0", FLT_MAX, FLT_MAX, 1e6f, Entry(0)},
        {"unset sub-range: low value colour 0", FLT_MAX, FLT_MAX, -50, Entry(0)},
        {"unset sub-range: no value grey", FLT_MAX, FLT_MAX, FLT_MAX, 0xA0A0A0},
        {"reversed: up to the minimum colour 0", 30, 20, 30, Entry(0)},
        {"reversed: inside colour 0", 30, 20, 25, Entry(0)},
        {"reversed: above the minimum colour 255", 30, 20, 30.5f, Entry(255)},
        {"empty sub-range: at it colour 0", 25, 25, 25, Entry(0)},
        {"empty sub-range: above colour 255", 25, 25, 25.01f, Entry(255)},
        {"infinity has no value", 20, 30, INFINITY, 0xA0A0A0},
        {"ends too far apart for a float span: scale 0", -3e38f, 3e38f, 1e38f, Entry(0)},
    };
    for (const Case& c : cases) EXPECT_EQ(One(View(c.low, c.high), c.t), c.expected) << c.what;
}

TEST(DrawThermogram, PaletteColoursAreExchangedIntoPixelOrder)
{
    std::vector<TColor> pal(256, 0x00ABCDEF);
    pal[0] = 0x000000FF;    // pure red
    pal[255] = 0xFF00FF00;  // top byte dropped
    const VViewParams v = View(0, 10);
    EXPECT_EQ(Render(v, {-1}, Frame(), 1, 1, 0, nullptr, pal.data()).ScanLine(0)[0], 0x00FF0000u);
    EXPECT_EQ(Render(v, {11}, Frame(), 1, 1, 0, nullptr, pal.data()).ScanLine(0)[0], 0x0000FF00u);
    EXPECT_EQ(Render(v, {5}, Frame(), 1, 1, 0, nullptr, pal.data()).ScanLine(0)[0], 0x00EFCDABu);
}

TEST(DrawThermogram, CountModeTable)
{
    struct Case {
        const char* what;
        float low, high, tmin, tmax;
        byte dataMode;
        float count;
        Word expected;
    };
    const Case cases[] = {
        {"raw frame: count 0 is colour 0", -20, 120, -20, 120, 2, 0, Entry(0)},
        {"raw frame: count 16383 is colour 255", -20, 120, -20, 120, 2, 16383, Entry(255)},
        {"raw frame: middle", -20, 120, -20, 120, 2, 8191, Entry(8191 * 255 / 16383)},
        {"raw frame: beyond 16383 is the high colour", -20, 120, -20, 120, 2, 20000, Entry(255)},
        {"normal frame: top is 65535", -20, 120, -20, 120, 0, 65535, Entry(255)},
        {"normal frame: 16383 is low", -20, 120, -20, 120, 0, 16383, Entry(63)},
        {"N1P frame: top is 65535", -20, 120, -20, 120, 1, 65534, Entry(254)},
        {"sub-range inside: below lowCount", 50, 85, -20, 120, 0, 32767, Entry(0)},
        {"sub-range inside: at lowCount", 50, 85, -20, 120, 0, 32767.5f, Entry(0)},
        {"sub-range inside: at highCount", 50, 85, -20, 120, 0, 49151, Entry(255)},
        {"no value is grey", -20, 120, -20, 120, 2, FLT_MAX, 0xA0A0A0},
        {"counts that meet: at them the low colour", 50, 50.0001f, -20, 120, 0, 32767, Entry(0)},
        {"counts that meet: above the high colour", 50, 50.0001f, -20, 120, 0, 32768, Entry(255)},
        {"reversed counts: below lowCount the low colour", 85, 50, -20, 120, 0, 40000, Entry(0)},
        {"reversed counts: above lowCount the high colour", 85, 50, -20, 120, 0, 50000, Entry(255)},
        {"no measuring range: the whole count range", 0, 0, 10, 10, 2, 16383, Entry(255)},
        {"no measuring range: count 0", 0, 0, 10, 10, 2, 0, Entry(0)},
    };
    for (const Case& c : cases) {
        Frame f;
        f.dataMode = c.dataMode;
        f.tmin = c.tmin;
        f.tmax = c.tmax;
        EXPECT_EQ(Render(View(c.low, c.high), {c.count}, f, 1, 1, 3).ScanLine(0)[0], c.expected) << c.what;
    }
}

TEST(DrawThermogram, CountModeDrawsNeitherIsothermNorPhoto)
{
    VViewParams v = View(-20, 120);
    v.IsoEnabled = true;
    v.IsoValue = 0;
    v.IsoRange = 1e6f;
    v.DisplayMode = VViewParams::DisplayWithPhoto;
    v.MixType = 1;
    const VFoto foto = Photo();
    Frame f;
    f.dataMode = 2;
    EXPECT_EQ(Render(v, {0}, f, 1, 1, 1, &foto).ScanLine(0)[0], Entry(0));
}

TEST(DrawThermogram, PhotoModesTable)
{
    const VFoto photo = Photo();
    const VFoto none;  // no data
    auto mix = [](float transparency) {
        VViewParams v = View(0, 255);
        v.DisplayMode = VViewParams::DisplayWithPhoto;
        v.MixType = 0;
        v.Transparency = transparency;
        return v;
    };
    auto limits = [](std::int8_t type, float lo, float hi) {
        VViewParams v = View(0, 255);
        v.DisplayMode = VViewParams::DisplayWithPhoto;
        v.MixType = type;
        v.LimitLow = lo;
        v.LimitHigh = hi;
        return v;
    };
    VViewParams infraredOnly = mix(0.5f);
    infraredOnly.DisplayMode = 1;
    VViewParams otherType = mix(0.5f);
    otherType.MixType = 3;
    // Each channel as the blend computes it: (b * photo + a * thermal) >> 8.
    auto blend = [](Word p, Word t, Word a) {
        Word out = 0;
        for (int shift : {16, 8, 0})
            out |= (((255 - a) * ((p >> shift) & 0xFF) + a * ((t >> shift) & 0xFF)) >> 8) << shift;
        return out;
    };
    struct Case {
        const char* what;
        VViewParams view;
        const VFoto* foto;
        float t;
        int x;  // pixel of a 4 x 1 frame; x 0 and 3 lie outside the photo
        Word expected;
    };
    const Case cases[] = {
        {"transparency 0.99 is the pure thermal image", mix(0.99f), &photo, 100, 1, Entry(100)},
        {"transparency 1 likewise", mix(1.0f), &photo, 100, 1, Entry(100)},
        {"transparency 0 is the photo scaled by 255/256", mix(0), &photo, 100, 1, blend(0x204080, 0, 0)},
        {"transparency 0, second photo pixel", mix(0), &photo, 100, 2, blend(0xF0C010, 0, 0)},
        {"half and half", mix(0.5f), &photo, 100, 1, blend(0x204080, Entry(100), 127)},
        {"outside the photo blends with white", mix(0.5f), &photo, 100, 3, blend(0xFFFFFF, Entry(100), 127)},
        {"negative transparency counts as 0", mix(-3), &photo, 100, 1, blend(0x204080, 0, 0)},
        {"mixing without photo data is plain", mix(0.5f), &none, 100, 1, Entry(100)},
        {"mixing without a photo is plain", mix(0.5f), nullptr, 100, 1, Entry(100)},
        {"infrared display mode ignores the photo", infraredOnly, &photo, 100, 1, Entry(100)},
        {"another mix type is plain", otherType, &photo, 100, 1, Entry(100)},
        {"limit: at the high limit red", limits(1, 10, 90), &photo, 90, 1, 0xFF0000},
        {"limit: at the low limit blue", limits(1, 10, 90), &photo, 10, 1, 0x0000FF},
        {"limit: between the photo", limits(1, 10, 90), &photo, 50, 2, 0xF0C010},
        {"limit: outside the photo opaque white", limits(1, 10, 90), &photo, 50, 0, 0xFFFFFF},
        {"limit: no value shows the photo", limits(1, 10, 90), &photo, FLT_MAX, 1, 0x204080},
        {"limit: unset high limit", limits(1, 10, FLT_MAX), &photo, 1e9f, 1, 0x204080},
        {"range: inside the thermal colour", limits(2, 10, 90), &photo, 50, 1, Entry(50)},
        {"range: at the ends the thermal colour", limits(2, 10, 90), &photo, 90, 1, Entry(90)},
        {"range: outside the photo", limits(2, 10, 90), &photo, 91, 2, 0xF0C010},
        {"range: one limit unset shows the photo", limits(2, FLT_MAX, 90), &photo, 50, 1, 0x204080},
        {"range: outside the photo opaque white", limits(2, 10, 90), &photo, 5, 3, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        Frame f;
        f.width = 4;
        std::vector<float> values(4, 0);
        values[std::size_t(c.x)] = c.t;
        const TBitmap b = Render(c.view, values, f, 4, 1, 0, c.foto);
        EXPECT_EQ(b.ScanLine(0)[c.x], c.expected) << c.what;
        for (int x = 0; x < 4; ++x) EXPECT_EQ(b.ScanLine(0)[x] >> 24, 0u) << c.what << " top byte, x " << x;
    }
}

TEST(DrawThermogram, IsothermInEveryTemperatureMode)
{
    const VFoto photo = Photo();
    for (std::int8_t mode : {-1, 0, 1, 2}) {
        VViewParams v = View(0, 255);
        if (mode >= 0) {
            v.DisplayMode = VViewParams::DisplayWithPhoto;
            v.MixType = mode;
            v.LimitLow = 0;
            v.LimitHigh = 255;
            v.Transparency = 0.5f;
        }
        v.IsoEnabled = true;
        v.IsoValue = 50;
        v.IsoRange = 4;
        v.IsoColor = 0x0000FF00;
        Frame f;
        f.width = 4;
        const TBitmap b = Render(v, {48, 52, 52.5f, FLT_MAX}, f, 4, 1, 0, &photo);
        EXPECT_EQ(b.ScanLine(0)[0], 0x00FF00u) << "band's low end, mode " << int(mode);
        EXPECT_EQ(b.ScanLine(0)[1], 0x00FF00u) << "band's high end, mode " << int(mode);
        EXPECT_NE(b.ScanLine(0)[2], 0x00FF00u) << "outside the band, mode " << int(mode);
        EXPECT_NE(b.ScanLine(0)[3], 0x00FF00u) << "no value, mode " << int(mode);
    }
}

// Each band the renderer draws at each of its edges, and one float inside
// and outside it: a moved edge or a comparison of the wrong strictness shows.
TEST(DrawThermogram, BandEdgesJustInsideAndJustOutside)
{
    const VFoto photo = Photo();
    auto below = [](float t) { return std::nextafter(t, -INFINITY); };
    auto above = [](float t) { return std::nextafter(t, INFINITY); };
    auto over = [](std::int8_t mix) {  // -1: infrared only
        VViewParams v = View(0, 255);
        if (mix >= 0) {
            v.DisplayMode = VViewParams::DisplayWithPhoto;
            v.MixType = mix;
            v.Transparency = 0.5f;
            v.LimitLow = 10;
            v.LimitHigh = 90;
        }
        return v;
    };
    // The pixel at x 1 of a 4 x 1 frame, which lies on photo pixel 0x204080.
    auto draw = [&](const VViewParams& v, float t) {
        Frame f;
        f.width = 4;
        return Render(v, {0, t, 0, 0}, f, 4, 1, 0, &photo).ScanLine(0)[1];
    };
    struct Case {
        const char* what;
        VViewParams view;
        float t;
        Word expected;
    };
    const Case cases[] = {
        {"sub-range: at the minimum", View(20, 30), 20, Entry(0)},
        {"sub-range: just below the minimum", View(20, 30), below(20), Entry(0)},
        {"sub-range: just above the minimum", View(20, 30), above(20), Entry(0)},
        {"sub-range: at the maximum", View(20, 30), 30, Entry(255)},
        {"sub-range: just below the maximum", View(20, 30), below(30), Entry(254)},
        {"sub-range: just above the maximum", View(20, 30), above(30), Entry(255)},
        {"limit: at the high limit", over(1), 90, 0xFF0000},
        {"limit: just below the high limit", over(1), below(90), 0x204080},
        {"limit: just above the high limit", over(1), above(90), 0xFF0000},
        {"limit: at the low limit", over(1), 10, 0x0000FF},
        {"limit: just above the low limit", over(1), above(10), 0x204080},
        {"limit: just below the low limit", over(1), below(10), 0x0000FF},
        {"range: at the low limit", over(2), 10, Entry(10)},
        {"range: just above the low limit", over(2), above(10), Entry(10)},
        {"range: just below the low limit", over(2), below(10), 0x204080},
        {"range: at the high limit", over(2), 90, Entry(90)},
        {"range: just below the high limit", over(2), below(90), Entry(89)},
        {"range: just above the high limit", over(2), above(90), 0x204080},
    };
    for (const Case& c : cases) EXPECT_EQ(draw(c.view, c.t), c.expected) << c.what;

    // The isotherm band 50 +- 2 is 48..52 in every temperature mode; outside
    // it the pixel is what the mode draws without an isotherm.
    const struct {
        const char* what;
        float t;
        bool inside;
    } isotherm[] = {
        {"at the low end", 48, true},
        {"just above the low end", above(48), true},
        {"just below the low end", below(48), false},
        {"a width below the centre", 46, false},
        {"at the high end", 52, true},
        {"just below the high end", below(52), true},
        {"just above the high end", above(52), false},
        {"a width above the centre", 54, false},
    };
    for (std::int8_t mix : {-1, 0, 1, 2}) {
        const VViewParams plain = over(mix);
        VViewParams v = plain;
        v.IsoEnabled = true;
        v.IsoValue = 50;
        v.IsoRange = 4;
        v.IsoColor = 0x0000FF00;
        for (const auto& c : isotherm) {
            const Word without = draw(plain, c.t);
            ASSERT_NE(without, 0x00FF00u);
            EXPECT_EQ(draw(v, c.t), c.inside ? 0x00FF00u : without) << c.what << ", mix " << int(mix);
        }
    }
}

// A long row goes through the vector paths, a single pixel through the
// scalar one: every palette entry, no value and the isotherm, with and
// without a photo, must come out the same.
TEST(DrawThermogram, LongRowsMapEveryPixelAsASinglePixel)
{
    std::vector<float> values;
    for (int i = -3; i < 262; ++i) values.push_back(float(i) + 0.5f);
    for (float t : {FLT_MAX, NAN, INFINITY, -INFINITY, 100.0f, 100.9f}) values.push_back(t);
    const int width = int(values.size());
    VFoto photo = Photo();
    photo.Width = width;
    photo.Data.resize(std::size_t(width) * 4);
    for (std::size_t i = 0; i < photo.Data.size(); ++i) photo.Data[i] = std::uint8_t(i * 37 + 11);
    for (int mix : {-1, 0}) {
        for (bool isotherm : {false, true}) {
            VViewParams v = View(0, 255);
            v.IsoEnabled = isotherm;
            v.IsoValue = 100;
            v.IsoRange = 1.5f;
            v.IsoColor = 0x00345678;
            if (mix == 0) {
                v.DisplayMode = VViewParams::DisplayWithPhoto;
                v.MixType = 0;
                v.Transparency = 0.3f;
            }
            Frame f;
            f.width = width;
            const TBitmap row = Render(v, values, f, width, 1, 0, mix == 0 ? &photo : nullptr);
            for (int x = 0; x < width; ++x) {
                VFoto pixel = Photo();
                pixel.Width = 1;
                pixel.Data.assign(photo.Data.begin() + 4 * x, photo.Data.begin() + 4 * x + 4);
                ASSERT_EQ(row.ScanLine(0)[x], One(v, values[std::size_t(x)], 0, 0, mix == 0 ? &pixel : nullptr))
                    << "x " << x << " isotherm " << isotherm << " photo " << (mix == 0);
            }
        }
    }
}

TEST(DrawThermogram, IsothermNeverColoursPixelsWithoutValue)
{
    struct Case {
        const char* what;
        bool enabled;
        float value, range;
    };
    const Case cases[] = {
        {"band reaching FLT_MAX", true, 3e38f, 1e38f},
        {"band beyond every float", true, 3.3e38f, FLT_MAX},
        {"centre unset", true, FLT_MAX, 10},
        {"isotherm off", false, 25, 1e30f},
    };
    for (const Case& c : cases) {
        VViewParams v = View(20, 30);
        v.IsoEnabled = c.enabled;
        v.IsoValue = c.value;
        v.IsoRange = c.range;
        v.IsoColor = 0x00FF00FF;
        EXPECT_EQ(One(v, FLT_MAX), 0xA0A0A0u) << c.what;
    }
    VViewParams v = View(20, 30);
    v.IsoEnabled = true;
    v.IsoValue = 3e38f;
    v.IsoRange = 1e38f;
    v.IsoColor = 0x00FF00FF;
    EXPECT_EQ(One(v, 3.1e38f), 0xFF00FFu) << "a real value in that band is coloured";
}

TEST(DrawThermogram, CommonAreaOfFrameBitmapAndBuffer)
{
    const VViewParams v = View(0, 255);
    Frame f;
    f.width = 4;
    f.height = 3;
    std::vector<float> values(12);
    for (int i = 0; i < 12; ++i) values[std::size_t(i)] = float(i * 10);

    const TBitmap small = Render(v, values, f, 2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(small.ScanLine(y)[x], Entry((y * 4 + x) * 10)) << "stride is the frame width";

    const TBitmap large = Render(v, values, f, 6, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const Word want = x < 4 && y < 3 ? Entry((y * 4 + x) * 10) : 0x123456;
            EXPECT_EQ(large.ScanLine(y)[x], want) << x << "," << y;
        }

    // A buffer that ends inside row 2 is drawn over rows 0 and 1 only.
    values.resize(10);
    const TBitmap shortBuffer = Render(v, values, f, 4, 3);
    EXPECT_EQ(shortBuffer.ScanLine(1)[3], Entry(70));
    EXPECT_EQ(shortBuffer.ScanLine(2)[0], 0x123456u);
}

TEST(DrawThermogram, NothingWithoutItsInputs)
{
    const VViewParams v = View(0, 255);
    ThermogramSource s;
    s.FrameWidth = s.FrameHeight = 1;
    s.View = &v;
    s.Palette = palette.data();
    const float t = 5;
    TBitmap b(1, 1);
    b.ScanLine(0)[0] = 0x123456;
    DrawThermogramValues(nullptr, s, &t, 1, 0);
    DrawThermogramValues(&b, s, nullptr, 1, 0);
    DrawThermogramValues(&b, s, &t, 0, 0);
    s.FrameWidth = 0;
    DrawThermogramValues(&b, s, &t, 1, 0);
    s.FrameWidth = 1;
    s.Palette = nullptr;
    DrawThermogramValues(&b, s, &t, 1, 0);
    EXPECT_EQ(b.ScanLine(0)[0], 0x123456u);
}

TEST(ThermogramPalette, NamedPaletteFirstPaletteOrTheBuiltInOne)
{
    Preferences.Palettes.clear();
    VViewParams v;
    v.PaletteId = 3;
    EXPECT_EQ(ThermogramPalette(v), BuiltinPaletteColours(0)) << "settings without palettes";
    ASSERT_EQ(AddBuiltinPalettes(Preferences), BuiltinPaletteCount);
    EXPECT_EQ(ThermogramPalette(v)[17], BuiltinPaletteColours(2)[17]);
    v.PaletteId = 0x7FFFFFFF;
    EXPECT_EQ(ThermogramPalette(v), Preferences.Palettes[0].Colours) << "unknown id";
    Preferences.Palettes.clear();
}

TEST(BuiltinPaletteImages, TopRowGivesThePaletteBack)
{
    TImageList list(PaletteImageWidth, PaletteImageHeight);
    ASSERT_TRUE(AddBuiltinPaletteImages(&list));
    ASSERT_EQ(list.Count(), BuiltinPaletteCount);
    TBitmap b;
    for (int i = 0; i < BuiltinPaletteCount; ++i) {
        ASSERT_TRUE(list.GetBitmap(i, &b));
        for (int k = 0; k < 256; ++k) ASSERT_EQ(b.Canvas()->Pixel(k, 0), BuiltinPaletteColours(i)[k]) << i << " " << k;
    }
    EXPECT_FALSE(BuiltinPaletteImage(BuiltinPaletteCount, &b));
    TImageList other(16, 16);
    EXPECT_FALSE(AddBuiltinPaletteImages(&other));
}
