// The printed page's geometry, worked out without drawing.
#include <gtest/gtest.h>

#include "output/PageLayout.h"

namespace {

// Clears the twelve content flags that a default PrintPrefs has on, so that a test can switch on
// just the block it measures. PrintType and the page sizes keep their defaults.
PrintPrefs NoContents()
{
    PrintPrefs p;
    for (byte* f : {&p.PageHeader, &p.FileName, &p.ImageInfo, &p.RecordDate, &p.PrintDate, &p.AreasTable, &p.Palette,
                    &p.Coordinates, &p.AreasOutlines, &p.ExtremeMarkers, &p.Picture, &p.InfoText})
        *f = 0;
    return p;
}

// The default selected of -1 equals no index, so no row is marked; ImageContent(5, 2) marks the
// third of five.
PageContent ImageContent(int areas = 0, int selected = -1)
{
    PageContent c;
    c.Source = TRect(0, 0, 384, 288);
    for (int i = 0; i < areas; ++i) {
        PageAreaRow row;
        row.Description = "Point (" + std::to_string(i) + ",0)";
        row.Selected = i == selected;
        c.Areas.push_back(row);
    }
    return c;
}

}  // namespace

// The limit is inclusive and applies to the size, not to the edges: 10 to 74 is exactly 64 and
// passes, while 5 to 5 has no width and fails despite its height.
TEST(PageLayout, PagesBelow64PixelsEitherWayAreNotLaidOut)
{
    const PageContent c = ImageContent();
    const PrintPrefs p;
    struct Case {
        TRect r;
        bool laidOut;
    } cases[] = {
        {TRect(0, 0, 100, 63), false}, {TRect(0, 0, 63, 100), false}, {TRect(10, 10, 74, 74), true},
        {TRect(0, 0, 64, 64), true},   {TRect(5, 5, 5, 500), false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(LayOutPage(k.r, p, c).has_value(), k.laidOut)
            << k.r.right - k.r.left << " x " << k.r.bottom - k.r.top;
}

TEST(PageLayout, WithEveryFlagOffOnlyThePictureIsCentredBetweenTheMargins)
{
    const TRect r(0, 0, 1000, 1280);  // margin 10
    const auto page = LayOutPage(r, NoContents(), ImageContent());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->Texts.empty());
    EXPECT_FALSE(page->Logo || page->Table || page->Palette);
    ASSERT_TRUE(page->PictureBox && page->PictureDest);
    EXPECT_EQ(*page->PictureBox, TRect(10, 10, 990, 1270));
    // 384 x 288 scaled by 980 / 384: full width, centred vertically.
    const TRect d = *page->PictureDest;
    EXPECT_NEAR(d.left, 10, 1);
    EXPECT_NEAR(d.right, 990, 1);
    // 288 * 980 / 384 is 735, which leaves 525 of the 1260 pixels. Half of that is 262.5, so the
    // two gaps may differ by a pixel.
    EXPECT_NEAR(d.Height(), 735, 1);
    EXPECT_NEAR(d.top - 10, 1270 - d.bottom, 1);
}

TEST(PageLayout, TheInfoLinesEndAtTheFirstEmptyOneAfterTheFirst)
{
    using Lines = std::array<std::string, 4>;
    // An empty first line still counts, so four empty ones give 1 and an empty one before "b"
    // gives 2. After that a gap ends the count, and the "c" and "d" behind it are dropped.
    struct Case {
        Lines lines;
        int count;
    } cases[] = {
        {{"a", "", "c", "d"}, 1}, {{"", "", "", ""}, 1},     {{"", "b", "", ""}, 2},
        {{"a", "b", "c", ""}, 3}, {{"a", "b", "c", "d"}, 4},
    };
    PrintPrefs p = NoContents();
    p.InfoText = 1;
    const TRect r(0, 0, 1000, 1280);  // rows of 32 pixels
    for (const Case& k : cases) {
        EXPECT_EQ(InfoLineCount(k.lines), k.count);
        PageContent c = ImageContent();
        c.InfoLabel = "Information:";
        c.InfoLines = k.lines;
        const auto page = LayOutPage(r, p, c);
        ASSERT_TRUE(page);
        // The label and one text per printed line; the picture starts below them.
        ASSERT_EQ(int(page->Texts.size()), 1 + k.count);
        EXPECT_EQ(page->Texts[0].Text, "Information: ");
        EXPECT_EQ(page->Texts[0].Flags, PageLabelFlags);
        // The label shares the row of the first line: three lines make four texts but end at 10 +
        // 3 * 32 = 106.
        EXPECT_EQ(page->Texts.back().Rect.bottom, 10 + k.count * 32);
        EXPECT_EQ(page->PictureBox->top, 10 + k.count * 32);
    }
}

TEST(PageLayout, TheAreasTableFillsTheLastRowsAndMarksTheSelectedArea)
{
    PrintPrefs p = NoContents();
    p.AreasTable = 1;
    const TRect r(0, 0, 1000, 1280);  // margin 10, rows of 32, W/20 = 50
    const auto page = LayOutPage(r, p, ImageContent(5, 2));
    ASSERT_TRUE(page && page->Table);
    // The header and five areas take six rows, so the top is 1270 - 192 = 1078. The sides lie 50
    // inside the margins.
    EXPECT_EQ(*page->Table, TRect(60, 1270 - 6 * 32, 940, 1270));
    EXPECT_EQ(page->TableRows, 5);
    // The inner column edges lie at 10, 55, 70 and 85 percent of the table's 880 pixels.
    EXPECT_EQ(page->TableColumns, (std::array<int, 4>{60 + 88, 60 + 484, 60 + 616, 60 + 748}));
    ASSERT_EQ(page->TableRowLines.size(), 5u);
    EXPECT_EQ(page->TableRowLines[0], 1270 - 5 * 32);
    // Header cells, then five cells a row; only the third row is red.
    ASSERT_EQ(page->Texts.size(), 5u + 25u);
    for (int row = 0; row < 5; ++row)
        for (int c = 0; c < 5; ++c) {
            const PageText& t = page->Texts[std::size_t(5 + row * 5 + c)];
            EXPECT_EQ(t.Color, row == 2 ? TColor(0x0000FF) : TColor(0)) << row;
            EXPECT_EQ(t.Flags, PageCellFlags);
        }
    EXPECT_EQ(page->Texts[5 + 2 * 5].Text, "3");
    EXPECT_EQ(page->PictureBox->bottom, 1270 - 6 * 32);
}

TEST(PageLayout, ManyAreasKeepTheRowsThatFitAndNeverTurnThePictureBoxOver)
{
    PrintPrefs p;                   // every flag on: header, four lines, info text and a logo above
    const TRect r(0, 0, 400, 400);  // rows of 10
    // At 10 pixels a row, 32 areas and the header need 330 of the 400 pixels, too many beside the
    // texts above, so rows must be dropped.
    PageContent c = ImageContent(32, 31);
    c.HasLogo = true;
    const auto page = LayOutPage(r, p, c);
    ASSERT_TRUE(page && page->Table);
    EXPECT_LT(page->TableRows, 32);
    // Index 10 relies on the number and order of the texts laid out before the table; one more
    // there shifts it.
    EXPECT_GE(page->Table->top, page->Texts[10].Rect.bottom);  // below the info line
    if (page->PictureBox) {
        EXPECT_GE(page->PictureBox->Width(), 2);
        EXPECT_GE(page->PictureBox->Height(), 2);
    }
}

TEST(PageLayout, ThePaletteTakesAnEighthOfTheWidthFromThePicture)
{
    PrintPrefs p = NoContents();
    p.Palette = 1;
    const auto page = LayOutPage(TRect(0, 0, 1000, 1280), p, ImageContent());
    ASSERT_TRUE(page && page->Palette && page->PictureBox);
    // 1000 / 8 is 125, so the palette runs from 865 to the margin at 990 and the picture ends at
    // 865.
    EXPECT_EQ(*page->Palette, TRect(990 - 125, 10, 990, 1270));
    EXPECT_EQ(page->PictureBox->right, 990 - 125);
}

TEST(PageLayout, GraphPagesAndMissingSourcesGetABoxButNoImage)
{
    PrintPrefs p = NoContents();
    p.PrintType = 2;
    auto page = LayOutPage(TRect(0, 0, 500, 500), p, ImageContent());
    ASSERT_TRUE(page && page->PictureBox);
    EXPECT_FALSE(page->PictureDest);
    // Back to type 1, so that the empty Source alone is what keeps the image away.
    p.PrintType = 1;
    PageContent none;
    page = LayOutPage(TRect(0, 0, 500, 500), p, none);
    ASSERT_TRUE(page && page->PictureBox);
    EXPECT_FALSE(page->PictureDest);
}

TEST(PageLayout, TheCoordinateScaleShrinksThePictureBox)
{
    PrintPrefs p = NoContents();
    p.Coordinates = 1;
    PageContent c = ImageContent();
    c.CoordinateTextWidth = 60;
    const auto page = LayOutPage(TRect(0, 0, 1000, 1280), p, c);
    ASSERT_TRUE(page && page->PictureDest);
    // 60 left and right, 2 * (1280 >> 6) = 40 above and below.
    EXPECT_NEAR(page->PictureDest->left, 70, 1);
    // The box left is 860 x 1180. The image fills its width and is only 645 high, so the sides
    // show the effect.
    EXPECT_NEAR(page->PictureDest->right, 930, 1);
}

// Each axis has its own whole scale: 600 / 203 gives 2 across and 900 / 300 gives 3 down, so the
// left edge is 10 * 2 = 20 and the bottom (20 + 50) * 3 = 210.
TEST(PageLayout, ThePageLiesOnThePaperInWholePixelsPerMillimetre)
{
    PrintPrefs p;
    p.PageLeft = 10;
    p.PageTop = 20;
    p.PageWidth = 100;
    p.PageHeight = 50;
    // 600 pixels on 203 mm: 2 pixels per mm, not 2.95.
    EXPECT_EQ(PageRectOnPaper(600, 203, 900, 300, p), TRect(20, 60, 220, 210));
    // A printer that reports no size, and page values no printer has.
    EXPECT_EQ(PageRectOnPaper(600, 0, 900, 0, p), TRect(0, 0, 0, 0));
    p.PageLeft = 2000000000;
    p.PageWidth = 2000000000;
    const TRect huge = PageRectOnPaper(2480, 210, 3508, 297, p);
    // 2480 / 210 gives 11 pixels per millimetre, and 11 * 2000000000 does not fit in 32 bits, so
    // the edge has to stop at this cap.
    EXPECT_EQ(huge.left, 1 << 30);
}
