// The workspace composition and the view rendering against a plain
// pixel-by-pixel reference: every value and every colour must be the same
// bits, for upright, scaled, mirrored, rotated and bent placements, clipped
// at every edge, and for views zoomed in and out, partly off the bitmap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/thermal/MergeData.h"

namespace {

constexpr float NV = FLT_MAX;

// The composition as painted pixel by pixel, column by column.
void ReferenceCompose(VMergeData& ws, const std::vector<const VMergeData*>& images)
{
    std::fill(ws.Buffer.begin(), ws.Buffer.end(), NV);
    if (!ws.HasData()) return;
    const int W = ws.Width, H = ws.Height;
    // The point i steps along the way from a to b, where r is one over the number of steps: from 0
    // to 8 in four steps, i = 3 gives 6. Since i stays below that number, b itself is not reached.
    // The comparison is by bits, so the order of the float operations matters and must not be
    // simplified to a + i * (b - a) * r.
    const auto step = [](float i, float a, float b, float r) { return i * b * r - i * a * r + a; };
    // Rounds by adding 0.5 and truncating towards zero, so -1 becomes -0.5 and still lands in cell
    // 0, while -1.5 becomes -1 and is dropped. The range is tested on the float, because
    // converting a value that does not fit an int is undefined.
    const auto cell = [](float c, int size) {
        const float r = c + 0.5f;
        return r > -1.0f && r < float(size) ? int(r) : -1;
    };
    // Runs from the last entry to the first, so that entry 0 is painted over all others.
    for (auto it = images.rbegin(); it != images.rend(); ++it) {
        const VMergeData& im = **it;
        if (!im.HasData()) continue;
        const float rw = 1.0f / float(im.Width), rh = 1.0f / float(im.Height);
        const auto& c = im.Corners;
        for (int i = 0; i < im.Width; ++i) {
            const float fi = float(i);
            // For image column i, one point on the upper edge and one on the lower edge of the
            // quadrilateral. The inner loop then walks the rows along the line between the two,
            // which also covers rotated and bent placements.
            const float tx = step(fi, float(c[mcTopLeft].x), float(c[mcTopRight].x), rw);
            const float ty = step(fi, float(c[mcTopLeft].y), float(c[mcTopRight].y), rw);
            const float bx = step(fi, float(c[mcBottomLeft].x), float(c[mcBottomRight].x), rw);
            const float by = step(fi, float(c[mcBottomLeft].y), float(c[mcBottomRight].y), rw);
            for (int j = 0; j < im.Height; ++j) {
                const int X = cell(step(float(j), tx, bx, rh), W), Y = cell(step(float(j), ty, by, rh), H);
                if (X < 0 || Y < 0) continue;
                const float s = im.Row(j)[i];
                // The missing value is passed on without the offset and still painted, so it
                // erases what lies beneath it.
                const float v = s == NV ? NV : s + im.Offset;
                // Neighbouring splats overlap, and the later one wins. The result therefore
                // depends on the loop order: columns outside, rows inside.
                for (int dy = 0; dy < 2 && Y + dy < H; ++dy)
                    for (int dx = 0; dx < 2 && X + dx < W; ++dx) ws.Row(Y + dy)[X + dx] = v;
            }
        }
    }
}

// The order of the tests sets the precedence: the frame first, then the pattern outside the
// workspace, then grey where there is nothing to show, and the palette last. The pattern is fixed
// to the view, while the chequer counts from the workspace corner and moves with it.
std::uint32_t ReferencePixel(const MergeRenderInput& in, const std::uint32_t* colours, int x, int y)
{
    const TRect& ws = in.WorkspaceRect;
    const bool frameColumn = (x == ws.left - 1 || x == ws.right) && y >= ws.top - 1 && y <= ws.bottom;
    const bool frameRow = (y == ws.top - 1 || y == ws.bottom) && x >= ws.left - 1 && x <= ws.right;
    if (frameColumn || frameRow) return MergeFrameColour;
    if (x < ws.left || x >= ws.right || y < ws.top || y >= ws.bottom)
        return ((x >> 3) + (y >> 3)) & 1 ? MergePatternLight : MergePatternDark;
    const VMergeData& W = *in.Workspace;
    if (!in.AnyImage || !W.HasData()) return MergeNoValueColour;
    const int rx = x - ws.left, ry = y - ws.top;
    const TRect& rr = in.ResultRect;
    // Unlike the workspace rectangle, the result includes its right and lower edges.
    const bool inside = x >= rr.left && x <= rr.right && y >= rr.top && y <= rr.bottom;
    if (!inside && ((rx + ry) & 1)) return MergeNoValueColour;
    // Scales the screen distance down to a source index, with 64 bits for the product. With 37
    // columns shown on 16 pixels, the last one gives 15 * 37 / 16 = 34. The distance is below the
    // rectangle's size, so the index stays inside the workspace.
    const float v = W.Row(int(std::int64_t(ry) * W.Height / ws.Height()))[std::int64_t(rx) * W.Width / ws.Width()];
    if (v == NV) return MergeNoValueColour;
    const float lower = in.Lower, upper = in.Upper, scale = 255.0f / (upper - lower);
    int i;
    // Fails for an empty or reversed range, and for one so narrow that the scale overflows to
    // infinity. A range too wide for a float passes: its width becomes infinity and the scale 0,
    // so values strictly between the ends get entry 0.
    if (upper > lower && std::isfinite(scale)) {
        if (v >= upper)
            i = 255;
        else if (v <= lower || std::isnan(v))
            i = 0;
        else
            i = int(std::min((v - lower) * scale, 255.0f));
    } else {
        // Without a usable scale there are two colours. A NaN fails the comparison and gets 255
        // here, while the branch above gives it 0.
        i = v <= lower ? 0 : 255;
    }
    return colours[i];
}

// A deterministic generator for the test scenes.
struct Lcg {
    std::uint32_t state;
    // Returns 0 to n - 1 for a positive n. The state wraps at 32 bits, and the shift leaves out
    // the lowest bits, which repeat after short periods in such a generator.
    int Next(int n)
    {
        state = state * 1103515245u + 12345u;
        return int((state >> 8) % std::uint32_t(n));
    }
};

VMergeData Scene(int w, int h, Lcg& rng)
{
    VMergeData d(w, h, 0);
    // About one cell in ten has no value. The others are multiples of 1/64 from -20 to about
    // 292.5, which a float holds exactly.
    for (float& v : d.Buffer) v = rng.Next(10) == 0 ? NV : float(rng.Next(20000)) / 64.0f - 20.0f;
    return d;
}

// Comparing bytes tells 0 from -0 and accepts a NaN of equal bits, neither of which == would do.
// It stops at the first differing cell, and the width serves just to name that cell by column and
// row.
void ExpectSameBits(const std::vector<float>& expected, const std::vector<float>& actual, int width, const char* what)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        if (std::memcmp(&expected[k], &actual[k], sizeof(float)) != 0) {
            ADD_FAILURE() << what << ": cell " << k % std::size_t(width) << "," << k / std::size_t(width) << " is "
                          << actual[k] << ", expected " << expected[k];
            return;
        }
}

