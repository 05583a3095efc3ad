// The sample thermogram's page printed into a PDF file and drawn into a
// bitmap, checked with the poppler tools and kept for a person to look at.
#include <QApplication>
#include <QProcess>

#include <cstdlib>
#include <filesystem>

#include "output/PrintedPage.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "tests/output/PrintFixture.h"
#include "tests/support/SourceDir.h"

namespace {

// What a poppler tool writes about file (pdftotext writes the text to "-"),
// run from an argument vector with a bounded wait.
std::string RunTool(const QString& program, const std::string& file)
{
    QStringList args{QString::fromStdString(file)};
    if (program == "pdftotext") args << "-";
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    return process.readAllStandardOutput().toStdString();
}

using PrintedPageTest = PrintFixture;

}  // namespace

TEST_F(PrintedPageTest, TheSampleThermogramPrintsAsOneA4PageWithItsTexts)
{
    ASSERT_TRUE(Select("IR000001"));
    ASSERT_TRUE(PrintPage());
    ASSERT_EQ(printer.Jobs.size(), 1u);
    EXPECT_EQ(printer.Jobs[0], "QUIRN \"" + file + "\"");
    const std::string info = RunTool("pdfinfo", printer.PdfFile);
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;
    const std::string text = RunTool("pdftotext", printer.PdfFile);
    EXPECT_NE(text.find("File name:"), std::string::npos) << text;
    EXPECT_NE(text.find("sample.vpr"), std::string::npos) << text;
    EXPECT_NE(text.find("Thermogram"), std::string::npos) << text;
    EXPECT_NE(text.find("IR000001"), std::string::npos) << text;
    EXPECT_NE(text.find("2026-03-14, Saturday, 09:26"), std::string::npos) << text;
    std::filesystem::copy_file(printer.PdfFile, std::string(QuirnBuildDir()) + "/quirn-printed-page.pdf",
                               std::filesystem::copy_options::overwrite_existing);
}

TEST_F(PrintedPageTest, WithoutAProjectWindowOrPrinterNoJobStarts)
{
    printer.NoPrinter = true;
    EXPECT_FALSE(PrintPage());
    printer.NoPrinter = false;
    WindowRegistry.Main.ActiveProjectWindow = [] { return nullptr; };
    EXPECT_FALSE(PrintPage());
    EXPECT_TRUE(printer.Jobs.empty());
    EXPECT_FALSE(std::filesystem::exists(printer.PdfFile));
    TBitmap bitmap(200, 200);
    EXPECT_FALSE(DrawPage(bitmap.Canvas(), TRect(0, 0, 200, 200)));
}

TEST_F(PrintedPageTest, ThePageDrawnIntoABitmapShowsTheThermogramAndTheTable)
{
    ASSERT_TRUE(Select("IR000001"));
    TBitmap page(827, 1170);  // A4 at 100 dots per inch
    EXPECT_FALSE(DrawPage(page.Canvas(), TRect(0, 0, 827, 63)));
    ASSERT_TRUE(DrawPage(page.Canvas(), TRect(0, 0, 827, 1170)));
    page.SaveToFile(std::string(QuirnBuildDir()) + "/quirn-printed-page.png");
    // The header is green, the thermogram fills the middle with colour, the
    // table's frame is black above the bottom margin.
    int green = 0, coloured = 0;
    for (int y = 0; y < 1170; ++y)
        for (int x = 0; x < 827; ++x) {
            const TColor c = page.Canvas()->Pixel(x, y);
            if (y < 60 && c == 0x008000) ++green;
            const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
            if (y > 300 && y < 900 && (std::abs(r - g) > 40 || std::abs(g - b) > 40)) ++coloured;
        }
    EXPECT_GT(green, 20);
    EXPECT_GT(coloured, 100000);
    const int tableBottom = 1160;  // the bottom margin is 1170 / 128
    int black = 0;
    for (int x = 100; x < 700; ++x) black += page.Canvas()->Pixel(x, tableBottom - 1) == 0;
    EXPECT_GT(black, 550);
}
