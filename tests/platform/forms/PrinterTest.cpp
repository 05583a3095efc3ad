// Page jobs of the printer service: a canvas over the whole sheet that
// draws through the printer, so a PDF holds real text.
#include <gtest/gtest.h>

#include <QImage>
#include <QPrinterInfo>
#include <QProcess>

#include <filesystem>

#include "platform/forms/Printer.h"
#include "platform/forms/ScriptedServices.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/ImageList.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"

// Runs one job in the order the service needs: BeginDoc hands out the canvas, the drawing calls
// fill the page, and EndDoc finishes the PDF, which pdftotext then reads back. Text drawn as
// pixels would give pdftotext nothing to find.
TEST(Printer, APageJobDrawsTextAndShapesIntoThePdf)
{
    TestApplication();
    TempDir dir;
    ScriptedPrinter printer(dir.File("job.pdf"));
    printer.PaperWidth = 100;
    printer.PaperHeight = 150;
    printer.Resolution = 254;  // 10 pixels per mm
    const std::optional<PrinterCaps> caps = printer.CurrentPrinter();
    ASSERT_TRUE(caps);
    EXPECT_EQ(caps->HorzSize, 100);
    EXPECT_EQ(caps->VertSize, 150);
    // The PDF sheet is a whole number of points: about 10 pixels per mm.
    EXPECT_NEAR(caps->HorzRes, 1000, 5);
    // A point is 1/72 inch, or 254 / 72 = about 3.5 pixels here, so rounding the sheet to whole
    // points stays within the tolerance of 5.
    EXPECT_NEAR(caps->VertRes, 1500, 5);

    // With no job open there is nothing to end, and the call reports that.
    EXPECT_FALSE(printer.EndDoc());
    TCanvas* canvas = printer.BeginDoc("QUIRN \"job\"");
    ASSERT_TRUE(canvas);
    EXPECT_FALSE(canvas->Target());
    EXPECT_EQ(canvas->Width(), caps->HorzRes);
    EXPECT_EQ(canvas->Height(), caps->VertRes);
    // One job at a time.
    EXPECT_FALSE(printer.BeginDoc("second"));
    // The page cannot be read back.
    EXPECT_EQ(canvas->Pixel(10, 10), TColor(0xFFFFFFFF));

    canvas->Brush.SetColor(0x00FF00);
    canvas->Rectangle(100, 100, 900, 400);
    canvas->MoveTo(100, 500);
    canvas->LineTo(900, 500);
    canvas->Ellipse(100, 600, 300, 700);
    canvas->Polygon({TPoint(400, 600), TPoint(500, 700), TPoint(300, 700)});
    canvas->Brush.Style = bsClear;
    canvas->Font.Name = "Arial";
    canvas->Font.Height = 60;
    TRect box(100, 800, 900, 900);
    EXPECT_TRUE(canvas->DrawText("Printed text", box, DT_CENTER | DT_VCENTER | DT_SINGLELINE) > 0);
    canvas->TextOut(100, 1000, "Second line");
    // Eleven characters over 200 pixels means more than 18 each, which a font height of 60 gives
    // and a small default font would not.
    EXPECT_GT(canvas->TextWidth("Second line"), 200);
    TImageList icons(12, 20);
    QImage icon(12, 20, QImage::Format_ARGB32);
    icon.fill(0xFFFF0000);
    TBitmap picture;
    picture.Assign(icon);
    icons.Add(&picture, nullptr);
    icons.Draw(canvas, 50, 1200, 0);
    // Stretches the 12 by 20 picture to 200 by 100, so the two axes scale differently.
    canvas->StretchDraw(TRect(500, 1200, 700, 1300), &picture);
    EXPECT_TRUE(printer.EndDoc());
    // The title keeps its quotes, and the refused second job leaves no entry.
    EXPECT_EQ(printer.Jobs, (std::vector<std::string>{"QUIRN \"job\""}));

    // The argument "-" sends the text to standard output. The tool must be installed, or the wait
    // below fails the test.
    QProcess text;
    text.start("pdftotext", {QString::fromStdString(printer.PdfFile), "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains("Printed text")) << out.toStdString();
    EXPECT_TRUE(out.contains("Second line")) << out.toStdString();
}

TEST(Printer, WithoutAPrinterNoJobStarts)
{
    TestApplication();
    TempDir dir;
    ScriptedPrinter printer(dir.File("none.pdf"));
    printer.NoPrinter = true;
    EXPECT_FALSE(printer.CurrentPrinter());
    EXPECT_FALSE(printer.BeginDoc("job"));
    EXPECT_TRUE(printer.Jobs.empty());
    EXPECT_FALSE(std::filesystem::exists(printer.PdfFile));
    // The one scripted answer cancels the first dialog; with the list used up, the second call is
    // accepted. Both count as shown.
    printer.DialogAnswers = {false};
    EXPECT_FALSE(printer.PrintDialog());
    EXPECT_TRUE(printer.PrintDialog());
    EXPECT_EQ(printer.DialogsShown, 2);
}

TEST(Printer, TheQtServiceWithoutASystemPrinterPrintsIntoAPdfFileChosenForEachJob)
{
    TestApplication();
    // An installed printer would be used instead of the PDF fallback, so the checks below hold
    // only without one.
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a system printer is installed";
    ScriptedServices services;
    TempDir dir;
    QtPrinterService service;
    const std::optional<PrinterCaps> caps = service.CurrentPrinter();
    ASSERT_TRUE(caps);
    EXPECT_EQ(caps->Name, "PDF file");
    EXPECT_GT(caps->HorzSize, 200);
    // More than 10 pixels per mm means above 254 dpi: a sheet 210 mm wide must have over 2100
    // pixels.
    EXPECT_GT(caps->HorzRes, caps->HorzSize * 10);

    // A cancelled file choice starts no job.
    EXPECT_FALSE(service.BeginDoc("QUIRN \"a\""));
    // No file answer was queued, which counts as cancelling, yet the question is still recorded.
    ASSERT_EQ(services.FileDialogsAsked.size(), 1u);
    EXPECT_EQ(services.FileDialogsAsked[0].Filter, "PDF files (*.pdf)|*.pdf");

    // Two jobs on one service show that EndDoc leaves it ready for the next BeginDoc.
    for (const char* name : {"first.pdf", "second.pdf"}) {
        services.FileAnswers.push_back(FileDialogResult{{dir.File(name)}, 1});
        TCanvas* canvas = service.BeginDoc("QUIRN \"a\"");
        ASSERT_TRUE(canvas);
        canvas->TextOut(100, 100, name);
        EXPECT_TRUE(service.EndDoc());
        EXPECT_GT(std::filesystem::file_size(dir.File(name)), 500u);
    }
    // One cancelled choice and one for each of the two files: the first file name is not reused
    // for the second job.
    EXPECT_EQ(services.FileDialogsAsked.size(), 3u);
}
