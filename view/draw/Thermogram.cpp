#include "view/draw/Thermogram.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <vector>

#include "core/settings/BuiltinPalettes.h"
#include "core/records/Foto.h"
#include "core/settings/Preferences.h"
#include "core/records/QuirnRecord.h"
#include "core/thermal/TempBuffer.h"
#include "core/records/ViewParams.h"
#include "platform/base/Numeric.h"

namespace {

using Word = std::uint32_t;

constexpr Word RedPixel = 0xFF0000;
constexpr Word BluePixel = 0x0000FF;
// Bits 24-31 of a scan-line word stay 0; the photo's "no pixel" word
// (0x1FFFFFFF) thereby becomes opaque white.
constexpr Word ColourBits = 0x00FFFFFF;

Word ToPixel(TColor colour)
{
    return (colour & 0xFF00) | ((colour & 0xFF) << 16) | ((colour >> 16) & 0xFF);
}

// Entries of the converted palette past the 256 colours.
constexpr int NoValueEntry = 256;
constexpr int IsothermEntry = 257;

// The palette in pixel order with the sub-range constants, worked out once
// per call.
struct PlainMapping {
    Word pal[258];
    float low, high, scale;

    PlainMapping(const TColor* palette, const VViewParams& v)
    {
        for (int i = 0; i < 256; ++i) pal[i] = ToPixel(palette[i]);
        pal[NoValueEntry] = NoValuePixel;
        pal[IsothermEntry] = ToPixel(v.IsoColor);
        low = v.SubRangeMin;
        high = v.SubRangeMax;
        scale = high > low ? 255.0f / (high - low) : 1.0f;
    }

    // t known to have a value. An end so far off that the product is not
    // a number gives colour 0, as the row mapping does.
    Word Valued(float t) const
    {
        if (t <= low) return pal[0];
        if (t >= high) return pal[255];
        return pal[int(std::min(255.0f, std::max(0.0f, (t - low) * scale)))];
    }

    // FLT_MAX, infinity and not-a-number have no value.
    Word operator()(float t) const { return t < FLT_MAX ? Valued(t) : NoValuePixel; }
};

// The isotherm band; a pixel without value is never part of it.
struct Isotherm {
    bool on;
    float low, high;
    Word colour;

    explicit Isotherm(const VViewParams& v)
    {
        on = v.IsoEnabled && v.IsoValue != FLT_MAX;
        low = v.IsoValue - 0.5f * v.IsoRange;
        high = v.IsoValue + 0.5f * v.IsoRange;
        colour = ToPixel(v.IsoColor);
    }

    bool Contains(float t) const { return on && low <= t && t <= high && t < FLT_MAX; }
};

// Where a bitmap pixel falls on the photo.
struct PhotoPlacement {
    const VFoto& foto;
    int halfWidth, halfHeight;

    PhotoPlacement(const VFoto& f, const TBitmap& b) : foto(f), halfWidth(b.Width() / 2), halfHeight(b.Height() / 2) {}

