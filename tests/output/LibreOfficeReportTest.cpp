// The reports a real, private LibreOffice makes: every format, the size of
// pictures, printing, and the replacements of a step. Every run here starts
// LibreOffice, so the checks are grouped on few runs.
#include "tests/output/LibreOfficeSupport.h"

using namespace office_test;

// Two records through the whole plan: cut the block, paste it per record,
// fill texts and pictures, then the globals; once per report format, each
// run in its own LibreOffice at the same time.
TEST(LibreOfficeDocument, TwoRecordReportInEveryFormat)
{
    TempDir dir;
    const std::vector<std::string> formats = {".doc", ".docx", ".odt"};
    std::string error;
    {
        // The templates in the formats under test, made by LibreOffice.
        LibreOfficeDocument convert(Options(dir));
        convert.Start();
        convert.OpenTemplate(Fixtures + "template.fodt");
        for (const std::string& f : formats) convert.SaveAs(dir.File("template" + f));
        // The calls above are queued and carried out as one step, so a failure in any of them
        // shows here, with its reason in error.
        ASSERT_TRUE(Step(convert, &error)) << error;
        convert.Close();
    }
    std::map<std::string, std::string> templates;
    // Kept from before the runs, to compare with the files byte for byte once the reports are
    // made.
    for (const std::string& f : formats) templates[f] = ReadFile(dir.File("template" + f));
    const std::string thermogram = WritePng(dir, "thermogram.png", 64, 48, qRgb(200, 40, 40));
    const std::string histogram = WritePng(dir, "histogram.png", 500, 280, qRgb(40, 200, 40));
    const std::string legend = WritePng(dir, "legend.png", 48, 288, qRgb(40, 40, 200));
    const std::string photo = WritePng(dir, "photo.png", 64, 48, qRgb(90, 90, 90));
    // The check further down looks for all 300 characters with the " /" that follows them in the
    // template, so a value cut short would be noticed.
    const std::string longValue(300, 'L');

    // One report in the making: its LibreOffice, the file it writes, and what its callbacks told
    // in the order they came. The entries of runs stand in the order of formats, so the same index
    // k serves both.
    struct Run {
        std::unique_ptr<LibreOfficeDocument> doc;
        std::string report;
        std::vector<std::string> phases;
        std::vector<int> progress;
    };
    std::vector<Run> runs;
    TestApplication();
    for (const std::string& f : formats) {
        Run r;
        r.doc = std::make_unique<LibreOfficeDocument>(Options(dir));
        r.report = dir.File("report" + f);
        runs.push_back(std::move(r));
    }
    // The callbacks keep a reference to their Run, so they are set only after the last push_back:
    // a vector that grows moves its elements and would leave the references dangling.
    for (Run& r : runs) {
        r.doc->OnPhase = [&r](const std::string& label, long long ms) {
            EXPECT_GE(ms, 0);
            r.phases.push_back(label);
        };
        r.doc->OnProgress = [&r](int percent) { r.progress.push_back(percent); };
    }
    // Each generation step in turn for all three documents.
    auto stepAll = [&](const std::function<void(LibreOfficeDocument&, std::size_t)>& queue) {
        for (std::size_t k = 0; k < runs.size(); ++k) {
            queue(*runs[k].doc, k);
            runs[k].doc->RunStep();
        }
        for (Run& r : runs) {
            ASSERT_TRUE(WaitUntil([&] { return r.doc->State() != StepState::Running; }, StepMs));
            ASSERT_EQ(r.doc->State(&error), StepState::Done) << r.report << ": " << error;
        }
    };
    stepAll([](LibreOfficeDocument& d, std::size_t) { d.Start(); });
    stepAll([&](LibreOfficeDocument& d, std::size_t k) {
        d.OpenTemplate(dir.File("template" + formats[k]));
        d.Phase("  Open template: ");
    });
    // The suffixes below are chosen by i == 0, so a third record would need a suffix of its own as
    // well as a larger n.
    const int n = 2;
    stepAll([&](LibreOfficeDocument& d, std::size_t k) {
        // Saved under the report's name before the first change, so that the work goes on in the
        // report and the template file keeps its bytes.
        d.SaveAs(runs[k].report);
        d.Phase("  Save new file: ");
        d.CutBlock("#Begin", "#End");
        d.Phase("  Cut template: ");
        for (int i = 0; i < n; ++i) {
            // Each paste puts in a copy of the cut block in which "_x" has become the record's
            // suffix, so "#Name_x" turns into "#Name_0001" and the records can be filled
            // separately. The markers come along with every copy.
            d.PasteBlock("_x", i == 0 ? "_0001" : "_0002");
            d.Replace("#Begin", {}, true);
            // The markers must go before the next paste, because the last argument true replaces
            // every match: with both copies in place, the page break would be put in twice. Here
            // the first "#End" becomes a page break and the last one nothing, which gives the
            // single break counted at the end.
            d.Replace("#End", i < n - 1 ? Segments{Segment{Segment::Kind::PageBreak, ""}} : Segments{}, true);
            // Gives 10 + 40 * 1 / 2 = 30 and then 10 + 40 * 2 / 2 = 50.
            d.Progress(10 + 40 * (i + 1) / n);
        }
        d.Phase("  Paste template: ");
    });
    stepAll([&](LibreOfficeDocument& d, std::size_t) {
        for (int i = 0; i < n; ++i) {
            const std::string num = i == 0 ? "0001" : "0002";
            d.Replace("#Path_" + num, T("Site / Hall / Record " + num), true);
            d.Replace("#Name_" + num, T("Record " + num), true);
            d.Replace("#Date_" + num, T("2026-12-0" + std::to_string(i + 1)), true);
            d.Replace("#Time_" + num, T("10:1" + std::to_string(i) + ":00.00"), true);
            d.Replace("#CamType_" + num, T("Model " + num), true);
            // Values go in as they stand, never read as codes or placeholders.
            d.Replace("#Miejsce_" + num, T(i == 0 ? "^c#Tmin_0002" : "Hall " + num), false);
            // With false only the first match is replaced, with true all of them.
            d.Replace("#Nazwa_urządzenia_" + num, T(i == 0 ? longValue : "Pump"), false);
            // The second record's "#Tmin_0002" is replaced later in this same step, and yet this
            // value must still read "#Tmin_0002" in the report: text put in by one replacement is
            // not a target for the following ones.
            d.Replace("#Informacje_" + num, T("#Tmin_0002"), false);
            d.Replace("#Obciążenie_" + num, T("80 %"), false);
            d.Replace("#Quirn_" + num, {Pic(thermogram)}, true);
            // The first record gets two areas, each a caption and a picture on lines of their own.
            // The second gets an empty list, which just removes the placeholder, so the report
            // holds two histograms in all.
            Segments hist;
            if (i == 0)
                for (const char* area : {"Whole image", "Area 1"}) {
                    hist.push_back(Segment{Segment::Kind::Text, area});
                    hist.push_back(Line());
                    hist.push_back(Pic(histogram));
                    hist.push_back(Line());
                }
            d.Replace("#Hist_" + num, hist, true);
            d.Replace("#Line_" + num, {}, true);
            d.Replace("#Palette_" + num, {Pic(legend)}, true);
            // A picture placeholder takes plain text as well, so a record without a photo says so
            // in its place.
            d.Replace("#Photo_" + num, i == 0 ? Segments{Pic(photo)} : T("No photo"), true);
            d.Replace("#Emis_" + num, T("0.950"), true);
            d.Replace("#Dist_" + num, T("1.5 m"), true);
            d.Replace("#Tamb_" + num, T("20.0 °C"), true);
            d.Replace("#Tatm_" + num, T("21.0 °C"), true);
            d.Replace("#Rhum_" + num, T("65 %RH"), true);
            d.Replace("#Tmin_" + num, T("1" + std::to_string(i) + ".25 °C"), true);
            d.Replace("#Tmax_" + num, T("40.00 °C"), true);
            d.Replace("#Tavg_" + num, T("25.00 °C"), true);
            // A small table written as text: tabs part the columns and a line break parts the
            // rows, all inside the one paragraph of the placeholder.
            d.Replace("#Areas_" + num,
                      {Segment{Segment::Kind::Text, "No"}, Segment{Segment::Kind::Tab, ""},
                       Segment{Segment::Kind::Text, "Kind"}, Line(), Segment{Segment::Kind::Text, "1"},
                       Segment{Segment::Kind::Tab, ""}, Segment{Segment::Kind::Text, "Rectangle"}},
                      true);
            d.Replace("#Info_" + num, {}, true);
            // Integer division: 50 + 45 * 0 / 2 = 50, then 50 + 45 * 1 / 2 = 50 + 22 = 72.
            // Together with the pastes this makes the 30, 50, 50, 72 expected below.
            d.Progress(50 + 45 * i / n);
        }
        d.Phase("  Fill records: ");
        // The globals come after the records because "#CamType" is also the beginning of
        // "#CamType_0001". Replaced first, it would match inside the records' placeholders and
        // leave a stray "_0001" behind the value.
        d.Replace("#DocId", T("DOC-17"), true);
        d.Replace("#ObjType", T("Transformer"), true);
        d.Replace("#Location", T("Plant"), true);
        d.Replace("#Operator", T("A. Tester"), true);
        d.Replace("#MDate", T("2026-12-01"), true);
        d.Replace("#RDate", T("2026-12-13"), true);
        d.Replace("#CamType", T("Model 0001, Model 0002"), true);
        d.Replace("#CamSerial", T("1.2.3"), true);
        d.Phase("  Fill globals: ");
        d.MakePicturesInline();
        d.Phase("  Convert to inline: ");
    });
    // Writes the filled document over the file that was saved before the block was cut.
    stepAll([&](LibreOfficeDocument& d, std::size_t k) { d.SaveAs(runs[k].report); });

    for (Run& r : runs) {
        EXPECT_EQ(r.phases, (std::vector<std::string>{
                                "  Open template: ", "  Save new file: ", "  Cut template: ", "  Paste template: ",
                                "  Fill records: ", "  Fill globals: ", "  Convert to inline: "}));
        EXPECT_EQ(r.progress, (std::vector<int>{30, 50, 50, 72}));
        // The process id and the profile folder are read while the run is still open, then used
        // after Close() to see whether it left anything behind.
        const long long pid = r.doc->ProcessId();
        const std::string profile = r.doc->ProfileFolder();
        r.doc->Close();
        EXPECT_FALSE(RunLeftBehind(pid, profile));
    }
    for (const std::string& f : formats)
        EXPECT_EQ(ReadFile(dir.File("template" + f)), templates[f]) << "the template is never written";

    {
        // The reports back as text and flat ODT, read by LibreOffice.
        LibreOfficeDocument check(Options(dir));
        check.Start();
        // Both results keep the report's own ending in their names, as in "report.docx.txt" and
        // "report.docx.fodt", so the three formats don't overwrite each other. The plain text
        // serves the checks of wording, the flat ODT those of frames, sizes and page breaks.
        for (const std::string& f : formats) {
            check.OpenTemplate(dir.File("report" + f));
            check.SaveAs(dir.File("report" + f + ".txt"));
            check.SaveAs(dir.File("report" + f + ".fodt"));
        }
        ASSERT_TRUE(Step(check, &error)) << error;
        check.Close();
    }
    for (const std::string& f : formats) {
        SCOPED_TRACE(f);
        const std::string text = ReadFile(dir.File("report" + f + ".txt"));
        const std::string flat = ReadFile(dir.File("report" + f + ".fodt"));
        EXPECT_EQ(Count(text, "#Begin"), 0u) << text;
        EXPECT_EQ(Count(text, "#End"), 0u);
        // Only the label outside the block keeps its "_x".
        EXPECT_EQ(Count(text, "_x"), 1u);
        EXPECT_NE(text.find("the sample_x label"), std::string::npos);
        EXPECT_NE(text.find("Name: Record 0002"), std::string::npos);
        EXPECT_NE(text.find("Path: Site / Hall / Record 0001"), std::string::npos);
        EXPECT_NE(text.find("Report DOC-17 on Transformer at Plant by A. Tester"), std::string::npos);
        // Once per record. A count of 1 would mean that a copy was lost or its placeholder not
        // filled.
        EXPECT_EQ(Count(text, "65 %RH"), 2u);
        EXPECT_EQ(Count(text, "0.950"), 2u);
        EXPECT_NE(text.find("Device: " + longValue + " /"), std::string::npos);
        EXPECT_NE(text.find("Place: ^c#Tmin_0002 /"), std::string::npos);
        EXPECT_NE(text.find("Info: #Tmin_0002 /"), std::string::npos);
        // The second record's value, made from "1" + "1" + ".25 °C".
        EXPECT_NE(text.find("Min 11.25 °C"), std::string::npos);
        EXPECT_NE(text.find("Photo: No photo"), std::string::npos);
        EXPECT_NE(text.find("Whole image"), std::string::npos);
        // One "#" in the first record's place and one in the info line of each record. Any other
        // would be a placeholder that was not filled.
        EXPECT_EQ(Count(text, "#"), 3u) << "only the values that hold '#'";
        // Thermograms 2, histograms 2, legends 2, photo 1, and the template's
        // logo, which floated and is now inline like the others.
        EXPECT_EQ(Count(flat, "<draw:image"), 8u);
        EXPECT_EQ(Count(flat, "<draw:frame"), 8u);
        EXPECT_EQ(Count(flat, "text:anchor-type=\"as-char\""), 8u);
        // 500 x 280 pixels at 96 dpi.
        EXPECT_EQ(FramesOfSize(flat, 132.29, 74.08), 2u);
        EXPECT_EQ(PageBreaks(flat), 1u);
    }
}

