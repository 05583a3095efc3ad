// Raw codes to temperatures.
//
// A conversion looks every sample up in a 65536-entry table. Tables are kept
// in a small per-thread cache keyed by every input they are built from (the
// calibration fields that take part, the measurement parameters, the
// frame's temperatures and NUC level, the emissivity), so a refresh of an
// unchanged thermogram builds none; a new frame with other camera
// temperatures misses the cache and builds its own.
#include "core/records/TempConversion.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/thermal/RowBands.h"
#include "platform/base/Numeric.h"

namespace {

constexpr float NoValue = FLT_MAX;
constexpr int ExactStep = 16;
constexpr int DefaultNucLevel = 16384;

inline bool Has(float v) { return v != NoValue; }
inline float Or(float v, float fallback) { return Has(v) ? v : fallback; }
inline bool Usable(float v) { return std::isfinite(v); }

// num / den, false instead of a division by zero or a result beyond float.
inline bool Divide(float num, float den, float& out)
{
    if (den == 0.0f || !Usable(den)) return false;
    out = num / den;
    return Usable(out);
}

// Camera temperatures of the frame with the calibration's corrections.
struct FrameTemps {
    float fpa, len, opt, sht, cas;
    int nuc;
};

float Corrected(float reading, float correction)
{
    return Has(reading) && Has(correction) ? reading + correction : reading;
}

FrameTemps ReadFrameTemps(const VCalib& c, const VFrame& f)
{
    return {Corrected(f.TFpa, c.TFpaC), Corrected(f.TLen, c.TLenC),
            Corrected(f.TOpt, c.TOptC), Corrected(f.TSht, c.TShtC),
            Corrected(f.TCas, c.TCasC), f.NucLevel == FrameNoValue ? DefaultNucLevel : f.NucLevel};
}

// c3 d^3 + c2 d^2 + c1 d + c0, leaving out the terms without coefficient.
float Cubic(float c3, float c2, float c1, float c0, float d)
{
    float sum = 0.0f;
    if (Has(c3)) sum += c3 * d * d * d;
    if (Has(c2)) sum += c2 * d * d;
    if (Has(c1)) sum += c1 * d;
    if (Has(c0)) sum += c0;
    return sum;
}

// Temperature clamped into the calibrated range, below first.
float ClampToRange(float t, float tmin, float tmax)
{
    if (t < tmin) t = tmin;
    if (t > tmax) t = tmax;
    return t;
}

bool SourceIsComplete(const VTempSource& s) { return s.Calib && s.MeasureParams && s.Frame; }

bool EmissivityIsUsable(float eps) { return eps > 0.0f && eps < NoValue && Usable(eps); }

// Table model: fills the exact entries, false before writing anything when
// the coefficients would divide by zero.
bool ExactTableModel(const VTempSource& s, float eps, float* table)
{
    const VCalib& c = *s.Calib;
    const VMeasureParams& mp = *s.MeasureParams;
    const FrameTemps f = ReadFrameTemps(c, *s.Frame);
    const float tau = AtmTransmission(c, mp);
    auto R = [&](float t) { return float(c.TempToRaw(t)); };
    const float aLen = Or(c.ALen, 0.0f), aOpt = Or(c.AOpt, 0.0f), aCas = Or(c.ACas, 0.0f);
    const float aFpa = Or(c.AFpa, 0.0f), aAmb = Or(c.AAmb, 0.0f), pLen = Or(c.PLen, 1.0f);

    float term, acc = 0.0f;
    if (!Divide(R(mp.TAtm) * (1.0f - tau), eps * tau, term)) return false;
    acc += term;
    if (!Divide(R(mp.TAmb) * (1.0f - eps), eps, term)) return false;
    acc += term;
    const float comp = eps * pLen * tau;  // divisor of the compensation terms
    if (Has(f.len) && Has(c.TLen0)) {
        if (!Divide((R(f.len) - R(c.TLen0)) * aLen, comp, term)) return false;
        acc += term;
    }
    if (Has(f.opt) && Has(c.TOpt0)) {
        if (!Divide((R(f.opt) - R(c.TOpt0)) * aOpt, comp, term)) return false;
        acc += term;
    }
    if (Has(f.cas) && Has(f.sht)) {
        if (!Divide((R(f.cas) - R(f.sht)) * aCas, comp, term)) return false;
        acc += term;
    }
    // Ambient against the optics: the same internal temperature guards the
    // term and stands in it.
    if (Has(mp.TAmb) && Has(f.opt)) {
        if (!Divide((R(mp.TAmb) - R(f.opt)) * aAmb, comp, term)) return false;
        acc += term;
    }
    float k = 1.0f, g;
    if (Has(f.fpa) && Has(c.TFpa0) && !Divide(1.0f, (f.fpa - c.TFpa0) * aFpa + 1.0f, k)) return false;
    if (!Divide(1.0f, eps * tau, g) || !Usable(acc)) return false;

    const float gk = g * k;
    const float offset = g * float(f.nuc);
    for (int code = 0; code < TempTableSize; code += ExactStep) {
        const int r = TruncToInt(gk * float(std::int64_t(code) - f.nuc) + offset - acc);
        float t;
        if (r <= 0)
            t = c.TMin;
        else if (r >= 65535)
            t = c.TMax;
        else
            t = ClampToRange(c.RawToTemp(r), c.TMin, c.TMax);
        table[code] = t;
    }
    return true;
}

// Polynomial model; transmission and atmosphere play no part.
bool ExactPolynomialModel(const VTempSource& s, float eps, float* table)
{
    const VCalib& c = *s.Calib;
    const VMeasureParams& mp = *s.MeasureParams;
    const FrameTemps f = ReadFrameTemps(c, *s.Frame);
    const float kF = Has(f.fpa) && Has(c.TFpa0) ? Cubic(c.CFpa3, c.CFpa2, c.CFpa1, c.CFpa0, f.fpa - c.TFpa0) : 1.0f;
    const float kS = Has(f.sht) && Has(c.TSht0) ? Cubic(c.CSht3, c.CSht2, c.CSht1, c.CSht0, f.sht - c.TSht0) : 0.0f;
    const float kC = Has(f.sht) && Has(f.cas) ? Cubic(c.CCas3, c.CCas2, c.CCas1, c.CCas0, f.sht - f.cas) : 0.0f;
    const float nucC = float(c.NucLevel == FrameNoValue ? DefaultNucLevel : c.NucLevel);
    float ambient;
    if (!Divide(float(c.TempToRaw(mp.TAmb)) * (1.0f - eps), eps, ambient)) return false;
    if (!Usable(kF) || !Usable(kS) || !Usable(kC)) return false;
    const float shift = nucC + kS + kC;
    for (int code = 0; code < TempTableSize; code += ExactStep) {
        const float r = (float(std::int64_t(code) - f.nuc) * kF + shift) / eps - ambient + 0.5f;
        table[code] = c.RawToTemp(TruncToInt(r));
    }
    return true;
}

// Linear interpolation of the 15 codes between exact ones; the last block
// continues the slope of the one before. No value stays no value.
void Interpolate(float* table)
{
    for (int code = 0; code < TempTableSize; code += ExactStep) {
        const float p = table[code];
        float q;
        if (code + ExactStep < TempTableSize) {
            q = table[code + ExactStep];
        } else {
            const float a = table[code], b = table[code - ExactStep];
            q = Has(a) && Has(b) ? 2 * a - b : NoValue;
        }
        const bool none = !Has(p) || !Has(q);
        for (int j = 1; j < ExactStep; ++j)
            table[code + j] = none ? NoValue : (float(ExactStep - j) * p + float(j) * q) / float(ExactStep);
    }
}

// ---------------------------------------------------------------------------
// Table cache.

// Every input of a table, compared byte for byte.
struct TableKey {
    float eps;
    float tAmb, tAtm, rHum, dist;
    float tFpa, tLen, tOpt, tSht, tCas;
    std::int32_t frameNuc;
    std::int32_t model, calibNuc;
    float tMin, tMax;
    float tLen0, tSht0, tOpt0, tFpa0;
    float tLenC, tShtC, tOptC, tCasC, tFpaC;
    float pLen, aLen, aOpt, aCas, aFpa, aAmb, aAtm, bAtm;
    float cCal[4], cFpa[4], cSht[4], cCas[4];
    float table[VCalib::TableSize];
};
static_assert(sizeof(TableKey) == (32 + 16 + VCalib::TableSize) * 4, "no padding in the key");

TableKey MakeKey(const VTempSource& s, float eps)
{
    const VCalib& c = *s.Calib;
    const VMeasureParams& m = *s.MeasureParams;
    const VFrame& f = *s.Frame;
    TableKey k;
    std::memset(&k, 0, sizeof k);
    k.eps = eps;
    k.tAmb = m.TAmb, k.tAtm = m.TAtm, k.rHum = m.RHum, k.dist = m.Dist;
    k.tFpa = f.TFpa, k.tLen = f.TLen, k.tOpt = f.TOpt, k.tSht = f.TSht, k.tCas = f.TCas;
    k.frameNuc = f.NucLevel;
    k.model = c.IsPolynomial() ? 2 : 0;
    k.calibNuc = c.NucLevel;
    k.tMin = c.TMin, k.tMax = c.TMax;
    k.tLen0 = c.TLen0, k.tSht0 = c.TSht0, k.tOpt0 = c.TOpt0, k.tFpa0 = c.TFpa0;
    k.tLenC = c.TLenC, k.tShtC = c.TShtC, k.tOptC = c.TOptC, k.tCasC = c.TCasC, k.tFpaC = c.TFpaC;
    k.pLen = c.PLen, k.aLen = c.ALen, k.aOpt = c.AOpt, k.aCas = c.ACas, k.aFpa = c.AFpa;
    k.aAmb = c.AAmb, k.aAtm = c.AAtm, k.bAtm = c.BAtm;
    const float cal[] = {c.CCal0, c.CCal1, c.CCal2, c.CCal3, c.CFpa0, c.CFpa1, c.CFpa2, c.CFpa3,
                         c.CSht0, c.CSht1, c.CSht2, c.CSht3, c.CCas0, c.CCas1, c.CCas2, c.CCas3};
    std::memcpy(k.cCal, cal, sizeof cal);
    std::memcpy(k.table, c.Table, sizeof k.table);
    return k;
}

// Lookup tables of the last conversions: entry 0 holds no value, because a
// sample of 0 is no sample.
class TableCache {
public:
    // The lookup table for the source's frame and eps, built on a miss;
    // null when no table can be built. Throws std::bad_alloc.
    const float* Get(const VTempSource& s, float eps)
    {
        if (!EmissivityIsUsable(eps) || !Has(s.MeasureParams->TAmb) || !Has(s.MeasureParams->TAtm)) return nullptr;
        const TableKey key = MakeKey(s, eps);
        ++clock_;
        Entry* victim = &entries_[0];
        for (Entry& e : entries_) {
            if (e.valid && std::memcmp(&e.key, &key, sizeof key) == 0) {
                e.lastUse = clock_;
                return e.table.get();
            }
            if (e.lastUse < victim->lastUse) victim = &e;
        }
        if (!victim->table) victim->table.reset(new float[TempTableSize]);
        victim->valid = false;
        victim->lastUse = 0;
        if (!BuildTempTable(s, eps, victim->table.get(), TempTableSize)) return nullptr;
        victim->table[0] = NoValue;
        victim->key = key;
        victim->valid = true;
        victim->lastUse = clock_;
        return victim->table.get();
    }

private:
    struct Entry {
        TableKey key;
        std::unique_ptr<float[]> table;
        std::uint64_t lastUse = 0;  // 0: free
        bool valid = false;
    };
    // One more than the area tables a view usually needs at once.
    static constexpr int Slots = 8;
    Entry entries_[Slots];
    std::uint64_t clock_ = 0;
};

TableCache& Cache()
{
    thread_local TableCache cache;
    return cache;
}

// ---------------------------------------------------------------------------
// Frame planes.

// The samples of one image row that the frame holds: image columns x0..x1-1,
// starting at sample index first.
struct RowSpan {
    int x0 = 0, x1 = 0;
    std::int64_t first = 0;
};

RowSpan SamplesOfRow(const VFrame& f, int y, int w, std::int64_t count)
{
    RowSpan span;
    if (y < f.Top || y >= f.Bottom) return span;
    const std::int64_t ww = std::int64_t(f.Right) - f.Left;
    const std::int64_t x0 = std::max<std::int64_t>(f.Left, 0);
    const std::int64_t x1 = std::min<std::int64_t>(f.Right, w);
    if (ww <= 0 || x1 <= x0) return span;
    const std::int64_t first = (std::int64_t(y) - f.Top) * ww + (x0 - f.Left);
    if (first >= count) return span;
    span.x0 = int(x0);
    span.x1 = int(std::min<std::int64_t>(x1, x0 + (count - first)));
    span.first = first;
    return span;
}

inline float Lookup(const float* lut, std::int64_t code)
{
    return lut && code > 0 && code < TempTableSize ? lut[code] : NoValue;
}

// The samples of row y that a conversion reads: for a raw frame only as far
// as the reference plane goes too.
RowSpan ConvertedSpan(const VFrame& f, bool raw, int y, int w)
{
    RowSpan span = SamplesOfRow(f, y, w, std::int64_t(f.Samples.size()));
    if (raw) span.x1 = std::min(span.x1, SamplesOfRow(f, y, w, std::int64_t(f.RefSamples.size())).x1);
    return span;
}

// Rows y0..y1-1 of the frame's temperatures (w wide) into out through one
// table, which is not null; FLT_MAX where a pixel has no sample.
void WriteTemperatureRows(const VFrame& f, bool raw, int w, int y0, int y1, const float* lut, float* out)
{
    const std::int64_t nuc = f.NucLevel;
    for (int y = y0; y < y1; ++y) {
        float* row = out + std::size_t(y) * w;
        const RowSpan span = ConvertedSpan(f, raw, y, w);
        const int n = std::max(span.x1 - span.x0, 0);
        const std::uint16_t* s = f.Samples.data() + span.first;
        float* o = row + span.x0;
        if (raw) {
            const std::uint16_t* r = f.RefSamples.data() + span.first;
            for (int i = 0; i < n; ++i) o[i] = Lookup(lut, (std::int64_t(s[i]) - r[i]) * 4 + nuc);
        } else {
            for (int i = 0; i < n; ++i) o[i] = lut[s[i]];
        }
        std::fill(row, o, NoValue);
        std::fill(o + n, row + w, NoValue);
    }
}

// Converts the listed pixels (row order) again through lut, null: no value.
// Pixels outside the image or without a sample keep their value, which is
// FLT_MAX.
void OverwritePixels(const VFrame& f, bool raw, int w, int h, const float* lut, const TPoint* pixels, int count,
                     float* out)
{
    const std::int64_t nuc = f.NucLevel;
    int spanRow = -1;
    RowSpan span;
    for (int p = 0; p < count; ++p) {
        const TPoint pt = pixels[p];
        if (pt.x < 0 || pt.x >= w || pt.y < 0 || pt.y >= h) continue;
        if (pt.y != spanRow) span = ConvertedSpan(f, raw, spanRow = pt.y, w);
        if (pt.x < span.x0 || pt.x >= span.x1) continue;
        const std::int64_t i = span.first + (pt.x - span.x0);
        const std::uint16_t s = f.Samples[std::size_t(i)];
        out[std::size_t(pt.y) * w + pt.x] =
            raw   ? Lookup(lut, (std::int64_t(s) - f.RefSamples[std::size_t(i)]) * 4 + nuc)
            : lut ? lut[s]
                  : NoValue;
    }
}

// Rows y0..y1-1 of the plane values of a display mode other than temperatures.
void WritePlaneRows(const VFrame& f, int w, int y0, int y1, byte mode, float* out)
{
    const bool raw = f.DataMode == fdmRaw;
    const std::int64_t count = std::int64_t(f.Samples.size());
    const std::int64_t refCount = std::int64_t(f.RefSamples.size());
    // A temperature request reaches here only for an N1P frame: no values.
    const bool none = mode == dmTemp || mode > dmRawMinusRef;
    const bool needRef = mode == dmRef || mode == dmRawMinusRef || (mode == dmN1P && raw);
    for (int y = y0; y < y1; ++y) {
        float* row = out + std::size_t(y) * w;
        std::fill(row, row + w, NoValue);
        if (none) continue;
        RowSpan span = SamplesOfRow(f, y, w, count);
        if (needRef) span.x1 = std::min(span.x1, SamplesOfRow(f, y, w, refCount).x1);
        const int n = std::max(span.x1 - span.x0, 0);
        const std::uint16_t* s = f.Samples.data() + span.first;
        const std::uint16_t* r = needRef ? f.RefSamples.data() + span.first : nullptr;
        float* o = row + span.x0;
        for (int i = 0; i < n; ++i) {
            switch (mode) {
            case dmN1P: o[i] = raw ? float((int(s[i]) - r[i] + 4096) * 4) : float(s[i]); break;
            case dmRef: o[i] = float(r[i]); break;
            case dmRawMinusRef: o[i] = float(int(s[i]) - r[i] + 4096); break;
            default: o[i] = float(s[i]); break;
            }
        }
    }
}

// Image size of the frame when it fits capacity values.
bool ImageSize(const VFrame& f, std::int64_t capacity, int& w, int& h)
{
    if (f.Width < 0 || f.Height < 0) return false;
    if (std::int64_t(f.Width) * f.Height > capacity) return false;
    w = f.Width;
    h = f.Height;
    return true;
}

// write(y0, y1) over rows 0..h-1 in bands; with rowsDone, in its pieces,
// each followed by its Done.
void WriteRows(int h, std::int64_t n, const VRowsDone* rowsDone, const std::function<void(int, int)>& write)
{
    if (!rowsDone || !rowsDone->Done) {
        RowBands::ForRows(h, n, write);
        return;
    }
    const int rows = std::max(rowsDone->Rows, 1);
    const int pieces = int((std::int64_t(h) + rows - 1) / rows);
    RowBands::ForRows(pieces, n, [&](int p0, int p1) {
        for (int p = p0; p < p1; ++p) {
            const int y0 = p * rows, y1 = int(std::min<std::int64_t>(h, std::int64_t(y0) + rows));
            write(y0, y1);
            rowsDone->Done(y0, y1);
        }
    });
}

// The temperatures of the source's frame into out (w x h): every pixel
// through the record's table, bands of rows over the worker threads, then
// the pixels of each area with an emissivity of its own again through its
// table, in area order so that the later area wins. The listing of an
// area's pixels is cut where the image's pixel count (at most the mask's)
// ends, as it always was. False when the record's table cannot be built.
bool ConvertTemperatures(const VTempSource& s, bool raw, int w, int h, float* out, const VRowsDone* rowsDone = nullptr)
{
    TableCache& cache = Cache();
    const float* lut = cache.Get(s, s.MeasureParams->Emis);
    if (!lut) return false;
    const VFrame& f = *s.Frame;
    const std::int64_t n = std::int64_t(w) * h;
    const int areas = s.Areas ? std::clamp(s.Areas->Count, 0, VAreasList::MaxAreas) : 0;
    // Areas of their own emissivity change rows afterwards: the rows are
    // done only when every area is.
    bool areaEmissivity = false;
    for (int i = 0; i < areas; ++i) areaEmissivity = areaEmissivity || Has(s.Areas->Areas[i].Emissivity);
    WriteRows(h, n, areaEmissivity ? nullptr : rowsDone,
              [&](int y0, int y1) { WriteTemperatureRows(f, raw, w, y0, y1, lut, out); });
    if (!areaEmissivity) return true;

    // Kept between conversions: it only grows, to the largest area listed.
    thread_local std::vector<TPoint> pixels;
    for (int i = 0; i < areas && n > 0; ++i) {
        const VArea& area = s.Areas->Areas[i];
        if (!Has(area.Emissivity)) continue;
        const std::int64_t room = std::min({n, std::int64_t(VArea::MaskSize), std::int64_t(AreaPixelRoom(area))});
        if (pixels.size() < std::size_t(room)) pixels.resize(std::size_t(room));
        const int listed = area.GetPixels(pixels.data(), int(room));
        // An emissivity that allows no table leaves its pixels without value.
        OverwritePixels(f, raw, w, h, cache.Get(s, area.Emissivity), pixels.data(), listed, out);
    }
    if (rowsDone && rowsDone->Done)
        for (std::int64_t y0 = 0; y0 < h; y0 += std::max(rowsDone->Rows, 1))
            rowsDone->Done(int(y0), int(std::min<std::int64_t>(h, y0 + std::max(rowsDone->Rows, 1))));
    return true;
}

}  // namespace