    int Row(int y) const
    {
        return TruncToInt(float(y - halfHeight) * foto.ScaleY + float(foto.OffsetY) + float(foto.Height / 2));
    }
    Word At(int x, int photoRow) const
    {
        const int px = TruncToInt(float(x - halfWidth) * foto.ScaleX + float(foto.OffsetX) + float(foto.Width / 2));
        return foto.GetPixel(px, photoRow);
    }
};

Word Blend(Word photo, Word thermal, Word a)
{
    const Word b = 255 - a;
    const Word r = b * (photo & 0xFF0000) + a * (thermal & 0xFF0000);
    const Word g = b * (photo & 0xFF00) + a * (thermal & 0xFF00);
    const Word bl = b * (photo & 0xFF) + a * (thermal & 0xFF);
    return ((r & 0xFF000000) | (g & 0xFF0000) | (bl & 0xFF00)) >> 8;
}

// The infrared image, in two passes per row: the entries of the whole row
// first, by selects that the compiler turns into vector code, then one
// table look-up per pixel. Same result as the per-pixel mapping with the
// isotherm on top.
template <bool WithIsotherm>
[[gnu::always_inline]] inline
void DrawInfraredRows(TBitmap* bitmap, const float* values, int stride, int width, int height, const PlainMapping& m,
                      const Isotherm& iso, std::int32_t* e)
{
    const float low = m.low, high = m.high, scale = m.scale;
    const float isoLow = iso.low, isoHigh = iso.high;
    for (int y = 0; y < height; ++y) {
        const float* v = values + std::size_t(y) * std::size_t(stride);
        // The next row is asked for ahead: on machines whose prefetcher does
        // not follow this stream, waiting for the values dominated the time.
        if (y + 1 < height)
            for (int x = 0; x < width; x += 16) __builtin_prefetch(v + stride + x);
        for (int x = 0; x < width; ++x) {
            const float t = v[x];
            // Clamped before the conversion, in this argument order so that
            // not-a-number (an end so far off that the span overflows) gives 0.
            const float f = std::min(255.0f, std::max(0.0f, (t - low) * scale));
            std::int32_t i = std::int32_t(f);
            i = t >= high ? 255 : i;
            i = t <= low ? 0 : i;
            // FLT_MAX, infinity and not-a-number have no value.
            const bool valued = t < FLT_MAX;
            i = valued ? i : NoValueEntry;
            if constexpr (WithIsotherm) i = isoLow <= t && t <= isoHigh && valued ? IsothermEntry : i;
            e[x] = i;
        }
        Word* __restrict row = bitmap->ScanLine(y);
        const Word* __restrict pal = m.pal;
        for (int x = 0; x < width; ++x) row[x] = pal[e[x]];
    }
}

// Vector units wider than the baseline are used where the processor has them.
__attribute__((target_clones("avx2", "default")))
void DrawInfrared(TBitmap* bitmap, const float* values, int stride, int width, int height, const PlainMapping& m,
                  const Isotherm& iso)
{
    std::vector<std::int32_t> entries(static_cast<std::size_t>(width));
    if (iso.on)
        DrawInfraredRows<true>(bitmap, values, stride, width, height, m, iso, entries.data());
    else
        DrawInfraredRows<false>(bitmap, values, stride, width, height, m, iso, entries.data());
}

struct Extent {
    int width, height;
};

// Runs pixel(x, y, t) -> word over the common rows and columns, one scan
// line fetched per row.
template <class PixelFn>
void EachPixel(TBitmap* bitmap, const float* values, int stride, Extent e, PixelFn pixel)
{
    for (int y = 0; y < e.height; ++y) {
        Word* row = bitmap->ScanLine(y);
        const float* v = values + std::size_t(y) * std::size_t(stride);
        for (int x = 0; x < e.width; ++x) row[x] = pixel(x, y, v[x]);
    }
}

void DrawCounts(TBitmap* bitmap, const ThermogramSource& s, const PlainMapping& m, const float* values, Extent e)
{
    const double full = s.DataMode == 2 ? 16383 : 65535;
    const VViewParams& v = *s.View;
    // Without a measuring range the sub-range names no counts: the whole
    // count range is shown.
    int lowCount = 0, highCount = int(full);
    if (s.TMax > s.TMin) {
        const double span = double(s.TMax) - s.TMin;
        lowCount = TruncToInt(full * (double(v.SubRangeMin) - s.TMin) / span);
        highCount = TruncToInt(full * (double(v.SubRangeMax) - s.TMin) / span);
    }
    const double d = double(highCount) - lowCount;
    const Word low = m.pal[0], high = m.pal[255];
    EachPixel(bitmap, values, s.FrameWidth, e, [&](int, int, float c) -> Word {
        if (c == FLT_MAX || c != c) return NoValuePixel;
        if (c < lowCount) return low;
        if (c > highCount) return high;
        // Only c = lowCount = highCount is left when the counts meet, and
        // a sub-range reversed in counts is a step at lowCount.
        if (d <= 0) return low;
        return m.pal[std::min(TruncToInt((double(c) - lowCount) * 255.0 / d), 255)];
    });
}

} // namespace

const TColor* ThermogramPalette(const VViewParams& view)
{
    const std::int32_t id = view.PaletteId;
    if (const PaletteEntry* e = Preferences.GetPalette(id >= 0 && id <= 0xFFFF ? std::uint16_t(id) : 0))
        return e->Colours;
    return BuiltinPaletteColours(0);
}