using Corners = std::array<TPoint, 4>;

}  // namespace

TEST(MergeReference, CompositionMatchesThePixelByPixelPainting)
{
    // Placements of a 23 x 17 image on a 40 x 30 workspace.
    const std::vector<Corners> placements = {
        {TPoint{3, 4}, TPoint{26, 4}, TPoint{3, 21}, TPoint{26, 21}},        // upright, unscaled
        {TPoint{-5, -3}, TPoint{18, -3}, TPoint{-5, 14}, TPoint{18, 14}},    // over the top-left edge
        {TPoint{30, 20}, TPoint{53, 20}, TPoint{30, 37}, TPoint{53, 37}},    // over the bottom-right edge
        {TPoint{1, 2}, TPoint{39, 2}, TPoint{1, 29}, TPoint{39, 29}},        // scaled up, gaps between splats
        {TPoint{0, 0}, TPoint{70, 0}, TPoint{0, 50}, TPoint{70, 50}},        // scaled up past the workspace
        {TPoint{5, 5}, TPoint{12, 5}, TPoint{5, 9}, TPoint{12, 9}},          // scaled down
        {TPoint{26, 21}, TPoint{3, 21}, TPoint{26, 4}, TPoint{3, 4}},        // turned by 180 degrees
        {TPoint{30, 2}, TPoint{7, 2}, TPoint{30, 19}, TPoint{7, 19}},        // mirrored
        {TPoint{25, 2}, TPoint{25, 25}, TPoint{8, 2}, TPoint{8, 25}},        // turned by 90 degrees
        {TPoint{10, 0}, TPoint{30, 12}, TPoint{2, 15}, TPoint{21, 26}},      // turned by about 30 degrees
        {TPoint{-6, 10}, TPoint{12, -8}, TPoint{8, 26}, TPoint{27, 9}},      // turned by 45 degrees, clipped
        {TPoint{4, 3}, TPoint{35, 8}, TPoint{0, 28}, TPoint{22, 20}},        // bent quadrilateral
        {TPoint{20, 15}, TPoint{20, 15}, TPoint{20, 15}, TPoint{20, 15}},    // collapsed to a point
        {TPoint{39, 29}, TPoint{39, 29}, TPoint{39, 29}, TPoint{39, 29}},    // a point at the last cell
        {TPoint{-100, 5}, TPoint{100, 5}, TPoint{-100, 6}, TPoint{100, 6}},  // one row, far wider
        {TPoint{-2000000000, 5}, TPoint{2000000000, 5}, TPoint{0, 2000000000}, TPoint{7, -2000000000}},
    };
    Lcg rng{7};
    for (std::size_t k = 0; k < placements.size(); ++k) {
        VMergeData top = Scene(23, 17, rng), under = Scene(31, 11, rng);
        top.Corners = placements[k];
        top.Offset = 2.5f;
        // The lower image slides from x = -8 to x = 7 over the sixteen placements, so its overlap
        // with the upper one and its clipping at the left edge vary.
        under.PlaceAt(int(k) - 8, 9);
        under.Offset = -1.25f;
        VMergeData expected(40, 30, 0), actual(40, 30, 0);
        ReferenceCompose(expected, {&top, &under});
        // Leftover values that the composition has to clear; the reference clears its own buffer.
        actual.Buffer.assign(actual.Buffer.size(), 1.0f);
        ComposeMerge(actual, {&top, &under});
        ExpectSameBits(expected.Buffer, actual.Buffer, 40, ("placement " + std::to_string(k)).c_str());
    }

    // Random quadrilaterals and sizes, some overlapping each other.
    for (int round = 0; round < 300; ++round) {
        const int W = 1 + rng.Next(48), H = 1 + rng.Next(36);
        std::vector<VMergeData> images;
        // One to three images. About a third are placed unscaled, a third are stretched upright,
        // and a third get four independent corners, which may even cross.
        for (int n = 1 + rng.Next(3); n > 0; --n) {
            VMergeData im = Scene(1 + rng.Next(30), 1 + rng.Next(30), rng);
            if (rng.Next(3) == 0) {
                im.PlaceAt(rng.Next(W + 20) - 10, rng.Next(H + 20) - 10);
            } else if (rng.Next(2) == 0) {
                // Upright, scaled and possibly mirrored.
                const int l = rng.Next(W + 20) - 10, r = rng.Next(W + 20) - 10;
                const int t = rng.Next(H + 20) - 10, b = rng.Next(H + 20) - 10;
                im.Corners = {TPoint{l, t}, TPoint{r, t}, TPoint{l, b}, TPoint{r, b}};
            } else {
                for (TPoint& c : im.Corners) c = {rng.Next(W + 20) - 10, rng.Next(H + 20) - 10};
            }
            im.Offset = float(rng.Next(9)) - 4.0f;
            images.push_back(std::move(im));
        }
        // The pointers are collected after the last push_back, since a growing vector moves its
        // images and would leave earlier pointers dangling.
        std::vector<const VMergeData*> list;
        for (const VMergeData& im : images) list.push_back(&im);
        VMergeData expected(W, H, 0), actual(W, H, 0);
        ReferenceCompose(expected, list);
        ComposeMerge(actual, list);
        ExpectSameBits(expected.Buffer, actual.Buffer, W, ("round " + std::to_string(round)).c_str());
    }
}