// Pictures wider or taller than the text area of their page shrink to fit
// it in proportion; smaller ones keep 96 pixels to the inch.
TEST(LibreOfficeDocument, PicturesLargerThanTheTextAreaShrinkToFit)
{
    TempDir dir;
    // At 96 pixels to the inch the wide picture would take about 677 mm across and the tall one
    // about 1058 mm down, while the small one needs only about 17 x 13 mm.
    const std::string wide = WritePng(dir, "wide.png", 2560, 1920, qRgb(200, 40, 40));
    const std::string tall = WritePng(dir, "tall.png", 100, 4000, qRgb(40, 200, 40));
    const std::string small = WritePng(dir, "small.png", 64, 48, qRgb(40, 40, 200));
    LibreOfficeDocument doc(Options(dir));
    doc.Start();
    doc.OpenTemplate(Fixtures + "template.fodt");
    // No block is cut here, so the placeholder still has its "_x" and is replaced under that name.
    // Line breaks keep the three pictures from standing side by side.
    doc.Replace("#Name_x", {Pic(wide), Line(), Pic(tall), Line(), Pic(small)}, true);
    doc.SaveAs(dir.File("report.fodt"));
    std::string error;
    ASSERT_TRUE(Step(doc, &error)) << error;
    doc.Close();
    const std::string flat = ReadFile(dir.File("report.fodt"));
    const std::size_t layout = flat.find("<style:page-layout-properties ");
    ASSERT_NE(layout, std::string::npos);
    // Only the opening tag of the first page layout, so that the attributes are not looked up in a
    // later element.
    const std::string tag = flat.substr(layout, flat.find('>', layout) - layout);
    auto length = [&](const char* name) { return Millimetres(Attribute(tag, 0, name)); };
    const double width = length("fo:page-width") - length("fo:margin-left") - length("fo:margin-right");
    const double height = length("fo:page-height") - length("fo:margin-top") - length("fo:margin-bottom");
    // The expected sizes are worked out from these two lengths, so they must be plausible before
    // anything is compared with them.
    ASSERT_GT(width, 50);
    ASSERT_GT(height, 50);
    // The width limits the wide picture and the height limits the tall one, and the other side
    // follows in proportion. With a text area of 170 x 250 mm, for example, the frames would be
    // 170 x 127.5 mm and 6.25 x 250 mm.
    EXPECT_EQ(FramesOfSize(flat, width, width * 1920 / 2560), 1u) << width << " x " << height << " mm";
    EXPECT_EQ(FramesOfSize(flat, height * 100 / 4000, height), 1u) << width << " x " << height << " mm";
    EXPECT_EQ(FramesOfSize(flat, 64 * 25.4 / 96, 48 * 25.4 / 96), 1u);
}

