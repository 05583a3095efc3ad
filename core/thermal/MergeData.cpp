#include "core/thermal/MergeData.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/thermal/PaletteRow.h"

namespace {

constexpr float kNoValue = FLT_MAX;

// A coordinate of a point i steps of 1/n from a to b, in the form and
// precision the placed images have always been composed with.
inline float Step(float i, float a, float b, float r) { return i * b * r - i * a * r + a; }

// The workspace index of a mapped coordinate (rounded by +0.5 and
// truncation toward zero), or -1 when it falls outside 0..size-1. Written
// without branches so that a column's indices are computed side by side.
inline int Cell(float c, float size)
{
    const float rounded = c + 0.5f;
    return int(rounded > -1.0f && rounded < size ? rounded : -1.0f);
}

// Rows of one column mapped at a time.
constexpr int kChunk = 64;
// Source columns gathered into a column-major scratch at a time, so that
// the column-by-column painting reads the source row by row.
constexpr int kColumnBlock = 16;

// The corners of one placed image as floats with the reciprocal sizes.
struct Placement {
    explicit Placement(const VMergeData& image)
        : rw(1.0f / float(image.Width)),
          rh(1.0f / float(image.Height)),
          tlx(float(image.Corners[mcTopLeft].x)),
          tly(float(image.Corners[mcTopLeft].y)),
          trx(float(image.Corners[mcTopRight].x)),
          try_(float(image.Corners[mcTopRight].y)),
          blx(float(image.Corners[mcBottomLeft].x)),
          bly(float(image.Corners[mcBottomLeft].y)),
          brx(float(image.Corners[mcBottomRight].x)),
          bry(float(image.Corners[mcBottomRight].y))
    {
    }
    float rw, rh, tlx, tly, trx, try_, blx, bly, brx, bry;
};

inline float Composed(float s, float offset) { return s == kNoValue ? kNoValue : s + offset; }

typedef float FloatLanes __attribute__((vector_size(16)));
typedef std::int32_t IntLanes __attribute__((vector_size(16)));
constexpr int kLanes = 4;

inline FloatLanes Select(IntLanes mask, FloatLanes a, FloatLanes b)
{
    return (FloatLanes)((mask & (IntLanes)a) | (~mask & (IntLanes)b));
}

// n values composed from src into dst, four at a time.
void ComposeRun(const float* src, float* dst, int n, float offset)
{
    const FloatLanes none = FloatLanes{} + kNoValue, add = FloatLanes{} + offset;
    int x = 0;
    for (; x + kLanes <= n; x += kLanes) {
        FloatLanes v;
        std::memcpy(&v, src + x, sizeof v);
        v = Select(v == none, none, v + add);
        std::memcpy(dst + x, &v, sizeof v);
    }
    for (; x < n; ++x) dst[x] = Composed(src[x], offset);
}

// Source pixel (i, j) lands at workspace cell (X, Y) with
//   X = Cell(Step(j, Step(i, tlx, trx), Step(i, blx, brx))),
//   Y = Cell(Step(j, Step(i, tly, try), Step(i, bly, bry))),
// is painted as a 2 x 2 splat (clipped at the last row and column), and the
// pixels are painted column by column, so a cell keeps the last pixel in
// that order whose splat covers it.
//
// With the sides upright (left corners above each other, top corners side
// by side and so on) the two steps of a coordinate have equal ends, and
// Step(j, a, a) is a exactly: X depends on i alone and Y on j alone. The
// pixels covering a cell are then all pairs of a set of columns and a set
// of rows, the last of them the last column with the last row, and every
// cell is painted once, row by row, from the source pixel found that way.
bool Upright(const VMergeData& image)
{
    const auto& c = image.Corners;
    return c[mcTopLeft].x == c[mcBottomLeft].x && c[mcTopRight].x == c[mcBottomRight].x &&
           c[mcTopLeft].y == c[mcTopRight].y && c[mcBottomLeft].y == c[mcBottomRight].y;
}

// For every workspace line (size of them) the last source line (of n)
// whose splat covers it, or -1; cell(k) is where source line k lands.
template <typename CellOf>
void LastCovering(std::vector<int>& last, int size, int n, CellOf cell)
{
    last.assign(std::size_t(size), -1);
    for (int k = 0; k < n; ++k) {
        const int c = cell(k);
        if (c < 0) continue;
        last[std::size_t(c)] = k;
        if (c + 1 < size) last[std::size_t(c) + 1] = k;
    }
}

void PaintUpright(VMergeData& workspace, const VMergeData& image, const Placement& p)
{
    const int W = workspace.Width, H = workspace.Height, w = image.Width, h = image.Height;
    const float fW = float(W), fH = float(H), offset = image.Offset;
    std::vector<int> columns, rows;
    LastCovering(columns, W, w, [&](int i) { return Cell(Step(float(i), p.tlx, p.trx, p.rw), fW); });
    LastCovering(rows, H, h, [&](int j) { return Cell(Step(float(j), p.tly, p.bly, p.rh), fH); });
    // Runs of covered workspace columns; a run whose source columns follow
    // one another is copied without the column table.
    struct Run {
        int from, to;
        bool straight;
    };
    std::vector<Run> runs;
    for (int x = 0; x < W;) {
        if (columns[std::size_t(x)] < 0) {
            ++x;
            continue;
        }
        Run run{x, x + 1, true};
        while (run.to < W && columns[std::size_t(run.to)] >= 0) {
            run.straight = run.straight && columns[std::size_t(run.to)] == columns[std::size_t(run.to) - 1] + 1;
            ++run.to;
        }
        runs.push_back(run);
        x = run.to;
    }
    const int* column = columns.data();
    for (int y = 0; y < H; ++y) {
        const int j = rows[std::size_t(y)];
        if (j < 0) continue;
        const float* src = image.Row(j);
        float* dst = workspace.Row(y);
        for (const Run& run : runs) {
            if (run.straight) {
                ComposeRun(src + column[run.from], dst + run.from, run.to - run.from, offset);
            } else {
                for (int x = run.from; x < run.to; ++x) dst[x] = Composed(src[column[x]], offset);
            }
        }
    }
}

// Any other quadrilateral: pixel by pixel in the painting order.
void PaintMapped(VMergeData& workspace, const VMergeData& image, const Placement& p)
{
    const int W = workspace.Width, H = workspace.Height, w = image.Width, h = image.Height;
    const float fW = float(W), fH = float(H), offset = image.Offset;
    float* const base = workspace.Buffer.data();
    std::vector<float> block(std::size_t(kColumnBlock) * std::size_t(h));
    int cellX[kChunk], cellY[kChunk];
    for (int i0 = 0; i0 < w; i0 += kColumnBlock) {
        const int m = std::min(kColumnBlock, w - i0);
        for (int j = 0; j < h; ++j) {
            const float* src = image.Row(j) + i0;
            for (int b = 0; b < m; ++b) block[std::size_t(b) * std::size_t(h) + std::size_t(j)] = src[b];
        }
        for (int b = 0; b < m; ++b) {
            float* values = block.data() + std::size_t(b) * std::size_t(h);
            ComposeRun(values, values, h, offset);
            const float fi = float(i0 + b);
            const float tx = Step(fi, p.tlx, p.trx, p.rw), ty = Step(fi, p.tly, p.try_, p.rw);
            const float bx = Step(fi, p.blx, p.brx, p.rw), by = Step(fi, p.bly, p.bry, p.rw);
            for (int j0 = 0; j0 < h; j0 += kChunk) {
                const int n = std::min(kChunk, h - j0);
                for (int k = 0; k < n; ++k) {
                    const float fj = float(j0 + k);
                    cellX[k] = Cell(Step(fj, tx, bx, p.rh), fW);
                    cellY[k] = Cell(Step(fj, ty, by, p.rh), fH);
                }
                for (int k = 0; k < n; ++k) {
                    const int X = cellX[k], Y = cellY[k];
                    if ((X | Y) < 0) continue;
                    const float v = values[j0 + k];
                    // The splat's right column and lower row fall back on
                    // its own at the last column and row.
                    float* at = base + std::size_t(Y) * std::size_t(W) + std::size_t(X);
                    const std::size_t right = X < W - 1 ? 1 : 0;
                    const std::size_t below = Y < H - 1 ? std::size_t(W) : 0;
                    at[0] = v;
                    at[right] = v;
                    at[below] = v;
                    at[below + right] = v;
                }
            }
        }
    }
}

}  // namespace

