#include "core/thermal/MergeData.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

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
    const int W = workspace.Width, H = workspace.Height;
    if (!workspace.HasData()) return;
    for (auto it = images.rbegin(); it != images.rend(); ++it) {
        const VMergeData* image = *it;
        if (!image || !image->HasData()) continue;
        const int w = image->Width, h = image->Height;
        const float rw = 1.0f / float(w), rh = 1.0f / float(h);
        const auto& c = image->Corners;
        const float tlx = float(c[mcTopLeft].x), tly = float(c[mcTopLeft].y);
        const float trx = float(c[mcTopRight].x), try_ = float(c[mcTopRight].y);
        const float blx = float(c[mcBottomLeft].x), bly = float(c[mcBottomLeft].y);
        const float brx = float(c[mcBottomRight].x), bry = float(c[mcBottomRight].y);
        const float offset = image->Offset;
        const float fW = float(W), fH = float(H);
        int cellX[kChunk], cellY[kChunk];
        for (int i = 0; i < w; ++i) {
            const float fi = float(i);
            const float tx = Step(fi, tlx, trx, rw), ty = Step(fi, tly, try_, rw);
            const float bx = Step(fi, blx, brx, rw), by = Step(fi, bly, bry, rw);
            for (int j0 = 0; j0 < h; j0 += kChunk) {
                const int n = std::min(kChunk, h - j0);
                for (int k = 0; k < n; ++k) {
                    const float fj = float(j0 + k);
                    cellX[k] = Cell(Step(fj, tx, bx, rh), fW);
                    cellY[k] = Cell(Step(fj, ty, by, rh), fH);
                }
                for (int k = 0; k < n; ++k) {
                    const int X = cellX[k], Y = cellY[k];
                    if (X < 0 || Y < 0) continue;
                    const float s = image->Row(j0 + k)[i];
                    const float v = s == kNoValue ? kNoValue : s + offset;
                    float* row = workspace.Row(Y);
                    const bool right = X < W - 1, below = Y < H - 1;
                    row[X] = v;
                    if (right) row[X + 1] = v;
                    if (below) {
                        float* next = row + W;
                        next[X] = v;
                        if (right) next[X + 1] = v;
                    }
                }
            }
        }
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

void RenderMerge(const MergeRenderInput& in)
{
    if (!in.Rows || in.ViewWidth <= 0 || in.ViewHeight <= 0) return;
    const int vw = in.ViewWidth, vh = in.ViewHeight;
    const TRect& ws = in.WorkspaceRect;
    // The visible part of the workspace rectangle.
    const int x0 = std::clamp(ws.left, 0, vw), x1 = std::clamp(ws.right, 0, vw);
    const int y0 = std::clamp(ws.top, 0, vh), y1 = std::clamp(ws.bottom, 0, vh);

    for (int y = 0; y < vh; ++y) {
        std::uint32_t* row = in.Rows[y];
        const bool band = y < y0 || y >= y1 || x0 >= x1;
        for (int x = 0; x < vw; ++x) {
            if (!band && x == x0) {
                x = x1 - 1;
                continue;
            }
            row[x] = ((x >> 3) + (y >> 3)) & 1 ? MergePatternLight : MergePatternDark;
        }
    }

    const VMergeData* W = in.Workspace;
    const bool colour = in.AnyImage && in.Palette && W && W->HasData() && ws.Width() > 0 && ws.Height() > 0;
    if (!colour) {
        for (int y = y0; y < y1; ++y) std::fill(in.Rows[y] + x0, in.Rows[y] + x1, MergeNoValueColour);
    } else {
        const float lower = in.Lower, upper = in.Upper;
        const float scale = 255.0f / (upper - lower);
        // The palette with "no value" grey as entry 256.
        std::uint32_t colours[257];
        std::copy(in.Palette, in.Palette + 256, colours);
        colours[256] = MergeNoValueColour;
        const bool ordered = upper > lower && std::isfinite(scale);
        const auto index = [=](float v) {
            int i;
            if (ordered) {
                // The same index as the comparisons below, without branches.
                float t = (v - lower) * scale;
                t = t > 0.0f ? t : 0.0f;
                t = t < 255.0f ? t : 255.0f;
                i = v >= upper ? 255 : int(t);
            } else {
                i = v <= lower ? 0 : 255;
            }
            return v == kNoValue ? 256 : i;
        };
        const TRect& rr = in.ResultRect;
        const int rectWidth = ws.Width(), rectHeight = ws.Height();
        // Source column of every visible screen column.
        std::vector<int> columns(std::size_t(x1 > x0 ? x1 - x0 : 0));
        for (int x = x0; x < x1; ++x)
            columns[std::size_t(x - x0)] = int(std::int64_t(x - ws.left) * W->Width / rectWidth);
        const int* column = columns.data() - x0;
        for (int y = y0; y < y1; ++y) {
            const int ry = y - ws.top;
            const float* src = W->Row(int(std::int64_t(ry) * W->Height / rectHeight));
            std::uint32_t* row = in.Rows[y];
            // The columns inside the result rectangle (its edges included);
            // outside it every pixel with an odd sum is grey.
            int inside0 = x1, inside1 = x1;
            if (y >= rr.top && y <= rr.bottom) {
                inside0 = std::clamp(rr.left, x0, x1);
                inside1 = std::clamp(rr.right + 1, inside0, x1);
            }
            const auto outside = [&](int from, int to) {
                for (int x = from; x < to; ++x)
                    row[x] = ((x - ws.left + ry) & 1) ? MergeNoValueColour : colours[index(src[column[x]])];
            };
            outside(x0, inside0);
            for (int x = inside0; x < inside1; ++x) row[x] = colours[index(src[column[x]])];
            outside(inside1, x1);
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
