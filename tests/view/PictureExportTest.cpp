// Pictures of the sample thermograms: the 16-bit bitmap file with every
// annotation, the image alone centred on white, the area table, the
// clipboard, and the pictures that cannot be made or written.
#include <QApplication>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/settings/BuiltinPalettes.h"
#include "core/text/LanguageList.h"
#include "platform/base/Bmp.h"
#include "platform/gfx/ImageList.h"
#include "tests/view/ProjectWindowSupport.h"
#include "view/draw/AreaTable.h"
#include "view/draw/TemperatureIcons.h"
#include "tests/support/SourceDir.h"

namespace {

constexpr QRgb White = 0xFFFFFFFF, Black = 0xFF000000;

VPictureOptions NoOptions(int width, int height)
{
    VPictureOptions o;
    o.Width = width;
    o.Height = height;
    o.FileName = o.ImageDescription = o.AreaOutlines = o.Coordinates = o.Palette = o.SelectedAreaInfo =
        o.AllAreasInfo = o.ExtremeMarkers = false;
    return o;
}

// Pixels of the rectangle that are not `colour`.
int CountOther(const QImage& image, const TRect& r, QRgb colour)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += image.pixel(x, y) != colour;
    return n;
}

std::uint32_t Le32(const std::string& b, std::size_t at)
{
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

class PictureExport : public ProjectWindowTest {
protected:
    void SetUp() override
    {
        ProjectWindowTest::SetUp();
        AddBuiltinPalettes(Preferences);
        ASSERT_TRUE(SampleProject::Write(dir.File("sample.vpr")));
        w = Open(dir.File("sample.vpr"));
        QApplication::processEvents();
        for (TTreeNode* n = w->TreeView->First(); n; n = TProjectTree::Next(n))
            if (NodeText(n).toStdString() == "IR000001") still = dynamic_cast<VQuirnRecord*>(n->Record());
        ASSERT_TRUE(still);
        ASSERT_TRUE(AddTemperatureIcons(icons));
        w->TempIcons = &icons;
    }
    void TearDown() override
    {
        ProjectWindowTest::TearDown();
        Preferences.Palettes.clear();
    }

    // The picture through the clipboard, in its exact colours.
    QImage Picture(const VPictureOptions& options, bool wholeImage = true)
    {
        EXPECT_TRUE(w->ExportPicture(still, "", options, wholeImage));
        return services.Image().value_or(QImage()).convertToFormat(QImage::Format_RGB32);
    }

    TMDIChild* w = nullptr;
    VQuirnRecord* still = nullptr;
    TImageList icons{TemperatureIconWidth, TemperatureIconHeight};
};

}  // namespace

TEST_F(PictureExport, EveryOptionMakesA16BitBitmapFileOfTheAskedSize)
{
    const VPictureOptions all = [] {
        VPictureOptions o;
        o.Width = 800;
        o.Height = 600;
        return o;
    }();
    const std::string file = dir.File("all.bmp");
    // The record need not be the selected one: the export selects it.
    ASSERT_EQ(w->GetSelectedRecord(), nullptr);
    ASSERT_TRUE(w->ExportPicture(still, file, all, true));
    EXPECT_EQ(w->GetSelectedRecord(), still);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(Le32(bytes, 18), 800u);
    EXPECT_EQ(Le32(bytes, 22), 600u);
    EXPECT_EQ(std::uint8_t(bytes[28]) | std::uint8_t(bytes[29]) << 8, 16);
    EXPECT_EQ(Le32(bytes, 2), bytes.size());
    std::filesystem::copy_file(file, std::string(QuirnBuildDir()) + "/picture-export.bmp",
                               std::filesystem::copy_options::overwrite_existing);

    // The same picture on the clipboard: header lines in black, the legend
    // at the right, the area table with the selected box's row in red.
    const QImage p = Picture(all);
    ASSERT_EQ(p.size(), QSize(800, 600));
    const int L = 16;
    EXPECT_GT(CountOther(p, TRect(0, 0, 800, L), White), 20) << "file name";
    EXPECT_GT(CountOther(p, TRect(0, L, 800, 2 * L), White), 20) << "description";
    int red = 0;
    const int areas = 4, tableTop = 600 - 2 * L - areas * L;
    for (int y = tableTop; y < 600; ++y)
        for (int x = 0; x < 800; ++x) red += p.pixel(x, y) == 0xFFFF0000;
    EXPECT_GT(red, 20) << "the selected area's row";
    EXPECT_GT(CountOther(p, TRect(720, 2 * L, 800, tableTop), White), 200) << "legend";
    EXPECT_TRUE(std::filesystem::directory_iterator(dir.Path()) != std::filesystem::directory_iterator());
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".quirn-save-"), std::string::npos) << "temporary file left";
}