TEST(MergeReference, RenderingMatchesThePixelByPixelColours)
{
    Lcg rng{11};
    VMergeData ws = Scene(37, 29, rng);
    // Values at and beyond both ends, and not-a-number.
    ws.Row(0)[0] = 10.0f;
    ws.Row(0)[1] = 90.0f;
    ws.Row(0)[2] = -1e30f;
    ws.Row(0)[3] = 1e30f;
    ws.Row(1)[0] = std::nanf("");
    std::vector<std::uint32_t> palette(256);
    // The entries rise strictly, so no two are alike and a wrong index shows up as a wrong colour.
    for (std::uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010203u + 1u;
    std::uint32_t colours[256];
    std::copy(palette.begin(), palette.end(), colours);

    struct Case {
        TRect workspace, result;
        float lower, upper;
        bool anyImage;
    };
    const Case cases[] = {
        {TRect(5, 4, 42, 33), TRect(5, 4, 42, 33), 10.0f, 90.0f, true},          // 1:1, result everywhere
        {TRect(3, 2, 19, 15), TRect(6, 5, 12, 11), 10.0f, 90.0f, true},          // zoomed out, result inside
        {TRect(-30, -20, 81, 67), TRect(0, -5, 20, 70), 0.0f, 250.0f, true},     // zoomed in, off the bitmap
        {TRect(-10, 8, 30, 40), TRect(-10, 8, 30, 40), 50.0f, 50.0f, true},      // no range: two colours
        {TRect(2, 3, 60, 50), TRect(10, 10, 20, 20), 90.0f, 10.0f, true},        // range upside down
        {TRect(7, 6, 30, 25), TRect(7, 6, 30, 25), -1e38f, 3e38f, true},         // range wider than floats
        {TRect(4, 4, 44, 36), TRect(8, 8, 16, 16), 10.0f, 90.0f, false},         // no image: plain grey
        {TRect(80, 70, 120, 100), TRect(80, 70, 120, 100), 10.0f, 90.0f, true},  // off the bitmap
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        // Neither side is a multiple of 8, so the pattern squares at the right and lower edges are
        // cut.
        const int vw = 53, vh = 47;
        std::vector<std::uint32_t> pixels(std::size_t(vw * vh), 0xDEADBEEF);
        std::vector<std::uint32_t*> rows;
        for (int y = 0; y < vh; ++y) rows.push_back(pixels.data() + y * vw);
        MergeRenderInput in;
        in.Rows = rows.data();
        in.ViewWidth = vw;
        in.ViewHeight = vh;
        in.Workspace = &ws;
        in.AnyImage = c.anyImage;
        in.WorkspaceRect = c.workspace;
        in.ResultRect = c.result;
        in.Palette = palette.data();
        in.Lower = c.lower;
        in.Upper = c.upper;
        RenderMerge(in);
        // Reports at most three pixels per case, so that one broken case does not flood the log
        // and the following cases still run.
        int wrong = 0;
        for (int y = 0; y < vh && wrong < 3; ++y)
            for (int x = 0; x < vw && wrong < 3; ++x) {
                const std::uint32_t expected = ReferencePixel(in, colours, x, y);
                if (pixels[std::size_t(y * vw + x)] != expected) {
                    // The switch to hexadecimal comes after the case and the coordinates, so those
                    // stay decimal and just the two colours are affected.
                    ADD_FAILURE() << "case " << k << " pixel " << x << "," << y << ": " << std::hex
                                  << pixels[std::size_t(y * vw + x)] << " instead of " << expected;
                    ++wrong;
                }
            }
    }
}
