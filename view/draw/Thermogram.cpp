#include "view/draw/Thermogram.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/records/Foto.h"
#include "core/records/QuirnRecord.h"
#include "core/records/ViewParams.h"
#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "core/thermal/PaletteRow.h"
#include "core/thermal/RowBands.h"
#include "core/thermal/TempBuffer.h"
#include "platform/base/Numeric.h"

namespace {

using Word = std::uint32_t;

constexpr Word RedPixel = 0xFF0000;
constexpr Word BluePixel = 0x0000FF;
// Bits 24-31 of a scan-line word stay 0; the photo's "no pixel" word
// (0x1FFFFFFF) thereby becomes opaque white.
constexpr Word ColourBits = 0x00FFFFFF;

Word ToPixel(TColor colour) { return (colour & 0xFF00) | ((colour & 0xFF) << 16) | ((colour >> 16) & 0xFF); }

// Entries of the converted palette past the 256 colours.
constexpr int NoValueEntry = 256;
constexpr int IsothermEntry = 257;

// The palette in pixel order with the sub-range constants, worked out once
// per call.
struct PlainMapping {
    Word pal[PaletteRowEntries];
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

// The bitmap's rows, fetched once so that worker threads only do arithmetic.
struct Rows {
    Word* first;
    std::size_t stride;  // words

    explicit Rows(TBitmap& b) : first(b.ScanLine(0)), stride(std::size_t(b.Image().bytesPerLine()) / sizeof(Word)) {}
    Word* operator[](int y) const { return first + std::size_t(y) * stride; }
};

// Entries of the converted palette for a row of values: by selects that the
// compiler turns into vector code. Same result as the per-pixel mapping
// with the isotherm on top.
// With rgb0 set, the same pass also decodes the row of 4-byte photo pixels
// from there into photo: two streams from memory in one loop keep more
// reads in flight.
template <bool WithIsotherm, bool WithPhoto = false>
[[gnu::always_inline]] inline void RowEntries(const float* v, int width, const PlainMapping& m, const Isotherm& iso,
                                              std::int32_t* __restrict e, const std::uint8_t* __restrict rgb0 = nullptr,
                                              Word* __restrict photo = nullptr)
{
    const float low = m.low, high = m.high, scale = m.scale;
    const float isoLow = iso.low, isoHigh = iso.high;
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
        if constexpr (WithPhoto) {
            // Bytes red, green, blue, 0.
            std::uint32_t u;
            std::memcpy(&u, rgb0 + std::size_t(x) * 4, 4);
            photo[x] = (u & 0xFF) << 16 | (u & 0xFF00) | ((u >> 16) & 0xFF);
        }
    }
}

// Per-thread scratch rows, kept between calls; they only grow.
struct Scratch {
    std::vector<std::int32_t> entries;
    std::vector<Word> photo, thermal;

    static Scratch& Get(int width)
    {
        thread_local Scratch s;
        if (s.entries.size() < std::size_t(width)) {
            s.entries.resize(std::size_t(width));
            s.photo.resize(std::size_t(width));
            s.thermal.resize(std::size_t(width));
        }
        return s;
    }
};

// The infrared image, in two passes per row: the entries of the whole row
// first, then the colours.
template <bool WithIsotherm>
[[gnu::always_inline]] inline void DrawInfraredRows(const Rows& rows, const float* values, int stride, int width,
                                                    int y0, int y1, const PlainMapping& m, const Isotherm& iso)
{
    std::int32_t* e = Scratch::Get(width).entries.data();
    for (int y = y0; y < y1; ++y) {
        const float* v = values + std::size_t(y) * std::size_t(stride);
        // The next row is asked for ahead: on machines whose prefetcher does
        // not follow this stream, waiting for the values dominated the time.
        if (y + 1 < y1)
            for (int x = 0; x < width; x += 16) __builtin_prefetch(v + stride + x);
        RowEntries<WithIsotherm>(v, width, m, iso, e);
        PaletteRow(m.pal, e, rows[y], width);
    }
}

// Vector units wider than the baseline are used where the processor has them.
__attribute__((target_clones("avx2", "default"))) void DrawInfrared(const Rows& rows, const float* values, int stride,
                                                                    int width, int y0, int y1, const PlainMapping& m,
                                                                    const Isotherm& iso)
{
    if (iso.on)
        DrawInfraredRows<true>(rows, values, stride, width, y0, y1, m, iso);
    else
        DrawInfraredRows<false>(rows, values, stride, width, y0, y1, m, iso);
}

// Where the bitmap's pixels fall on the photo, worked out once per call: the
// photo column of each bitmap column (-1 outside the photo) and the photo row
// of each bitmap row. A row of photo words is then what VFoto::GetPixel gives
// for each pixel: NoPixel outside the photo, 0 for an unknown pixel format or
// beyond the photo's data.
class PhotoRows {
public:
    PhotoRows(const VFoto& f, const TBitmap& b, int width) : foto_(f), columns_(std::size_t(width))
    {
        const int halfWidth = b.Width() / 2;
        halfHeight_ = b.Height() / 2;
        for (int x = 0; x < width; ++x) {
            const int px = TruncToInt(float(x - halfWidth) * f.ScaleX + float(f.OffsetX) + float(f.Width / 2));
            columns_[std::size_t(x)] = px >= 0 && px < f.Width ? px : -1;
        }
        // Columns that step one photo pixel per bitmap pixel over the whole
        // part on the photo (no scaling) are read as one run.
        runStart_ = 0;
        while (runStart_ < width && columns_[std::size_t(runStart_)] < 0) ++runStart_;
        runEnd_ = runStart_;
        while (runEnd_ < width &&
               columns_[std::size_t(runEnd_)] == columns_[std::size_t(runStart_)] + (runEnd_ - runStart_))
            ++runEnd_;
        for (int x = runEnd_; x < width; ++x) run_ = run_ && columns_[std::size_t(x)] < 0;
        bpp_ = f.PixelFormat == VFoto::FormatRGB0 ? 4 : f.PixelFormat == VFoto::Format16Bit ? 2 : 0;
        pixels_ = bpp_ ? std::int64_t(f.Data.size() / std::size_t(bpp_)) : 0;
    }