// A picture in a table cell fits the cell's width, not the page's, in
// templates of both kinds made by LibreOffice; outside the table it still
// takes the text area's width.
TEST(LibreOfficeDocument, APictureInATableCellFitsTheCell)
{
    TempDir dir;
    // A table with columns of 4 cm and 12 cm. One picture placeholder stands in the narrow cell
    // and the other in a paragraph after the table, so the same picture has to come out in two
    // widths.
    dir.Write("table.fodt",
              R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:style style:name="T" style:family="table"><style:table-properties style:width="16cm" table:align="left"/></style:style>
  <style:style style:name="T.A" style:family="table-column"><style:table-column-properties style:column-width="4cm"/></style:style>
  <style:style style:name="T.B" style:family="table-column"><style:table-column-properties style:column-width="12cm"/></style:style>
 </office:automatic-styles>
 <office:body>
  <office:text>
   <table:table table:name="Record" table:style-name="T">
    <table:table-column table:style-name="T.A"/>
    <table:table-column table:style-name="T.B"/>
    <table:table-row>
     <table:table-cell office:value-type="string"><text:p>#Quirn_x</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>Name: #Name_x</text:p></table:table-cell>
    </table:table-row>
   </table:table>
   <text:p>#Palette_x</text:p>
  </office:text>
 </office:body>
</office:document>
)");
    const std::string wide = WritePng(dir, "wide.png", 2560, 1920, qRgb(200, 40, 40));
    const std::vector<std::string> formats = {".docx", ".odt"};
    std::string error;
    LibreOfficeDocument doc(Options(dir));
    doc.Start();
    // The templates, made by LibreOffice.
    doc.OpenTemplate(dir.File("table.fodt"));
    for (const std::string& f : formats) doc.SaveAs(dir.File("template" + f));
    // One LibreOffice does it all in a single step: each OpenTemplate turns to the next document,
    // and the replacements after it apply to that one.
    for (const std::string& f : formats) {
        doc.OpenTemplate(dir.File("template" + f));
        doc.Replace("#Quirn_x", {Pic(wide)}, true);
        doc.Replace("#Palette_x", {Pic(wide)}, true);
        doc.SaveAs(dir.File("report" + f + ".fodt"));
    }
    ASSERT_TRUE(Step(doc, &error)) << error;
    doc.Close();
    for (const std::string& f : formats) {
        SCOPED_TRACE(f);
        const std::string flat = ReadFile(dir.File("report" + f + ".fodt"));
        // The first column width in the file is taken for that of the narrow column. The
        // comparison with 40 mm below confirms it.
        const std::size_t column = flat.find("style:column-width=\"");
        ASSERT_NE(column, std::string::npos);
        const double cell = Millimetres(Attribute(flat, column, "style:column-width"));
        // The inner find gives the place where the search for a frame begins. If it finds nothing
        // it returns npos, the outer find then returns npos too, and the ASSERT below catches both
        // cases.
        const std::size_t inCell = flat.find("<draw:frame ", flat.find("<table:table-cell"));
        const std::size_t afterTable = flat.find("<draw:frame ", flat.find("</table:table>"));
        ASSERT_NE(inCell, std::string::npos);
        ASSERT_NE(afterTable, std::string::npos);
        const double width = Millimetres(Attribute(flat, inCell, "svg:width"));
        const double height = Millimetres(Attribute(flat, inCell, "svg:height"));
        EXPECT_NEAR(cell, 40, 0.5);
        EXPECT_LE(width, cell);
        // For a cell of 40 mm the picture must be wider than 36 mm and no wider than 40 mm.
        EXPECT_GT(width, cell * 0.9) << "made to fit, not smaller";
        EXPECT_NEAR(height, width * 1920 / 2560, 0.1);
        EXPECT_GT(Millimetres(Attribute(flat, afterTable, "svg:width")), 150) << "the text area's width";
    }
}