void VMergeData::Resize(int width, int height, int order)
{
    Width = std::max(width, 0);
    Height = std::max(height, 0);
    Order = order;
    std::vector<float>().swap(Buffer);
    if (Width >= 1 && Height >= 1) Buffer.assign(std::size_t(Width) * std::size_t(Height), kNoValue);
}

void VMergeData::PlaceAt(int x, int y)
{
    Corners[mcTopLeft] = {x, y};
    Corners[mcTopRight] = {x + Width, y};
    Corners[mcBottomLeft] = {x, y + Height};
    Corners[mcBottomRight] = {x + Width, y + Height};
}

void ComposeMerge(VMergeData& workspace, const std::vector<const VMergeData*>& images)
{
    std::fill(workspace.Buffer.begin(), workspace.Buffer.end(), kNoValue);
    if (!workspace.HasData()) return;
    for (auto it = images.rbegin(); it != images.rend(); ++it) {
        const VMergeData* image = *it;
        if (!image || !image->HasData()) continue;
        const Placement placement(*image);
        if (Upright(*image))
            PaintUpright(workspace, *image, placement);
        else
            PaintMapped(workspace, *image, placement);
    }
}

bool FindMergeValueRange(const std::vector<const VMergeData*>& images, float& min, float& max)
{
    min = max = kNoValue;
    bool found = false;
    for (const VMergeData* image : images) {
        if (!image) continue;
        for (float v : image->Buffer) {
            if (v == kNoValue) continue;
            if (!found || v < min) min = v;
            if (!found || v > max) max = v;
            found = true;
        }
    }
    return found;
}