    // The photo pixels of bitmap row y when they are the 4-byte pixels of
    // one photo row from its start, one per column, over all width columns;
    // else nullptr.
    [[gnu::always_inline]] const std::uint8_t* WholeRgb0Row(int y, int width) const
    {
        if (bpp_ != 4 || !run_ || runStart_ != 0 || runEnd_ != width) return nullptr;
        const int py =
            TruncToInt(float(y - halfHeight_) * foto_.ScaleY + float(foto_.OffsetY) + float(foto_.Height / 2));
        if (py < 0 || py >= foto_.Height) return nullptr;
        const std::int64_t first = std::int64_t(py) * foto_.Width + columns_[0];
        if (pixels_ - first < width) return nullptr;
        return foto_.Data.data() + std::size_t(first) * 4;
    }

    // The photo words of bitmap row y, columns 0..width-1.
    [[gnu::always_inline]] void Row(int y, int width, Word* __restrict out) const
    {
        const int py =
            TruncToInt(float(y - halfHeight_) * foto_.ScaleY + float(foto_.OffsetY) + float(foto_.Height / 2));
        if (py < 0 || py >= foto_.Height) {
            std::fill(out, out + width, VFoto::NoPixel);
            return;
        }
        // Pixels of the photo's data from the start of this row on.
        const std::int64_t first = std::int64_t(py) * foto_.Width;
        const std::int64_t room = std::clamp<std::int64_t>(pixels_ - first, 0, foto_.Width);
        const std::uint8_t* data = foto_.Data.data() + (room > 0 ? std::size_t(first) * std::size_t(bpp_) : 0);
        if (room == 0)
            for (int x = 0; x < width; ++x) out[x] = columns_[std::size_t(x)] < 0 ? VFoto::NoPixel : 0;
        else if (bpp_ == 4)
            Words<4>(data, int(room), width, out);
        else if (bpp_ == 2)
            Words<2>(data, int(room), width, out);
    }

private:
    template <int Bpp>
    [[gnu::always_inline]] static Word Decode(const std::uint8_t* p)
    {
        if constexpr (Bpp == 4) {
            // Bytes red, green, blue, 0.
            std::uint32_t u;
            std::memcpy(&u, p, 4);
            return (u & 0xFF) << 16 | (u & 0xFF00) | ((u >> 16) & 0xFF);
        } else {
            std::uint16_t u;
            std::memcpy(&u, p, 2);
            const Word q = (Word(u & 0xFF) << 8 | Word(u >> 8)) ^ 0xFFFF;
            return (8 * (q & 31)) << 16 | (8 * ((q >> 5) & 31) + 4 * (q >> 15)) << 8 | 8 * ((q >> 10) & 31);
        }
    }