namespace {

// What a poppler tool writes about a PDF file, with a bounded wait.
std::string PdfTool(const QString& program, const std::string& file)
{
    QStringList args{QString::fromStdString(file)};
    // pdftotext writes to a file unless "-" names the standard output, where pdfinfo writes
    // anyway.
    if (program == "pdftotext") args << "-";
    QProcess process;
    process.start(program, args);
    // A tool that is not installed, takes more than a minute or ends with an error gives an empty
    // string, so the callers see missing text and not a hanging test.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    return process.readAllStandardOutput().toStdString();
}

// Returns -1 when there is no "Pages:" line, which no expected page count equals. The number
// begins after those 6 characters, and atoi skips the spaces before it.
int PdfPages(const std::string& file)
{
    const std::string info = PdfTool("pdfinfo", file);
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

}  // namespace

// A two-page report printed into PDF files: every page, then the second
// alone; a PDF file in a missing folder and an unknown printer fail the
// print, and the document stays open for another try.
TEST(LibreOfficeDocument, TheReportPrintsIntoAPdfFile)
{
    TempDir dir;
    // The report program and its office take the mask at their start.
    ScopedUmask mask(027);
    LibreOfficeDocument doc(Options(dir));
    std::string error;
    doc.Start();
    doc.OpenTemplate(Fixtures + "template.fodt");
    ASSERT_TRUE(Step(doc, &error)) << error;
    doc.SaveAs(dir.File("report.odt"));
    doc.CutBlock("#Begin", "#End");
    const std::string names[] = {"Boiler-North", "Boiler-South"};
    // As in the full report, the markers of a copy go before the next paste. The page break after
    // the first record puts the two names on separate pages, which the print of page 2 relies on.
    for (int i = 0; i < 2; ++i) {
        const std::string num = i == 0 ? "_0001" : "_0002";
        doc.PasteBlock("_x", num);
        doc.Replace("#Begin", {}, true);
        doc.Replace("#End", i == 0 ? Segments{Segment{Segment::Kind::PageBreak, ""}} : Segments{}, true);
        doc.Replace("#Name" + num, T(names[i]), true);
    }
    doc.Replace("#DocId", T("PRINT-4711"), true);
    // The filled document is saved and the step completed before the first print is queued.
    doc.SaveAs(dir.File("report.odt"));
    ASSERT_TRUE(Step(doc, &error)) << error;

    PrintSettings all;
    all.PdfFile = dir.File("all.pdf");
    doc.Print(all);
    ASSERT_TRUE(Step(doc, &error)) << error;
    EXPECT_EQ(PdfPages(all.PdfFile), 2);
    // Made as the user's mask wants them, like every file of the program.
    EXPECT_EQ(Mode(dir.File("report.odt")), 0640u);
    // New files start from 0666, and the mask 027 takes away the group's write bit and all bits of
    // the others: 0640.
    EXPECT_EQ(Mode(all.PdfFile), 0640u);
    const std::string allText = PdfTool("pdftotext", all.PdfFile);
    for (const std::string& value : {std::string("PRINT-4711"), names[0], names[1]})
        EXPECT_NE(allText.find(value), std::string::npos) << value << " in:\n" << allText;

    PrintSettings second;
    second.PdfFile = dir.File("second.pdf");
    // The range includes both ends, so equal values select one page. Settings that leave it alone,
    // as above, print the whole report.
    second.FromPage = second.ToPage = 2;
    doc.Print(second);
    ASSERT_TRUE(Step(doc, &error)) << error;
    EXPECT_EQ(PdfPages(second.PdfFile), 1);
    const std::string secondText = PdfTool("pdftotext", second.PdfFile);
    // This check also shows that pdftotext gave any text at all. Without it, an empty result would
    // pass the next one, which wants the first name to be absent.
    EXPECT_NE(secondText.find(names[1]), std::string::npos) << secondText;
    EXPECT_EQ(secondText.find(names[0]), std::string::npos) << secondText;

    PrintSettings nowhere;
    nowhere.PdfFile = dir.File("missing/report.pdf");
    doc.Print(nowhere);
    // A failed step is the expected result here, and error must hold its reason.
    EXPECT_FALSE(Step(doc, &error));
    EXPECT_NE(error.find("folder not found"), std::string::npos) << error;

    PrintSettings queue;
    // With a printer name and no PDF file the job is meant for a print queue, and the name is one
    // that should not exist.
    queue.Printer = "quirn-no-such-printer";
    doc.Print(queue);
    EXPECT_FALSE(Step(doc, &error));
    EXPECT_NE(error.find("printer not found"), std::string::npos) << error;

    // Still open after the failures: the same report prints again.
    std::filesystem::remove(all.PdfFile);
    // The earlier PDF was removed first, so the two pages counted below can only come from this
    // print.
    doc.Print(all);
    ASSERT_TRUE(Step(doc, &error)) << error;
    EXPECT_EQ(PdfPages(all.PdfFile), 2);
    std::vector<std::string> left;
    // Looks at the test's folder itself, where the PDF files were written, for names that begin
    // with ".quirn-".
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        if (entry.path().filename().string().rfind(".quirn-", 0) == 0) left.push_back(entry.path().string());
    EXPECT_TRUE(left.empty()) << "no temporary file is left beside the PDF";
    doc.Close();
}

// The replacements of one step act in turn, as if each searched the text as
// the ones before left it: first matches in any case, search texts with
// regular-expression characters, values that hold later search texts, and
// copies that rename their own "_x" alone.
TEST(LibreOfficeDocument, ReplacementsOfAStepActInTurn)
{
    TempDir dir;
    std::string body;
    // The block holds the same placeholder twice in different case, a text full of
    // regular-expression characters and one that ends in "_x" without a "#". "Top" and "Label_x"
    // stand outside it.
    for (const char* p :
         {"Top: #Top", "#Begin", "One #Val_x, two #VAL_x, sums a.b(c)*d_x, tail ab_x|", "#End", "Label_x stays"})
        body += std::string("<text:p>") + p + "</text:p>";
    dir.Write("template.fodt",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
              "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
              "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text>" +
                  body + "</office:text></office:body></office:document>\n");
    LibreOfficeDocument doc(Options(dir));
    doc.Start();
    doc.OpenTemplate(dir.File("template.fodt"));
    doc.CutBlock("#Begin", "#End");
    // The value ends in "_x" and is put in before the pastes. It must stay "kept_x", since a paste
    // renames only within its own copy.
    doc.Replace("#Top", T("kept_x"), true);
    doc.PasteBlock("_x", "_0001");
    doc.PasteBlock("_x", "_0002");
    doc.Replace("#Begin", {}, true);
    doc.Replace("#End", {}, true);
    std::string error;
    ASSERT_TRUE(Step(doc, &error)) << error;

    // Matches "#Val_0001" in the first copy in spite of the case, and with false leaves the
    // "#VAL_0001" after it for the later replacement by "second".
    doc.Replace("#val_0001", T("first"), false);
    // With true both placeholders of the second copy get this value. It contains two texts that
    // are searched for next, and both must survive in the second copy.
    doc.Replace("#Val_0002", T("a.b(c)*d_0001 #VAL_0001"), true);
    // The dot, the brackets and the star stand for themselves. Only the first copy's own text
    // becomes "expr"; the same characters inside the values just put in stay.
    doc.Replace("a.b(c)*d_0001", T("expr"), true);
    doc.Replace("#val_0001", T("second"), false);
    // Changes the second copy alone: the first ends in "ab_0001" and keeps it.
    doc.Replace("ab_0002", T("AB"), true);
    // Saved as plain text, which LibreOffice begins with the three bytes of the UTF-8 byte order
    // mark, so the expected text has them too.
    doc.SaveAs(dir.File("report.txt"));
    ASSERT_TRUE(Step(doc, &error)) << error;
    doc.Close();
    // The paragraphs of "#Begin" and "#End" stay, empty, between the copies.
    EXPECT_EQ(ReadFile(dir.File("report.txt")),
              "\xEF\xBB\xBFTop: kept_x\n\n"
              "One first, two second, sums expr, tail ab_0001|\n\n"
              "One a.b(c)*d_0001 #VAL_0001, two a.b(c)*d_0001 #VAL_0001, sums a.b(c)*d_0002, tail AB|\n\n"
              "Label_x stays\n");
}