void DrawThermogramValues(TBitmap* bitmap, const ThermogramSource& s, const float* values, std::size_t count,
                          byte displayType)
{
    if (!bitmap || !s.View || !s.Palette || !values || s.FrameWidth <= 0 || s.FrameHeight <= 0) return;
    const std::size_t stride = std::size_t(s.FrameWidth);
    Extent e{std::min(s.FrameWidth, bitmap->Width()), std::min(s.FrameHeight, bitmap->Height())};
    // A buffer shorter than the frame is read only as far as it goes.
    e.height = int(std::min<std::size_t>(std::size_t(e.height), count / stride));
    if (e.width <= 0 || e.height <= 0) return;

    const VViewParams& v = *s.View;
    const PlainMapping m(s.Palette, v);
    if (displayType != 0) {
        DrawCounts(bitmap, s, m, values, e);
        return;
    }

    const Isotherm iso(v);
    const bool photo = s.Foto && s.Foto->HasData() && v.DisplayMode == VViewParams::DisplayWithPhoto;
    if (photo && v.MixType == 0 && v.Transparency < 0.99f) {
        const Word a = Word(std::clamp(TruncToInt(255.0f * v.Transparency), 0, 255));
        const PhotoPlacement place(*s.Foto, *bitmap);
        int photoRow = 0, rowOf = -1;
        EachPixel(bitmap, values, s.FrameWidth, e, [&](int x, int y, float t) -> Word {
            if (y != rowOf) photoRow = place.Row(rowOf = y);
            if (iso.Contains(t)) return iso.colour;
            return Blend(place.At(x, photoRow), m(t), a);
        });
    } else if (photo && v.MixType == 1) {
        const PhotoPlacement place(*s.Foto, *bitmap);
        const bool hasHigh = v.LimitHigh != FLT_MAX, hasLow = v.LimitLow != FLT_MAX;
        int photoRow = 0, rowOf = -1;
        EachPixel(bitmap, values, s.FrameWidth, e, [&](int x, int y, float t) -> Word {
            if (y != rowOf) photoRow = place.Row(rowOf = y);
            if (iso.Contains(t)) return iso.colour;
            if (t != FLT_MAX && hasHigh && t >= v.LimitHigh) return RedPixel;
            if (t != FLT_MAX && hasLow && t <= v.LimitLow) return BluePixel;
            return place.At(x, photoRow) & ColourBits;
        });
    } else if (photo && v.MixType == 2) {
        const PhotoPlacement place(*s.Foto, *bitmap);
        const bool limits = v.LimitHigh != FLT_MAX && v.LimitLow != FLT_MAX;
        int photoRow = 0, rowOf = -1;
        EachPixel(bitmap, values, s.FrameWidth, e, [&](int x, int y, float t) -> Word {
            if (y != rowOf) photoRow = place.Row(rowOf = y);
            if (iso.Contains(t)) return iso.colour;
            if (limits && t != FLT_MAX && v.LimitLow <= t && t <= v.LimitHigh) return m.Valued(t);
            return place.At(x, photoRow) & ColourBits;
        });
    } else {
        DrawInfrared(bitmap, values, s.FrameWidth, e.width, e.height, m, iso);
    }
}

void DrawThermogram(TBitmap* bitmap, VQuirnRecord* record, VTempBuffer* buffer, unsigned char displayType)
{
    if (!bitmap || !record || !buffer) return;
    const VFrame* frame = record->GetCurrentFrame();
    if (!frame) return;
    ThermogramSource s;
    s.FrameWidth = frame->Width;
    s.FrameHeight = frame->Height;
    s.DataMode = frame->DataMode;
    s.TMin = record->Calib.TMin;
    s.TMax = record->Calib.TMax;
    s.View = &record->ViewParams;
    s.Foto = &record->Foto;
    s.Palette = ThermogramPalette(record->ViewParams);
    DrawThermogramValues(bitmap, s, buffer->Values(), std::size_t(VTempBuffer::Capacity), displayType);
}