TRect MergeWorkspaceRect(int viewWidth, int viewHeight, int width, int height, float zoom, int offsetX, int offsetY)
{
    const auto trunc = [](double v) { return int(std::clamp(v, -1.0e9, 1.0e9)); };
    TRect r;
    r.left = trunc(double(viewWidth / 2) - double(width / 2 + offsetX) * zoom);
    r.top = trunc(double(viewHeight / 2) - double(height / 2 + offsetY) * zoom);
    r.right = r.left + trunc(double(width) * zoom);
    r.bottom = r.top + trunc(double(height) * zoom);
    return r;
}

TPoint MergeToScreen(const TRect& rect, int width, int height, TPoint p)
{
    if (width <= 0 || height <= 0) return {rect.left, rect.top};
    return {int(rect.left + std::int64_t(p.x) * rect.Width() / width),
            int(rect.top + std::int64_t(p.y) * rect.Height() / height)};
}

TPoint MergeFromScreen(const TRect& rect, int width, int height, TPoint p)
{
    const int rw = rect.Width(), rh = rect.Height();
    return {rw ? int(std::int64_t(p.x - rect.left) * width / rw) : 0,
            rh ? int(std::int64_t(p.y - rect.top) * height / rh) : 0};
}

namespace {

// Palette entries of a row of workspace values: 0..255 between lower and
// upper, 256 for "no value". Per value this is
//   ordered:   t = (v - lower) * scale, clamped to 0..255 (NaN to 0),
//              then v >= upper ? 255 : int(t);
//   otherwise: v <= lower ? 0 : 255.
struct PaletteIndex {
    float lower, upper, scale;
    bool ordered;

    void Row(const float* values, int n, std::int32_t* index) const
    {
        const FloatLanes lo = FloatLanes{} + lower, up = FloatLanes{} + upper, sc = FloatLanes{} + scale;
        const FloatLanes zero{}, top = FloatLanes{} + 255.0f, none = FloatLanes{} + kNoValue;
        const IntLanes i255 = IntLanes{} + 255, i256 = IntLanes{} + 256;
        int x = 0;
        for (; x + kLanes <= n; x += kLanes) {
            FloatLanes v;
            std::memcpy(&v, values + x, sizeof v);
            IntLanes i;
            if (ordered) {
                FloatLanes t = (v - lo) * sc;
                t = Select(t > zero, t, zero);
                t = Select(t < top, t, top);
                const IntLanes above = v >= up;
                i = (above & i255) | (~above & __builtin_convertvector(t, IntLanes));
            } else {
                const IntLanes below = v <= lo;
                i = ~below & i255;
            }
            const IntLanes missing = v == none;
            i = (missing & i256) | (~missing & i);
            std::memcpy(index + x, &i, sizeof i);
        }
        for (; x < n; ++x) index[x] = One(values[x]);
    }

    std::int32_t One(float v) const
    {
        int i;
        if (ordered) {
            float t = (v - lower) * scale;
            t = t > 0.0f ? t : 0.0f;
            t = t < 255.0f ? t : 255.0f;
            i = v >= upper ? 255 : int(t);
        } else {
            i = v <= lower ? 0 : 255;
        }
        return v == kNoValue ? 256 : i;
    }
};

}  // namespace