    // room > 0: pixel 0 of the row is there to read in place of one that is not.
    template <int Bpp>
    [[gnu::always_inline]] void Words(const std::uint8_t* data, int room, int width, Word* __restrict out) const
    {
        if (run_) {
            std::fill(out, out + runStart_, VFoto::NoPixel);
            int end = runStart_;
            if (runStart_ < runEnd_) {
                const int first = columns_[std::size_t(runStart_)];
                end = std::clamp(runStart_ + room - first, runStart_, runEnd_);
                const std::uint8_t* p = data + std::size_t(first) * Bpp;
                Word* o = out + runStart_;
                for (int i = 0; i < end - runStart_; ++i) o[i] = Decode<Bpp>(p + std::size_t(i) * Bpp);
            }
            std::fill(out + end, out + runEnd_, 0);
            std::fill(out + runEnd_, out + width, VFoto::NoPixel);
            return;
        }
        const int* __restrict col = columns_.data();
        for (int x = 0; x < width; ++x) {
            const int px = col[x];
            const bool in = unsigned(px) < unsigned(room);
            const Word w = Decode<Bpp>(data + std::size_t(in ? px : 0) * Bpp);
            out[x] = px < 0 ? VFoto::NoPixel : in ? w : 0;
        }
    }

    const VFoto& foto_;
    std::vector<int> columns_;
    bool run_ = true;
    int runStart_ = 0, runEnd_ = 0;
    int halfHeight_ = 0;
    int bpp_ = 0;
    std::int64_t pixels_ = 0;
};

// Each channel (b * photo + a * thermal) >> 8. A channel's sum stays below
// 2^16, so red and blue share one product without a carry between them.
[[gnu::always_inline]] inline Word Blend(Word photo, Word thermal, Word a)
{
    const Word b = 255 - a;
    const Word rb = b * (photo & 0xFF00FF) + a * (thermal & 0xFF00FF);
    const Word g = b * (photo & 0xFF00) + a * (thermal & 0xFF00);
    return ((rb >> 8) & 0xFF00FF) | ((g >> 8) & 0xFF00);
}

// Photo and thermal image blended by a (0..255, the thermal share); the
// isotherm stays opaque. Whole rows at a time: entries, photo words, blend.
__attribute__((target_clones("avx2", "default"))) void DrawBlended(const Rows& rows, const float* values, int stride,
                                                                   int width, int y0, int y1, const PlainMapping& m,
                                                                   const Isotherm& iso, const PhotoRows& photo, Word a)
{
    Scratch& scratch = Scratch::Get(width);
    std::int32_t* __restrict e = scratch.entries.data();
    Word* __restrict p = scratch.photo.data();
    Word* __restrict t = scratch.thermal.data();
    for (int y = y0; y < y1; ++y) {
        const float* v = values + std::size_t(y) * std::size_t(stride);
        if (const std::uint8_t* rgb0 = photo.WholeRgb0Row(y, width)) {
            if (iso.on)
                RowEntries<true, true>(v, width, m, iso, e, rgb0, p);
            else
                RowEntries<false, true>(v, width, m, iso, e, rgb0, p);
        } else {
            if (iso.on)
                RowEntries<true>(v, width, m, iso, e);
            else
                RowEntries<false>(v, width, m, iso, e);
            photo.Row(y, width, p);
        }
        PaletteRow(m.pal, e, t, width);
        Word* __restrict row = rows[y];
        if (iso.on)
            for (int x = 0; x < width; ++x) row[x] = e[x] == IsothermEntry ? t[x] : Blend(p[x], t[x], a);
        else
            for (int x = 0; x < width; ++x) row[x] = Blend(p[x], t[x], a);
    }
}

// The photo where the values leave it showing: pixel(t, photoWord) -> word
// over rows y0..y1-1.
template <class PixelFn>
void DrawOverPhoto(const Rows& rows, const float* values, int stride, int width, int y0, int y1, const PhotoRows& photo,
                   PixelFn pixel)
{
    Word* p = Scratch::Get(width).photo.data();
    for (int y = y0; y < y1; ++y) {
        const float* v = values + std::size_t(y) * std::size_t(stride);
        photo.Row(y, width, p);
        Word* row = rows[y];
        for (int x = 0; x < width; ++x) row[x] = pixel(v[x], p[x]);
    }
}

struct Extent {
    int width, height;
};

void DrawCounts(const Rows& rows, const ThermogramSource& s, const PlainMapping& m, const float* values, Extent e)
{
    const VViewParams& v = *s.View;
    const SampleCountRange counts = CountsOfRange(v.SubRangeMin, v.SubRangeMax, s.TMin, s.TMax, s.DataMode);
    const int lowCount = counts.Low, highCount = counts.High;
    const double d = double(highCount) - lowCount;
    const Word low = m.pal[0], high = m.pal[255];
    RowBands::ForRows(e.height, std::int64_t(e.width) * e.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            Word* row = rows[y];
            const float* vals = values + std::size_t(y) * std::size_t(s.FrameWidth);
            for (int x = 0; x < e.width; ++x) {
                const float c = vals[x];
                Word w;
                if (c == FLT_MAX || c != c)
                    w = NoValuePixel;
                else if (c < lowCount)
                    w = low;
                else if (c > highCount)
                    w = high;
                // Only c = lowCount = highCount is left when the counts meet,
                // and a sub-range reversed in counts is a step at lowCount.
                else if (d <= 0)
                    w = low;
                else
                    w = m.pal[std::min(TruncToInt((double(c) - lowCount) * 255.0 / d), 255)];
                row[x] = w;
            }
        }
    });
}

}  // namespace

