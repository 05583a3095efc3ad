/*
 * Checks marker and thumbnail drawing pixel by pixel on small in-memory pictures. The thumbnail
 * tests pass the row pointers of a Picture, prefilled with a sentinel word, to the drawing
 * functions, then read pixels back, using ImageBox to find where the image landed. A surviving
 * sentinel shows a pixel that was not written or, after a refused call, that nothing was touched.
 * DrawThumbnailPicture gets the frame size and value range as plain arguments, while DrawThumbnail
 * takes a record and fills a preview and an icon in one call.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <vector>

#include "core/records/QuirnRecord.h"
#include "tests/view/DrawTestSupport.h"
#include "tools/SampleProject.h"
#include "view/draw/Markers.h"
#include "view/draw/Thumbnail.h"

// A bounding box alone cannot tell a square from a circle, as both of half size 2 give a 5 x 5
// box, so outline, centre, corner and ink count are checked as well.
TEST(DrawMarker, KindsCoverExactlyTheirPixels)
{
    struct Case {
        char kind;
        // Pixels from the centre to the edge; the marker is 2 * half + 1 wide, so 5 or 7.
        int half;
        bool circle;
        TColor fill;
    };
    const Case cases[] = {
        {1, 2, false, 0xFF0000}, {2, 2, false, 0x00FFFF},        {3, 3, false, 0x00FF00}, {4, 3, false, 0x0000FF},
        {5, 2, true, 0x008000},  {6, 2, true, 0x008000},         {7, 3, true, 0x00FF00},  {8, 3, true, 0x0000FF},
        {9, 2, false, 0x000000}, {char(-1), 2, false, 0x000000},
    };
    for (const Case& k : cases) {
        TBitmap b(21, 21);
        TCanvas* c = b.Canvas();
        // The outline is expected black all the same, so it must not come from the caller's pen
        // colour.
        c->Pen.Color = clRed;
        EXPECT_TRUE(DrawMarker(c, 10, 10, k.kind));
        const int s = k.half;
        // Right and bottom are exclusive: half 2 gives (8, 8)-(13, 13), which is columns and rows
        // 8 to 12.
        EXPECT_EQ(InkBox(b, clWhite), TRect(10 - s, 10 - s, 11 + s, 11 + s)) << int(k.kind);
        EXPECT_EQ(c->Pixel(10, 10 - s), clBlack) << "outline at the top middle, kind " << int(k.kind);
        EXPECT_EQ(c->Pixel(10 + s, 10), clBlack) << "outline at the right middle, kind " << int(k.kind);
        // For the black kinds the centre is covered by the ink count below, which wants all 25
        // pixels to be other than white.
        if (k.fill != clBlack) {
            EXPECT_EQ(c->Pixel(10, 10), k.fill) << int(k.kind);
        }
        // Squares fill their corners, circles leave them.
        EXPECT_EQ(c->Pixel(10 - s, 10 - s), k.circle ? clWhite : clBlack) << int(k.kind);
        const int side = 2 * s + 1;
        // Ink is whatever is not white inside the marker's box: 25 - 4 = 21 for the small circle,
        // 49 - 12 = 37 for the large one.
        const int inked = side * side - CountColour(b, clWhite, TRect(10 - s, 10 - s, 11 + s, 11 + s));
        // Circles: rows of 3, 5, 5, 5, 3 pixels (half 2) or 3, 5, 7, 7, 7, 5, 3.
        EXPECT_EQ(inked, k.circle ? (s == 2 ? 21 : 37) : side * side) << int(k.kind);
    }
    TBitmap b(5, 5);
    // Kind 0 is accepted and draws nothing; only the null canvas below is refused.
    EXPECT_TRUE(DrawMarker(b.Canvas(), 2, 2, 0));
    EXPECT_EQ(InkBox(b, clWhite), TRect());
    EXPECT_FALSE(DrawMarker(nullptr, 2, 2, 1));
}

namespace {

// A picture as row pointers over one block of words.
struct Picture {
    // The sentinel matches no background, frame or palette colour used here, so an unwritten word
    // stands out.
    Picture(int width, int height) : w(width), h(height), words(std::size_t(width * height), 0xDEADBEEF)
    {
        // The row pointers point into words, so words must not be resized afterwards, and a copied
        // Picture would still have rows leading to the original's pixels.
        for (int y = 0; y < h; ++y) rows.push_back(&words[std::size_t(y * w)]);
    }
    std::uint32_t at(int x, int y) const { return words[std::size_t(y * w + x)]; }
    int w, h;
    std::vector<std::uint32_t> words;
    std::vector<std::uint32_t*> rows;
};

// Entry i is the grey (i, i, i). Entries 0 and 255 are plain black and white, which ImageBox takes
// for the frame and skips.
std::vector<std::uint32_t> GreyPalette()
{
    std::vector<std::uint32_t> p(256);
    for (std::uint32_t i = 0; i < 256; ++i) p[i] = i * 0x010101;
    return p;
}

// Bounding box of the image pixels (neither background nor frame).
TRect ImageBox(const Picture& p)
{
    // Starts inside out so that the first image pixel sets all four sides. Without any image pixel
    // the box comes back like this, with right and bottom at -1.
    TRect box(p.w, p.h, -1, -1);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const std::uint32_t c = p.at(x, y);
            if (c == 0xE8F8E8 || c == 0xFFFFFF || c == 0x000000) continue;
            box = TRect(std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                        std::max(box.bottom, y + 1));
        }
    return box;
}

}  // namespace

TEST(Thumbnail, PortraitFrameInTheIconIsCentredAndFramed)
{
    // 100 x 200 frame in the 40 x 30 icon area: sy = 0.15 < sx = 0.4, so
    // rows 2..31 and columns 14..28 (x0 = 14, x1 = 29).
    std::vector<float> t(100 * 200, 50.0f);
    const auto palette = GreyPalette();
    // Four more than the 40 x 30 area each way: two pixels on every side hold the white and the
    // black ring.
    Picture icon(44, 34);
    ASSERT_TRUE(DrawThumbnailPicture(icon.rows.data(), 40, 30, palette.data(), t.data(), 100, 200, 0.0f, 100.0f));
    EXPECT_EQ(ImageBox(icon), TRect(14, 2, 29, 32));
    // 50 / 100 * 255 = 127.5, cut to 127.
    EXPECT_EQ(icon.at(14, 2), 127u * 0x010101) << "50 of 0..100 is palette entry 127";
    EXPECT_EQ(icon.at(13, 10), 0xFFFFFFu) << "white ring left";
    EXPECT_EQ(icon.at(29, 10), 0xFFFFFFu) << "white ring right";
    EXPECT_EQ(icon.at(12, 10), 0x000000u) << "black ring left";
    EXPECT_EQ(icon.at(30, 10), 0x000000u) << "black ring right";
    EXPECT_EQ(icon.at(20, 1), 0xFFFFFFu) << "white ring above";
    EXPECT_EQ(icon.at(20, 0), 0x000000u) << "black ring above";
    EXPECT_EQ(icon.at(20, 32), 0xFFFFFFu);
    EXPECT_EQ(icon.at(20, 33), 0x000000u);
    EXPECT_EQ(icon.at(5, 10), 0xE8F8E8u) << "background beside";
    EXPECT_EQ(icon.at(43, 20), 0xE8F8E8u);
    for (std::uint32_t w : icon.words) ASSERT_NE(w, 0xDEADBEEFu) << "every word written";
}

TEST(Thumbnail, ValuesMapThroughTheRangeAndNoValueIsGrey)
{
    // 4 x 3 frame in the 80 x 60 area: equal ratios take the centred formula
    // on both axes.
    std::vector<float> t = {FLT_MAX, -10.0f, 0.0f, 10.0f,  //
                            20.0f,   5.0f,   5.0f, 5.0f,   //
                            5.0f,    5.0f,   5.0f, 1e30f};
    const auto palette = GreyPalette();
    Picture pic(84, 64);
    // Each frame pixel covers 20 x 20 picture pixels after the border of 2. So (65, 3) is column
    // (65 - 2) / 20 = 3 of row 0, value 10, and (79, 60) is column 3 of row 2, value 1e30.
    ASSERT_TRUE(DrawThumbnailPicture(pic.rows.data(), 80, 60, palette.data(), t.data(), 4, 3, 0.0f, 10.0f));
    // The black and white blocks are skipped here, but the no-value block at the top left and the
    // mid-grey blocks in the lower two rows still reach all four edges.
    const TRect box = ImageBox(pic);
    EXPECT_GE(box.Width(), 79);
    EXPECT_GE(box.Height(), 59);
    // Nearest pixel: the top-left 20 x 20 block is frame pixel (0, 0).
    EXPECT_EQ(pic.at(3, 3), 0xC0C0C0u) << "no value";
    EXPECT_EQ(pic.at(25, 3), 0x000000u) << "below the range: entry 0";
    EXPECT_EQ(pic.at(45, 3), 0x000000u) << "at the low end";
    EXPECT_EQ(pic.at(65, 3), 0xFFFFFFu) << "at the high end: entry 255";
    EXPECT_EQ(pic.at(3, 25), 0xFFFFFFu) << "above the range: clamped to 255";
    EXPECT_EQ(pic.at(25, 25), 127u * 0x010101);
    EXPECT_EQ(pic.at(79, 60), 0xFFFFFFu) << "huge value clamped";

    // The large preview of a 4:3 frame fills (nearly) all of 192 x 144.
    std::vector<float> big(384 * 288, 5.0f);
    // One frame pixel without a value at the corner shows that the preview's first pixel samples
    // frame pixel (0, 0). The rest maps to grey 127, which ImageBox can see.
    big[0] = FLT_MAX;
    Picture large(196, 148);
    ASSERT_TRUE(DrawThumbnailPicture(large.rows.data(), 192, 144, palette.data(), big.data(), 384, 288, 0.0f, 10.0f));
    const TRect lb = ImageBox(large);
    EXPECT_GE(lb.left, 2);
    EXPECT_LE(lb.right, 194);
    EXPECT_GE(lb.Width(), 191);
    EXPECT_EQ(large.at(lb.left, lb.top), 0xC0C0C0u);
}

TEST(Thumbnail, MissingInputsAndEmptyFrames)
{
    const auto palette = GreyPalette();
    std::vector<float> t(4, 1.0f);
    Picture icon(44, 34);
    EXPECT_FALSE(DrawThumbnailPicture(nullptr, 40, 30, palette.data(), t.data(), 2, 2, 0, 1));
    EXPECT_FALSE(DrawThumbnailPicture(icon.rows.data(), 40, 30, nullptr, t.data(), 2, 2, 0, 1));
    EXPECT_EQ(icon.at(0, 0), 0xDEADBEEFu) << "nothing written";
    // A frame without pixels shows only the background.
    EXPECT_TRUE(DrawThumbnailPicture(icon.rows.data(), 40, 30, palette.data(), t.data(), 0, 0, 0, 1));
    for (std::uint32_t w : icon.words) ASSERT_EQ(w, 0xE8F8E8u);
    // An empty range puts values at one end instead of dividing by zero.
    std::vector<float> two = {1.0f, 2.0f};
    // The 2 x 1 frame is scaled by 20 to 40 x 20. Column 10 shows the value 1, below 1.5, so entry
    // 0; column 30 shows 2, above it, so entry 255.
    EXPECT_TRUE(DrawThumbnailPicture(icon.rows.data(), 40, 30, palette.data(), two.data(), 2, 1, 1.5f, 1.5f));
    EXPECT_EQ(icon.at(10, 17), 0x000000u);
    EXPECT_EQ(icon.at(30, 17), 0xFFFFFFu);
}

namespace {

// Gives the caller sole ownership of one sample record, or null when no thermogram has that name,
// so the result has to be checked before use.
std::unique_ptr<VQuirnRecord> SampleThermogram()
{
    for (auto& r : SampleProject::MakeRecords("checklist.txt"))
        if (auto* q = dynamic_cast<VQuirnRecord*>(r.get()); q && q->Info.Name.Text() == "IR000001") {
            // The container must let go of the record before the new pointer takes it, or both
            // would delete it.
            r.release();
            return std::unique_ptr<VQuirnRecord>(q);
        }
    return nullptr;
}

// Palette entry i is 0x100000 + i: apart from the frame, background and
// no-value colours, and the index reads back from the pixel.
std::vector<std::uint32_t> IndexPalette()
{
    std::vector<std::uint32_t> p(256);
    for (std::uint32_t i = 0; i < 256; ++i) p[i] = 0x100000 + i;
    return p;
}

// Undoes IndexPalette: 0x1000D9 gives 217, and a colour outside the palette, such as frame or
// background, gives -1.
int IndexAt(const Picture& p, int x, int y)
{
    const std::uint32_t c = p.at(x, y);
    return c >= 0x100000 && c <= 0x1000FF ? int(c - 0x100000) : -1;
}

}  // namespace

TEST(Thumbnail, SampleThermogramGivesTheIconThenThePreview)
{
    std::unique_ptr<VQuirnRecord> record = SampleThermogram();
    ASSERT_TRUE(record);
    // The buffer below is sized from the sample's constants, so the frame has to agree with them
    // first.
    ASSERT_EQ(record->GetCurrentFrame()->Width, SampleProject::ImageWidth);
    std::vector<float> t(std::size_t(SampleProject::ImageWidth * SampleProject::ImageHeight));
    ASSERT_TRUE(record->GetTempArray(t.data(), int(t.size())));
    const auto palette = IndexPalette();

    for (bool large : {true, false}) {
        // Pictures exactly as large as the flag asks, so a bigger write
        // would show under the address sanitizer.
        const int A = large ? 192 : 80, B = large ? 144 : 60;
        // Both targets get the border of 4 in each direction. The flag changes only the preview's
        // size, 196 x 148 or 84 x 64; the icon stays 44 x 34.
        Picture icon(44, 34), preview(A + 4, B + 4);
        ASSERT_TRUE(
            DrawThumbnail(preview.rows.data(), icon.rows.data(), palette.data(), t.data(), record.get(), large));
        for (const Picture* p : {&icon, &preview}) {
            SCOPED_TRACE(p == &icon ? "icon" : large ? "large preview" : "small preview");
            for (std::uint32_t w : p->words) ASSERT_NE(w, 0xDEADBEEFu) << "every word written";
            // A 4:3 frame in a 4:3 area: centred, at most a pixel short.
            const TRect box = ImageBox(*p);
            EXPECT_GE(box.left, 2);
            EXPECT_GE(box.top, 2);
            EXPECT_LE(box.right, p->w - 2);
            EXPECT_LE(box.bottom, p->h - 2);
            // The area is p->w - 4 wide, so this allows one pixel lost to rounding.
            EXPECT_GE(box.Width(), p->w - 5);
            EXPECT_GE(box.Height(), p->h - 5);
            EXPECT_EQ(p->at(box.left - 1, box.top), 0xFFFFFFu);
            EXPECT_EQ(p->at(box.left - 2, box.top), 0x000000u);
            // The warm object (62 degrees in the sub-range 15..70, entry
            // about 217) against the cooler scene at the top-left corner.
            const int cx = box.left + SampleProject::ObjectCentreX * box.Width() / SampleProject::ImageWidth;
            const int cy = box.top + SampleProject::ObjectCentreY * box.Height() / SampleProject::ImageHeight;
            // (62 - 15) / 55 * 255 = 217.9. The tolerance of 6 entries is about 1.3 degrees.
            EXPECT_NEAR(IndexAt(*p, cx, cy), 217, 6);
            EXPECT_GE(IndexAt(*p, box.left, box.top), 0);
            // Entry 150 stands for about 47 degrees in the range 15..70, well under the object's
            // 62. The check before it rules out -1, which would pass here too.
            EXPECT_LT(IndexAt(*p, box.left, box.top), 150);
        }
    }

    // The colours follow the record's display sub-range: a range above every
    // temperature puts each pixel at palette entry 0.
    record->ViewParams.SubRangeMin = 500.0f;
    record->ViewParams.SubRangeMax = 600.0f;
    Picture icon(44, 34), preview(196, 148);
    ASSERT_TRUE(DrawThumbnail(preview.rows.data(), icon.rows.data(), palette.data(), t.data(), record.get(), true));
    // Entry 0 of this palette is 0x100000 and not black, so ImageBox still finds an image made of
    // nothing but entry 0.
    const TRect box = ImageBox(preview);
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) ASSERT_EQ(IndexAt(preview, x, y), 0) << x << " " << y;
}

TEST(Thumbnail, RecordWithoutFramesAndMissingInputs)
{
    VQuirnRecord empty;
    const auto palette = IndexPalette();
    std::vector<float> t(4, 1.0f);
    Picture icon(44, 34), preview(84, 64);
    // A record without frames is not an error: both pictures are filled with background and get no
    // rings.
    ASSERT_TRUE(DrawThumbnail(preview.rows.data(), icon.rows.data(), palette.data(), t.data(), &empty, false));
    for (std::uint32_t w : icon.words) ASSERT_EQ(w, 0xE8F8E8u);
    for (std::uint32_t w : preview.words) ASSERT_EQ(w, 0xE8F8E8u);

    Picture untouched(44, 34);
    // One small picture serves as both targets. It is smaller than the 84 x 64 preview, so every
    // call below depends on being refused before the first write.
    auto* rows = untouched.rows.data();
    EXPECT_FALSE(DrawThumbnail(nullptr, rows, palette.data(), t.data(), &empty, false));
    EXPECT_FALSE(DrawThumbnail(rows, nullptr, palette.data(), t.data(), &empty, false));
    EXPECT_FALSE(DrawThumbnail(rows, rows, nullptr, t.data(), &empty, false));
    EXPECT_FALSE(DrawThumbnail(rows, rows, palette.data(), nullptr, &empty, false));
    EXPECT_FALSE(DrawThumbnail(rows, rows, palette.data(), t.data(), nullptr, false));
    for (std::uint32_t w : untouched.words) ASSERT_EQ(w, 0xDEADBEEFu) << "nothing written";
}
