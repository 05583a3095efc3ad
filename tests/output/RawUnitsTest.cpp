// Every output that formats a value of a RAW thermogram, walked over a RAW
// still and a RAW sequence under each temperature unit: the codes carry no
// temperature unit in the text a window shows or in the file written. The
// table of outputs, fixtures and the units they show is kept for a person
// to read, with pictures of the histogram, the printed page and the
// report's thermogram and legend.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>

#include <cfloat>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "analysis/MeasureForm.h"
#include "analysis/SelectAreaForm.h"
#include "core/records/ChartRecords.h"
#include "core/records/Frame.h"
#include "core/settings/Preferences.h"
#include "core/thermal/TempBuffer.h"
#include "core/text/Units.h"
#include "output/ExportTextForm.h"
#include "output/PrintedPage.h"
#include "output/TextExport.h"
#include "output/report/ReportPlan.h"
#include "platform/forms/Application.h"
#include "platform/forms/Printer.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "tests/output/ReportSupport.h"
#include "tests/support/CaptionCheck.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LongLanguage.h"
#include "tests/support/SourceDir.h"
#include "view/GraphData.h"
#include "view/draw/AreaTable.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/ChartScale.h"
#include "view/draw/HistogramChart.h"
#include "view/draw/PaletteScale.h"
#include "view/draw/Thermogram.h"

namespace {

// The temperature units a text names beside a value or in brackets.
std::string UnitsNamed(const std::string& text)
{
    // Collects the units in a fixed order, joined by commas, so a text naming two of them shows
    // both in the table.
    std::string found;
    auto add = [&](const char* unit) { found += (found.empty() ? "" : ",") + std::string(unit); };
    // The degree sign is written as its two UTF-8 bytes. The literal is split because C and F are
    // hex digits and would otherwise be read as part of the escape before them.
    if (text.find("\xC2\xB0" "C") != std::string::npos) add("\xC2\xB0" "C");
    if (text.find("\xC2\xB0" "F") != std::string::npos) add("\xC2\xB0" "F");
    // K is also an ordinary letter, so it counts only after a digit and a space, or in square
    // brackets. "300 K" and "[K]" match, "300 KB" does not. Texts built below put a unit label in
    // brackets for this reason.
    static const std::regex kelvin(R"(([0-9] K([^A-Za-z]|$))|\[K\])");
    if (std::regex_search(text, kelvin)) add("K");
    // An empty result becomes the word the test expects and the table shows.
    return found.empty() ? "none" : found;
}

std::string RunTool(const QString& program, const std::string& file)
{
    QStringList args{QString::fromStdString(file)};
    // pdftotext writes a file beside its input unless it is given "-", which sends the text to
    // standard output, where it is read below.
    if (program == "pdftotext") args << "-";
    QProcess process;
    process.start(program, args);
    // A program that does not start, takes over 30 seconds or ends with an error gives an empty
    // string. That would look like a text without units, so the caller must also check for
    // something it knows to be there.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    return process.readAllStandardOutput().toStdString();
}

// A file that cannot be opened reads as empty, so callers check separately that it was written.
std::string ReadAll(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The fixture's frames as the camera's RAW data mode delivers them: codes
// with no reference plane, so the project window can show nothing else.
void MakeRaw(VQuirnRecord& record)
{
    // Changes the record's frames in place, so it is to be run once per record: a second run would
    // divide the codes again.
    for (int i = 0; i < record.Frames.GetCount(); ++i) {
        VFrame& frame = *record.Frames.GetFrame(i);
        frame.DataMode = fdmRaw;
        // 14-bit codes, as the detector gives them.
        for (std::uint16_t& sample : frame.Samples) sample = std::uint16_t(sample / 4);
    }
    record.ViewParams.SubRangeMin = FixtureProjects::RangeMin;
    record.ViewParams.SubRangeMax = FixtureProjects::RangeMax;
    // A line from 2, 3 to 40, 30, added as the selected area, gives the line profile something to
    // run along and the areas table a row.
    VArea line(AREA_LINE);
    line.Count = 4;
    line.Values[0] = 2;
    line.Values[1] = 3;
    line.Values[2] = 40;
    line.Values[3] = 30;
    record.Areas.Add(line, true);
}

// Compares in the bitmap's own pixel format, so the colour is converted once beforehand. The right
// and bottom edges are not counted, and the rectangle must lie inside the bitmap, because nothing
// here clips it.
int CountColour(const TBitmap& b, TColor c, const TRect& r)
{
    const std::uint32_t p = ColorToPixel(c);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += b.ScanLine(y)[x] == p;
    return n;
}

// Holds what the outputs need between calls: the chart holders the project window fills through
// the registry, the forms and the printer. The single test below walks through all outputs with
// this one set of objects.
class RawUnitsTest : public ReportTest {
protected:
    void SetUp() override
    {
        // The base class has to run first, since it supplies the two records that are turned into
        // RAW here. The holders are registered before any chart is asked for.
        ReportTest::SetUp();
        MakeRaw(*areas);
        MakeRaw(*sequence);
        WindowRegistry.Histogram = &histogram;
        WindowRegistry.LineProfile = &line;
        WindowRegistry.Trend = &trend;
        Application->CreateForm(ExportTextForm);
        Application->CreateForm(MeasureForm);
        Application->CreateForm(SelectAreaForm);
        std::filesystem::create_directories(Out());
    }
    void TearDown() override
    {
        Application->DestroyForms();
        // The preferred unit is global and the test changes it, so it is put back for the tests
        // that follow.
        Preferences.GeneralPrefs.TempUnit = tuCelsius;
        ReportTest::TearDown();
    }

    // Lies in the build directory and not in the temporary one, so the table and pictures are
    // still there after the run.
    static std::string Out() { return std::string(QuirnBuildDir()) + "/raw-units"; }

    void Select(VQuirnRecord* record)
    {
        // Goes through the tree because the selection is what the window and its forms follow.
        // Events are processed afterwards so that they have reacted before the record is compared.
        for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n))
            if (n->Record() == record) window->TreeView->setCurrentItem(n);
        QApplication::processEvents();
        ASSERT_EQ(window->GetSelectedRecord(), record);
    }