// The area table's columns are as wide as their headers need, in English
// and in a language with longer texts, on the smallest picture the dialog
// offers; a wide picture keeps the columns' shares.
TEST_F(PictureExport, AreaTableHeadersFitTheirColumns)
{
    TBitmap bitmap(8, 8);
    TCanvas* canvas = bitmap.Canvas();
    UseAreaTableFont(canvas);
    const std::vector<std::string> english = AreaTableHeaders(0);
    ASSERT_EQ(english[2], "Minimum [°C]");
    const std::vector<std::string> longer = {"Nummer", "Messbereich", "Tiefsttemperatur [°C]",
                                             "Höchsttemperatur [°C]", "Durchschnittstemperatur [°C]"};
    for (const auto* headers : {&english, &longer}) {
        const std::vector<int> edges = AreaTableEdges(canvas, *headers, 640);
        ASSERT_EQ(edges.size(), headers->size() + 1);
        EXPECT_GE(edges.front(), 0);
        EXPECT_LE(edges.back(), 640);
        for (std::size_t c = 0; c < headers->size(); ++c)
            EXPECT_LT(canvas->TextWidth((*headers)[c]), edges[c + 1] - edges[c]) << (*headers)[c];
    }
    EXPECT_EQ(AreaTableEdges(canvas, english, 1600), (std::vector<int>{200, 320, 860, 1040, 1220, 1400}));

    // The picture draws its rules at those edges, through the header row.
    VPictureOptions options = NoOptions(640, 480);
    options.AllAreasInfo = true;
    const QImage p = Picture(options);
    ASSERT_EQ(p.size(), QSize(640, 480));
    const int L = 16, areas = 4, headerMiddle = 480 - 2 * L - areas * L + L / 2 + L / 2;
    for (int x : AreaTableEdges(canvas, english, 640)) EXPECT_EQ(p.pixel(x, headerMiddle), Black) << x;
}

TEST_F(PictureExport, WithoutOptionsTheImageAloneSitsCentredOnWhite)
{
    // 384 x 288 into 800 x 500: scale 500 / 288, 667 columns wide from x 66.
    const QImage p = Picture(NoOptions(800, 500));
    ASSERT_EQ(p.size(), QSize(800, 500));
    EXPECT_EQ(CountOther(p, TRect(0, 0, 66, 500), White), 0);
    EXPECT_EQ(CountOther(p, TRect(734, 0, 800, 500), White), 0);
    EXPECT_EQ(CountOther(p, TRect(66, 0, 733, 500), White), 667 * 500) << "the image leaves no white";
    // The image itself: its hottest pixel, the object's centre, lies there.
    const float scale = 500.0f / 288.0f;
    const int x = 66 + int(SampleProject::ObjectCentreX * scale), y = int(SampleProject::ObjectCentreY * scale);
    const std::uint32_t* row = w->ImageBitmap->ScanLine(SampleProject::ObjectCentreY);
    EXPECT_EQ(p.pixel(x, y) & 0xFFFFFF, row[SampleProject::ObjectCentreX] & 0xFFFFFF);
}

TEST_F(PictureExport, SelectedAreaInfoWithoutAnAreaDrawsTheHeaderAndOneEmptyRow)
{
    still->Areas.Selected = -1;
    VPictureOptions o = NoOptions(640, 480);
    o.SelectedAreaInfo = true;
    const QImage p = Picture(o);
    TBitmap measure(8, 8);
    UseAreaTableFont(measure.Canvas());
    const std::vector<int> edges = AreaTableEdges(measure.Canvas(), AreaTableHeaders(0), 640);
    const int L = 16, y0 = 480 - 3 * L + L / 2, x0 = edges.front();
    for (int rule : {y0, y0 + L, y0 + 2 * L}) EXPECT_EQ(p.pixel(x0 + 200, rule), Black) << rule;
    EXPECT_EQ(CountOther(p, TRect(0, y0 + 2 * L + 1, 640, 480), White), 0) << "a second row";
    for (std::size_t c = 0; c + 1 < edges.size(); ++c) EXPECT_EQ(p.pixel(edges[c], y0 + L + 5), Black) << c;
    EXPECT_GT(CountOther(p, TRect(x0 + 1, y0 + 1, edges[1], y0 + L), White), 5) << "the header's texts";
    for (std::size_t c = 0; c + 1 < edges.size(); ++c) {
        const TRect cell(edges[c] + 1, y0 + L + 1, edges[c + 1], y0 + 2 * L);
        EXPECT_EQ(CountOther(p, cell, White), 0) << "row cell " << c;
    }
}

TEST_F(PictureExport, PicturesThatCannotBeMadeOrWrittenGiveFalseAndNoFile)
{
    const VPictureOptions o = NoOptions(320, 240);
    // Point and line areas have no picture of their own.
    still->Areas.Selected = 1;
    EXPECT_FALSE(w->ExportPicture(still, dir.File("p.bmp"), o, false));
    still->Areas.Selected = 2;
    EXPECT_FALSE(w->ExportPicture(still, dir.File("p.bmp"), o, false));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{LanguageText(9920099), LanguageText(9920109)}));
    still->Areas.Selected = -1;
    EXPECT_FALSE(w->ExportPicture(still, dir.File("p.bmp"), o, false)) << "no area";
    still->Areas.Selected = 0;
    ASSERT_TRUE(w->ExportPicture(still, dir.File("box.bmp"), o, false));
    TBmpImage box;
    ASSERT_TRUE(LoadBmpFile(dir.File("box.bmp"), box));
    EXPECT_EQ(box.Width, 320);

    // A folder that does not exist, a "folder" that is a file.
    dir.Write("plain", "x");
    EXPECT_FALSE(w->ExportPicture(still, dir.File("missing/p.bmp"), o, true));
    EXPECT_FALSE(w->ExportPicture(still, dir.File("plain/p.bmp"), o, true));
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
    EXPECT_FALSE(w->ExportPicture(still, dir.File("huge.bmp"), NoOptions(100000, 10), true));
    EXPECT_FALSE(std::filesystem::exists(dir.File("p.bmp")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("huge.bmp")));
    EXPECT_EQ(services.Boxes.size(), 2u) << "no message of its own";
}