float AtmTransmission(const VCalib& calib, const VMeasureParams& params)
{
    const double d = params.Dist;
    if (!(d >= 1.0)) return 1.0f;
    const double a = Has(calib.AAtm) ? calib.AAtm : -0.047;
    const double b = Has(calib.BAtm) ? calib.BAtm : 2.0;
    const double h = params.RHum;
    return float(std::exp(-(a + b * h * h) * (std::sqrt(0.001 * d) - std::sqrt(0.001))));
}

bool BuildTempTable(const VTempSource& source, float emissivity, float* table, int size)
{
    if (!table || size < TempTableSize || !SourceIsComplete(source)) return false;
    if (!Has(source.MeasureParams->TAmb) || !Has(source.MeasureParams->TAtm)) return false;
    if (!EmissivityIsUsable(emissivity)) return false;
    const bool built = source.Calib->IsPolynomial() ? ExactPolynomialModel(source, emissivity, table)
                                                    : ExactTableModel(source, emissivity, table);
    if (!built) return false;
    Interpolate(table);
    return true;
}

bool ConvertFrame(const VTempSource& source, VTempBuffer* buf, byte mode, const VRowsDone* rowsDone)
{
    if (!buf || !SourceIsComplete(source)) return false;
    const VFrame& f = *source.Frame;
    int w, h;
    if (!ImageSize(f, VTempBuffer::Capacity, w, h)) return false;
    try {
        if (mode == dmTemp && f.DataMode != fdmN1P) {
            if (!ConvertTemperatures(source, f.DataMode == fdmRaw, w, h, buf->Values(), rowsDone)) return false;
        } else {
            float* out = buf->Values();
            WriteRows(h, std::int64_t(w) * h, rowsDone,
                      [&](int y0, int y1) { WritePlaneRows(f, w, y0, y1, mode, out); });
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    buf->Width = w;
    buf->Height = h;
    return true;
}

bool ConvertFrameToArray(const VTempSource& source, float* out, int capacity)
{
    if (!out || !SourceIsComplete(source)) return false;
    const VFrame& f = *source.Frame;
    int w, h;
    if (!ImageSize(f, capacity, w, h)) return false;
    if (f.DataMode == fdmRaw) {
        const std::int64_t count = std::int64_t(f.Samples.size());
        for (int y = 0; y < h; ++y) {
            const RowSpan span = SamplesOfRow(f, y, w, count);
            const std::uint16_t* s = f.Samples.data() + span.first;
            float* o = out + std::size_t(y) * w + span.x0;
            for (int i = 0; i < span.x1 - span.x0; ++i) o[i] = float(s[i]);
        }
        return true;
    }
    // Temperatures as for a corrected frame, whatever the data mode says.
    try {
        return ConvertTemperatures(source, false, w, h, out);
    } catch (const std::bad_alloc&) {
        return false;
    }
}