SampleCountRange CountsOfRange(float low, float high, float tmin, float tmax, byte dataMode)
{
    const double full = dataMode == 2 ? 16383 : 65535;
    // Without a measuring range the sub-range names no counts: the whole
    // count range is shown.
    if (!(tmax > tmin)) return {0, int(full)};
    const double span = double(tmax) - tmin;
    return {TruncToInt(full * (double(low) - tmin) / span), TruncToInt(full * (double(high) - tmin) / span)};
}

float ValueOfCount(int count, float tmin, float tmax, byte dataMode)
{
    if (!(tmax > tmin)) return tmin;
    const double full = dataMode == 2 ? 16383 : 65535;
    const double v = tmin + (double(count) + 0.5) * (double(tmax) - tmin) / full;
    return float(std::clamp(v, double(tmin), double(tmax)));
}

VViewParams ShownScaleView(const VQuirnRecord& record, byte displayType)
{
    VViewParams view = record.ViewParams;
    const VFrame* frame = record.GetCurrentFrame();
    if (displayType == 0 || !frame) return view;
    const SampleCountRange counts =
        CountsOfRange(view.SubRangeMin, view.SubRangeMax, record.Calib.TMin, record.Calib.TMax, frame->DataMode);
    // An unset end stays unset: it has no count.
    if (view.SubRangeMin != FLT_MAX) view.SubRangeMin = float(counts.Low);
    if (view.SubRangeMax != FLT_MAX) view.SubRangeMax = float(counts.High);
    return view;
}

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
    const int stride = s.FrameWidth;
    Extent e{std::min(s.FrameWidth, bitmap->Width()), std::min(s.FrameHeight, bitmap->Height())};
    // A buffer shorter than the frame is read only as far as it goes.
    e.height = int(std::min<std::size_t>(std::size_t(e.height), count / std::size_t(stride)));
    if (e.width <= 0 || e.height <= 0) return;

    const VViewParams& v = *s.View;
    const PlainMapping m(s.Palette, v);
    const Rows rows(*bitmap);
    if (displayType != 0) {
        DrawCounts(rows, s, m, values, e);
        return;
    }

    const Isotherm iso(v);
    const int width = e.width;
    const std::int64_t pixels = std::int64_t(e.width) * e.height;
    auto bands = [&](auto&& body) { RowBands::ForRows(e.height, pixels, body); };
    const bool photo = s.Foto && s.Foto->HasData() && v.DisplayMode == VViewParams::DisplayWithPhoto;
    if (photo && v.MixType == 0 && v.Transparency < 0.99f) {
        const Word a = Word(std::clamp(TruncToInt(255.0f * v.Transparency), 0, 255));
        const PhotoRows place(*s.Foto, *bitmap, width);
        bands([&](int y0, int y1) { DrawBlended(rows, values, stride, width, y0, y1, m, iso, place, a); });
    } else if (photo && v.MixType == 1) {
        const PhotoRows place(*s.Foto, *bitmap, width);
        const bool hasHigh = v.LimitHigh != FLT_MAX, hasLow = v.LimitLow != FLT_MAX;
        bands([&](int y0, int y1) {
            DrawOverPhoto(rows, values, stride, width, y0, y1, place, [&](float t, Word p) -> Word {
                if (iso.Contains(t)) return iso.colour;
                if (t != FLT_MAX && hasHigh && t >= v.LimitHigh) return RedPixel;
                if (t != FLT_MAX && hasLow && t <= v.LimitLow) return BluePixel;
                return p & ColourBits;
            });
        });
    } else if (photo && v.MixType == 2) {
        const PhotoRows place(*s.Foto, *bitmap, width);
        const bool limits = v.LimitHigh != FLT_MAX && v.LimitLow != FLT_MAX;
        bands([&](int y0, int y1) {
            DrawOverPhoto(rows, values, stride, width, y0, y1, place, [&](float t, Word p) -> Word {
                if (iso.Contains(t)) return iso.colour;
                if (limits && t != FLT_MAX && v.LimitLow <= t && t <= v.LimitHigh) return m.Valued(t);
                return p & ColourBits;
            });
        });
    } else {
        bands([&](int y0, int y1) { DrawInfrared(rows, values, stride, width, y0, y1, m, iso); });
    }
}

void DrawThermogram(TBitmap* bitmap, VQuirnRecord* record, const VTempBuffer* buffer, unsigned char displayType)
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