void RenderMerge(const MergeRenderInput& in)
{
    if (!in.Rows || in.ViewWidth <= 0 || in.ViewHeight <= 0) return;
    const int vw = in.ViewWidth, vh = in.ViewHeight;
    const TRect& ws = in.WorkspaceRect;
    // The visible part of the workspace rectangle.
    const int x0 = std::clamp(ws.left, 0, vw), x1 = std::clamp(ws.right, 0, vw);
    const int y0 = std::clamp(ws.top, 0, vh), y1 = std::clamp(ws.bottom, 0, vh);

    // The pattern: 8 x 8 squares, the two kinds of row band copied.
    std::vector<std::uint32_t> pattern(std::size_t(vw) * 2);
    for (int band = 0; band < 2; ++band)
        for (int x = 0; x < vw; ++x)
            pattern[std::size_t(band * vw + x)] = ((x >> 3) + band) & 1 ? MergePatternLight : MergePatternDark;
    for (int y = 0; y < vh; ++y) {
        const std::uint32_t* from = pattern.data() + std::size_t(((y >> 3) & 1) * vw);
        std::uint32_t* row = in.Rows[y];
        if (y < y0 || y >= y1 || x0 >= x1) {
            std::copy(from, from + vw, row);
        } else {
            std::copy(from, from + x0, row);
            std::copy(from + x1, from + vw, row + x1);
        }
    }

    const VMergeData* W = in.Workspace;
    const bool colour = in.AnyImage && in.Palette && W && W->HasData() && ws.Width() > 0 && ws.Height() > 0;
    if (!colour) {
        for (int y = y0; y < y1; ++y) std::fill(in.Rows[y] + x0, in.Rows[y] + x1, MergeNoValueColour);
    } else if (x0 < x1) {
        const float lower = in.Lower, upper = in.Upper;
        const float scale = 255.0f / (upper - lower);
        const PaletteIndex palette{lower, upper, scale, upper > lower && std::isfinite(scale)};
        // The palette with "no value" grey as entry 256 (257 is not used).
        std::uint32_t colours[PaletteRowEntries];
        std::copy(in.Palette, in.Palette + 256, colours);
        colours[256] = colours[257] = MergeNoValueColour;
        const TRect& rr = in.ResultRect;
        const int rectWidth = ws.Width(), rectHeight = ws.Height();
        const int n = x1 - x0;
        // Source column of every visible screen column, and a row's values
        // and palette entries.
        std::vector<int> columns(static_cast<std::size_t>(n));
        for (int x = x0; x < x1; ++x)
            columns[std::size_t(x - x0)] = int(std::int64_t(x - ws.left) * W->Width / rectWidth);
        std::vector<float> values(static_cast<std::size_t>(n));
        std::vector<std::int32_t> index(static_cast<std::size_t>(n));
        const auto sourceRow = [&](int y) { return W->Row(int(std::int64_t(y - ws.top) * W->Height / rectHeight)); };
        // The workspace is far larger than the caches: the source row of a
        // screen row a few rows further down is asked for ahead.
        constexpr int kAhead = 2;
        constexpr int kLineFloats = 16;
        const int firstColumn = columns.front(), lastColumn = columns.back();
        for (int y = y0; y < y1; ++y) {
            const int ry = y - ws.top;
            const float* src = sourceRow(y);
            if (y + kAhead < y1) {
                const float* next = sourceRow(y + kAhead);
                for (int c = firstColumn; c <= lastColumn; c += kLineFloats) __builtin_prefetch(next + c);
            }
            std::uint32_t* row = in.Rows[y] + x0;
            for (int k = 0; k < n; ++k) values[std::size_t(k)] = src[columns[std::size_t(k)]];
            palette.Row(values.data(), n, index.data());
            PaletteRow(colours, index.data(), row, n);
            // Outside the result rectangle (its edges are inside) every
            // pixel with an odd sum is grey.
            int inside0 = x1, inside1 = x1;
            if (y >= rr.top && y <= rr.bottom) {
                inside0 = std::clamp(rr.left, x0, x1);
                inside1 = std::clamp(rr.right + 1, inside0, x1);
            }
            const auto chequer = [&](int from, int to) {
                from += (from - ws.left + ry) & 1 ? 0 : 1;
                for (int x = from; x < to; x += 2) in.Rows[y][x] = MergeNoValueColour;
            };
            chequer(x0, inside0);
            chequer(inside1, x1);
        }
    }

    // The frame round the workspace, as far as it lies in the view.
    const int fl = ws.left - 1, ft = ws.top - 1, fr = ws.right, fb = ws.bottom;
    for (int x = std::max(fl, 0); x <= std::min(fr, vw - 1); ++x) {
        if (ft >= 0 && ft < vh) in.Rows[ft][x] = MergeFrameColour;
        if (fb >= 0 && fb < vh) in.Rows[fb][x] = MergeFrameColour;
    }
    for (int y = std::max(ft, 0); y <= std::min(fb, vh - 1); ++y) {
        if (fl >= 0 && fl < vw) in.Rows[y][fl] = MergeFrameColour;
        if (fr >= 0 && fr < vw) in.Rows[y][fr] = MergeFrameColour;
    }
}