    // The legend as the page, report and picture draw it: the band above
    // the bar holds the unit caption and nothing else.
    std::string LegendCaption(VQuirnRecord& record, const std::string& png)
    {
        TBitmap legend(48, 288);
        ClearBitmap(&legend, clWhite);
        const TRect rect(0, 0, 48, 288);
        const VViewParams shown = ShownScaleView(record, window->DisplayType);
        EXPECT_TRUE(DrawTemperatureLegend(legend.Canvas(), &rect, ThermogramPalette(record.ViewParams), &shown,
                                          window->ValueUnit()));
        legend.SaveToFile(png);
        // The background is white, so a single black pixel in the top 12 rows means a caption was
        // drawn.
        const bool caption = CountColour(legend, clBlack, TRect(0, 0, 48, 12)) > 0;
        // Pixels do not say which unit was drawn, so the preferred one is named, in brackets so
        // that UnitsNamed finds a K as well. No caption gives an empty text.
        return caption ? "[" + std::string(TemperatureUnitNames[Preferences.GeneralPrefs.TempUnit]) + "]" : "";
    }

    VHistogramHolder histogram;
    VLineHolder line;
    VTrendHolder trend;
    TempDir dir;
    // Must stay below dir: members are initialised in the order they are declared, and the
    // printer's file name comes from dir.
    ScriptedPrinter printer{dir.File("page.pdf")};
};

TEST_F(RawUnitsTest, NoOutputOfARawThermogramGivesItsCodesATemperatureUnit)
{
    // The function brings one output up to date for the selected record and returns the text that
    // would carry a unit. The tag keeps the pictures of the different fixtures and units apart.
    struct Output {
        const char* name;
        std::function<std::string(VQuirnRecord&, const std::string& tag)> text;
    };
    const Output outputs[] = {
        {"project window: histogram axis and boundaries",
         [&](VQuirnRecord&, const std::string& tag) {
             EXPECT_TRUE(window->ShowHistogram(true));
             // Without a record there is nothing to draw or read. The text is a std::string
             // because all returns of a lambda without a stated type must have the same one.
             if (!histogram.Record) return std::string("(none)");
             TBitmap chart(500, 280);
             ClearBitmap(&chart, clWhite);
             const TRect rect(0, 0, 500, 280);
             EXPECT_TRUE(DrawHistogram(chart.Canvas(), &rect, histogram.Record.get()));
             chart.SaveToFile(Out() + "/histogram-" + tag + ".png");
             // The verdict comes from the unit in the chart's settings. The picture saved above is
             // for a person to look at.
             return std::string(TemperatureUnitName(histogram.Record->Settings.TempUnit));
         }},
        {"project window: line profile axis",
         [&](VQuirnRecord&, const std::string&) {
             EXPECT_TRUE(window->ShowLine());
             return line.Profile ? std::string(TemperatureUnitName(line.Profile->Settings.TempUnit)) : "(none)";
         }},
        {"project window: trend axis",
         [&](VQuirnRecord& record, const std::string&) {
             // A trend runs over a sequence's frames; a still has none.
             if (record.Frames.GetCount() < 2) return std::string("(no trend of one image)");
             EXPECT_TRUE(window->ShowTrend(true, nullptr));
             VTrendSettings settings;
             StartTrendSettings(trend, settings);
             // The unit is in the low byte of the field, so the rest is masked off before the name
             // is looked up.
             return std::string(TemperatureUnitName(settings.Unit & 0xFF));
         }},
        {"printed page (PDF text: areas table, legend)",
         [&](VQuirnRecord&, const std::string& tag) {
             TBitmap page(827, 1170);
             EXPECT_TRUE(DrawPage(page.Canvas(), TRect(0, 0, 827, 1170)));
             page.SaveToFile(Out() + "/printed-page-" + tag + ".png");
             // Drawing to the bitmap gives the picture, printing gives the text: the scripted
             // printer writes a PDF, which the tool turns back into words.
             EXPECT_TRUE(PrintPage());
             const std::string text = RunTool("pdftotext", printer.PdfFile);
             // This text must be on the page. Without the check, an empty result from a failed
             // tool would pass as a page without units.
             EXPECT_NE(text.find(LanguageText(3208039)), std::string::npos) << text;
             return text;
         }},
        {"report (fields Tmin/Tmax/Tavg, areas table)",
         [&](VQuirnRecord& record, const std::string& tag) {
             FakeReportDocument doc;
             doc.Files = &files;
             VTempBuffer buffer;
             report::VReportPlan plan(doc, window, buffer);
             plan.TemplateFileName = TemplatePath;
             plan.ReportFileName = ReportPath;
             plan.TempIcons = &markers;
             plan.Records = {{&record, {}}};
             // The steps must run in this order. Each one is only started by its call, so Advance
             // is asked until it no longer says Running before the next begins.
             for (auto step : {&report::VReportPlan::StartWord, &report::VReportPlan::LoadTemplate,
                               &report::VReportPlan::PrepareReport, &report::VReportPlan::FillReport,
                               &report::VReportPlan::SaveReport}) {
                 EXPECT_TRUE((plan.*step)());
                 std::string error;
                 EXPECT_TRUE(WaitUntil([&] { return plan.Advance(&error) != report::StepState::Running; }));
             }
             for (const char* picture : {"image_0001.png", "palette_0001.png"}) {
                 std::error_code ignored;
                 // An error is ignored on purpose, as the parameter's name says: the copies are
                 // for looking at, and a picture that is not there does not fail the test.
                 std::filesystem::copy_file(plan.PictureFolder() + "/" + picture,
                                            Out() + "/report-" + tag + "-" + picture,
                                            std::filesystem::copy_options::overwrite_existing, ignored);
             }
             std::string text;
             for (const std::string& p : files[ReportPath]) text += p + "\n";
             // Shows that the fields were really filled in, since a report left empty would name
             // no unit either.
             EXPECT_NE(text.find("min="), std::string::npos) << text;
             // The measuring parameters are temperatures whatever the frames hold.
             const std::size_t ta = text.find("Ta="), rh = text.find(" RH=");
             return ta == std::string::npos || rh == std::string::npos ? text : text.erase(ta, rh - ta);
         }},
        {"text export file (points and statistics)",
         [&](VQuirnRecord&, const std::string&) {
             std::string all;
             for (byte contents : {0, 1}) {
                 TextExportOptions options;
                 options.Contents = contents;
                 // Both passes write to the same name, so the file is read before the next pass
                 // replaces it.
                 const std::string file = dir.File("export.txt");
                 EXPECT_TRUE(ExportText(*window, file, options));
                 all += ReadAll(file);
             }
             return all;
         }},
        {"text export filter (unit, limit typed 2000)",
         [&](VQuirnRecord&, const std::string&) {
             // The form outlives the change of record and unit, so its controls are brought up to
             // date before anything is typed.
             ExportTextForm->RefreshControls();
             ExportTextForm->FilterLoLimitEdit->setText("2000");
             ExportTextForm->FilterAnyEditExit(ExportTextForm->FilterLoLimitEdit);
             // A code limit is kept as typed, not clamped as a temperature.
             EXPECT_FLOAT_EQ(ExportTextForm->Options.LoLimit, 2000.0f);
             // The captions and the filter's hint say codes, whole also in
             // the long test language on a screen of 1024 x 768.
             services.Screen = TPoint(1024, 768);
             const std::pair<QCheckBox*, int> captions[] = {{ExportTextForm->LoLimitValidCB, 4305026},
                                                            {ExportTextForm->HiLimitValidCB, 4305036}};
             auto sayCodes = [&] {
                 for (const auto& [check, id] : captions) EXPECT_EQ(check->text().toStdString(), LanguageText(id));
                 EXPECT_EQ(ExportTextForm->FilterGB->toolTip().toStdString(), LanguageText(4305017));
             };
             sayCodes();
             // English comes last, so the outputs after this one run with the usual texts again.
             // Each pass loads the language before the form applies it.
             for (void (*load)() : {&LoadLongLanguage, &LoadEnglishLanguage}) {
                 load();
                 ExportTextForm->ApplyLanguage();
                 ExportTextForm->Show();
                 QApplication::processEvents();
                 sayCodes();
                 // A box narrower than its size hint would cut its caption.
                 for (const auto& [check, id] : captions)
                     EXPECT_GE(check->width(), check->sizeHint().width()) << check->text().toStdString();
                 for (const std::string& line : CaptionCheck::CutCaptions(*ExportTextForm)) ADD_FAILURE() << line;
                 EXPECT_LE(ExportTextForm->width(), 1024);
                 EXPECT_LE(ExportTextForm->height(), 768);
                 ExportTextForm->Hide();
             }
             // The number goes in front because a K counts only after a digit: a label with K
             // would give "2000 K" and be found.
             return "2000 " + ExportTextForm->FilterLoUnitLabel->text().toStdString();
         }},
        {"picture export: areas table head",
         [&](VQuirnRecord&, const std::string&) {
             std::string head;
             // The bar keeps neighbouring heads from running together and forming a match that is
             // in neither of them.
             for (const std::string& h : AreaTableHeaders(window->ValueUnit())) head += h + "|";
             return head;
         }},
        {"legend (page, report, picture export)",
         [&](VQuirnRecord& record, const std::string& tag) {
             return LegendCaption(record, Out() + "/legend-" + tag + ".png");
         }},
        {"Measure window and Selected Areas (cursor, min, max, average)",
         [&](VQuirnRecord&, const std::string&) {
             // The cursor is set by hand, as no mouse moves over the image here. Both forms are
             // refreshed afterwards because they take their values from the window.
             window->Cursor.Valid = true;
             window->Cursor.Pos = TPoint(10, 10);
             window->Cursor.Value = 2000.0f;
             MeasureForm->RefreshRecord();
             SelectAreaForm->RefreshRecord();
             auto shown = [](const QLabel* value, const QLabel* unit) {
                 // The unit label stands alone in its window, so it is put in brackets, where a
                 // single K is recognised.
                 return value->text().toStdString() + " [" + unit->text().toStdString() + "]";
             };
             return shown(MeasureForm->TempPanel, MeasureForm->TempUnitLabel) + " " +
                    shown(SelectAreaForm->TMinPanel, SelectAreaForm->TMinUnitLabel) + " " +
                    shown(SelectAreaForm->TMaxPanel, SelectAreaForm->TMaxUnitLabel) + " " +
                    shown(SelectAreaForm->TAvgPanel, SelectAreaForm->TAvgUnitLabel);
         }},
        {"project window: area value and isotherm labels on the image",
         [&](VQuirnRecord& record, const std::string& tag) {
             // The labels drawn under the preferred unit against those under
             // Celsius, where a code and its temperature text are the same
             // digits: a label scaled to K or degF tells them apart.
             const VAreasList areasBefore = record.Areas;
             const VViewParams viewBefore = record.ViewParams;
             for (int i = 0; i < record.Areas.InUse(); ++i) record.Areas.Areas[i].Value = 2000.0f;
             record.ViewParams.IsoEnabled = true;
             record.ViewParams.IsoValue = 2500.0f;
             record.ViewParams.IsoPoint = TPoint(20, 20);
             auto overlays = [&] {
                 // Black all over, so whatever is not black afterwards was drawn by the labels.
                 TBitmap b(640, 480);
                 ClearBitmap(&b, clBlack);
                 // Naming the class calls that version of the method directly, even if the
                 // window's own class overrides it.
                 window->TThermogramView::RefreshOverlays(&record, b.Canvas());
                 return b;
             };
             const byte preferred = Preferences.GeneralPrefs.TempUnit;
             const TBitmap shown = overlays();
             Preferences.GeneralPrefs.TempUnit = tuCelsius;
             const TBitmap digits = overlays();
             // Put back at once, because the outer loop sets the unit once for all outputs of both
             // fixtures. In the Celsius round both pictures are drawn under the same unit.
             Preferences.GeneralPrefs.TempUnit = preferred;
             record.Areas = areasBefore;
             record.ViewParams = viewBefore;
             shown.SaveToFile(Out() + "/overlays-" + tag + ".png");
             // At least one pixel must have been drawn, or two empty pictures would count as equal
             // labels.
             EXPECT_GT(640 * 480 - CountColour(digits, clBlack, TRect(0, 0, 640, 480)), 0);
             return shown.Image() == digits.Image()
                        ? std::string()
                        : "labels scaled to [" + std::string(TemperatureUnitNames[preferred]) + "]";
         }},
    };

    std::ostringstream table;
    table << "Output\tFixture\tPreferred unit\tUnit shown\n";
    const std::pair<const char*, VQuirnRecord*> fixtures[] = {{"RAW still", areas}, {"RAW sequence", sequence}};
    // The unit is set before the record is selected, so what the selection refreshes already uses
    // it. Three units, two fixtures and eleven outputs make 66 rows.
    for (byte unit : {tuCelsius, tuKelvin, tuFahrenheit}) {
        Preferences.GeneralPrefs.TempUnit = unit;
        for (const auto& [fixture, record] : fixtures) {
            Select(record);
            // Uses the unit as an index into "CKF", so the constants must be 0, 1 and 2 in that
            // order. Kelvin on the still gives "still-K".
            const std::string tag = std::string(record == areas ? "still-" : "sequence-") + "CKF"[unit];
            for (const Output& output : outputs) {
                SCOPED_TRACE(std::string(output.name) + " of the " + fixture + " in " + TemperatureUnitNames[unit]);
                const std::string units = UnitsNamed(output.text(*record, tag));
                // Written before the check, which does not stop the test, so the table also has
                // the rows that fail.
                table << output.name << "\t" << fixture << "\t" << TemperatureUnitNames[unit] << "\t" << units << "\n";
                EXPECT_EQ(units, "none");
            }
        }
    }
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // when its name is printed.
    std::ofstream(Out() + "/outputs-by-raw-fixture.txt") << table.str();
    std::printf("outputs of RAW thermograms and their units: %s\n", (Out() + "/outputs-by-raw-fixture.txt").c_str());
}

}  // namespace
