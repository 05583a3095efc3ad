// The report plan over the fake document: the operations of every step for
// a two-record template, the report they make, and the values that must go
// in literally.
#include <gtest/gtest.h>

#include "core/device/CameraModels.h"
#include "core/records/ChartRecords.h"
#include "core/text/NameTables.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "core/thermal/Statistics.h"
#include "core/thermal/TempBuffer.h"
#include "output/report/ReportPlan.h"
#include "platform/base/Locale.h"
#include "tests/output/ReportSupport.h"
#include "tests/support/EventLoop.h"

namespace {

// Each step of the plan, run to its end on the fake.
void RunAll(report::VReportPlan& plan, FakeReportDocument& doc)
{
    // The order is fixed: each step works on what the one before left in the document, from the
    // started word processor to the filled report that SaveReport writes out.
    for (auto step : {&report::VReportPlan::StartWord, &report::VReportPlan::LoadTemplate,
                      &report::VReportPlan::PrepareReport, &report::VReportPlan::FillReport,
                      &report::VReportPlan::SaveReport}) {
        // True means only that the step was accepted; its outcome comes from Advance and State
        // below. An ASSERT in this helper leaves the helper alone, so the calling test goes on
        // after a failure.
        ASSERT_TRUE((plan.*step)());
        // The fill draws its records over several calls.
        std::string error;
        // A failed step ends this wait too, since it is no longer Running; the next check tells
        // Failed from Done and prints the reason.
        ASSERT_TRUE(WaitUntil([&] { return plan.Advance(&error) != report::StepState::Running; }));
        ASSERT_EQ(plan.Advance(&error), report::StepState::Done) << error;
        ASSERT_EQ(doc.State(&error), report::StepState::Done) << error;
    }
}

// The calls with a Replace shown by what it looks for only.
std::vector<std::string> Shapes(const std::vector<std::string>& calls)
{
    std::vector<std::string> shapes;
    for (const std::string& c : calls) {
        // rfind with position 0 is a starts-with test. The marker replacements stay whole because
        // their values, empty or a page break, are part of what is checked.
        const bool value = c.rfind("Replace(", 0) == 0 && c.rfind("Replace(#Begin", 0) != 0 && c.rfind("Replace(#End", 0) != 0;
        // Cutting at the first comma drops the value and the mode: "Replace(#Tmin_0001,[...],all)"
        // becomes "Replace(#Tmin_0001". Commas inside the value do not matter, as the placeholder
        // comes first.
        shapes.push_back(value ? c.substr(0, c.find(',')) : c);
    }
    return shapes;
}

}  // namespace

// Builds a plan over the base fixture's two records, the first with three graphs and the second
// with none, so filled and empty graph placeholders both occur in one report.
class ReportPlanTest : public ReportTest {
protected:
    void SetUp() override
    {
        // The base must run first: it creates the window, the two records and the icons that the
        // lines below hand to the plan.
        ReportTest::SetUp();
        // The fake reads the template from this map and saves into it, which lets the tests look
        // up the finished report under ReportPath.
        doc.Files = &files;
        doc.OnProgress = [this](int percent) { progress.push_back(percent); };
        plan = std::make_unique<report::VReportPlan>(doc, window, buffer);
        plan->TemplateFileName = TemplatePath;
        plan->ReportFileName = ReportPath;
        plan->Texts = {"DOC-7", "Pump", "Hall B", "J. Nowak"};
        plan->TempIcons = &markers;
        const int rect = AreaOfKind(*areas, AREA_RECTANGLE), line = AreaOfKind(*areas, AREA_LINE);
        extras.push_back(std::make_unique<VHistogramRecord>(areas, areas->Areas.GetArea(rect)));
        // A histogram with a null area, so the report also has a graph that is not tied to one of
        // the record's areas.
        extras.push_back(std::make_unique<VHistogramRecord>(areas, nullptr));
        extras.push_back(std::make_unique<VLineGraphRecord>(areas, areas->Areas.GetArea(line)));
        // The plan gets plain pointers to the graphs while extras keeps owning them, so extras
        // must not be emptied while the plan is in use.
        plan->Records = {{areas, {extras[0].get(), extras[1].get(), extras[2].get()}}, {sequence, {}}};
    }

    // The index is the graph's place in extras. Whatever is not a histogram is taken for a line
    // graph, so another kind of record added to extras needs its own case here.
    std::string Description(int extra) const
    {
        if (auto* h = dynamic_cast<VHistogramRecord*>(extras[std::size_t(extra)].get())) return h->Area.GetDescription();
        return dynamic_cast<VLineGraphRecord*>(extras[std::size_t(extra)].get())->Area.GetDescription();
    }

    FakeReportDocument doc;
    VTempBuffer buffer;
    // Declared after doc and buffer, which it is built on, so it is destroyed before them.
    std::unique_ptr<report::VReportPlan> plan;
    std::vector<std::unique_ptr<VRecord>> extras;
    std::vector<int> progress;
};

// The operations of every step in order and the progress they report.
TEST_F(ReportPlanTest, TheStepsQueueTheirOperationsInOrder)
{
    RunAll(*plan, doc);
    // The order in which one record's placeholders are filled; the loop below adds the record
    // number to each name.
    const std::vector<std::string> perRecord = {
        "Replace(#Path_", "Replace(#Name_", "Replace(#Date_", "Replace(#Time_", "Replace(#CamType_",
        "Replace(#Miejsce_", "Replace(#Nazwa_urządzenia_", "Replace(#Informacje_", "Replace(#Obciążenie_",
        "Replace(#Quirn_", "Replace(#Hist_", "Replace(#Line_", "Replace(#Palette_", "Replace(#Photo_",
        "Replace(#Emis_", "Replace(#Dist_", "Replace(#Tamb_", "Replace(#Tatm_", "Replace(#Rhum_",
        "Replace(#Tmin_", "Replace(#Tmax_", "Replace(#Tavg_", "Replace(#Areas_", "Replace(#Info_"};
    // The opened template is first saved as a copy in the picture folder, and the block is cut
    // from that copy. Each paste turns the _x suffix into the record's number. The first record's
    // #End becomes a page break and the last one's becomes nothing, which leaves breaks only
    // between records.
    std::vector<std::string> expected = {
        "Start", "RunStep",
        "OpenTemplate(" + TemplatePath + ")", "Phase(  Open template: )", "RunStep",
        "SaveAs(" + plan->PictureFolder() + "/report.docx)", "Phase(  Save new file: )", "CutBlock(#Begin,#End)", "Phase(  Cut template: )",
        "PasteBlock(_x,_0001)", "Replace(#Begin,[],all)", "Replace(#End,[<page>],all)", "Progress(30)",
        "PasteBlock(_x,_0002)", "Replace(#Begin,[],all)", "Replace(#End,[],all)", "Progress(50)",
        "Phase(  Paste template: )", "RunStep"};
    for (const char* num : {"0001", "0002"}) {
        for (const std::string& r : perRecord) expected.push_back(r + num);
        // The text is compared through std::string, since comparing two char pointers would
        // compare addresses. The first record reports 50, the value at which pasting ended.
        expected.push_back(num == std::string("0001") ? "Progress(50)" : "Progress(72)");
    }
    // The globals come after the records: "#CamType" is also the beginning of "#CamType_0001", so
    // the numbered placeholders have to be gone by then. The report's own path is written last,
    // once the pictures are inline.
    for (const char* global : {"Phase(  Fill records: )", "Replace(#DocId", "Replace(#ObjType", "Replace(#Location",
                               "Replace(#Operator", "Replace(#MDate", "Replace(#RDate", "Replace(#CamType",
                               "Replace(#CamSerial", "Phase(  Fill globals: )", "Progress(95)", "MakePicturesInline",
                               "Phase(  Convert to inline: )", "RunStep", "SaveAs(/reports/report.docx)", "RunStep"})
        expected.push_back(global);
    EXPECT_EQ(Shapes(doc.Calls), expected);
    // 50 stands twice, once from the end of pasting and once from the first filled record.
    EXPECT_EQ(progress, (std::vector<int>{30, 50, 50, 72, 95}));
    EXPECT_EQ(doc.InlineRuns, 1);

    // The parameter placeholders are replaced once; everything else everywhere.
    for (const std::string& c : doc.Calls) {
        if (c.rfind("Replace(", 0) != 0) continue;
        bool once = false;
        for (const char* name : {"#Miejsce_", "#Nazwa_urządzenia_", "#Informacje_", "#Obciążenie_"})
            once = once || c.rfind(std::string("Replace(") + name, 0) == 0;
        // The last "]," ends the value, so brackets inside a value do not mislead, and the next
        // ")" ends the call. Stepping back by the length of the mode gives its text: in
        // "Replace(#End,[],all)" the bracket is at 14 and the parenthesis at 19, and 19 - 3 = 16
        // starts "all)". "first" needs 5.
        EXPECT_EQ(c.substr(c.find(")", c.rfind("],")) - (once ? 5 : 3)), once ? "first)" : "all)") << c;
    }

}

// The saved report of two records: two blocks and one page break, every
// placeholder of both filled with its record's values and pictures.
TEST_F(ReportPlanTest, TheReportHoldsTwoFilledBlocks)
{
    RunAll(*plan, doc);
    // Checked before the map is indexed, because operator[] would quietly add an empty report for
    // a missing path.
    ASSERT_TRUE(files.count(ReportPath));
    EXPECT_EQ(files[TemplatePath], TwoRecordTemplate()) << "the template stays untouched";
    std::string text;
    // Each paragraph ends in a newline, so a search such as "\nSigned_x\n" matches a whole
    // paragraph and not a part of one.
    for (const std::string& p : files[ReportPath]) text += p + "\n";
    SCOPED_TRACE(text);

    EXPECT_EQ(Occurrences(text, "<page>"), 1);
    // #Miejsce_ is not in this list: it is replaced once for each record while the template has it
    // twice, so its second occurrence rightly remains.
    for (const char* gone : {"#Begin", "#End", "#Areas_", "#Hist_", "#Line_", "#Info_", "#Quirn_", "#Photo_"})
        EXPECT_EQ(Occurrences(text, gone), 0) << gone;
    EXPECT_EQ(Occurrences(text, "_x"), 1) << "only the text after the block keeps its _x";
    EXPECT_NE(text.find("\nSigned_x\n"), std::string::npos);

    const std::string unit = " " + std::string(TemperatureUnitNames[0]);
    EXPECT_NE(text.find("Report DOC-7: Pump at Hall B by J. Nowak"), std::string::npos);
    // The first record is from 2024 and the second from 2025, so the measuring date is the first
    // one's. The report date comes from the fixture's clock, which Now() reads.
    EXPECT_NE(text.find("Measured " + LocaleShortDate(areas->Info.DateTime) + ", reported " + LocaleShortDate(Now())),
              std::string::npos)
        << "the oldest record's date";
    // The global line names both camera models, but the serial number 203, which the two records
    // share, appears once and is written as 2.03.
    EXPECT_NE(text.find("with " + GetCameraModelName(5) + ", " + GetCameraModelName(50) + " (2.03)"), std::string::npos);
    EXPECT_NE(text.find("AREAS | " + window->GetItemPath(areas) + " | 2024-03-09 " +
                        DateTimeToText(areas->Info.DateTime, 3) + " | " + GetCameraModelName(5)),
              std::string::npos);
    EXPECT_NE(text.find(sequence->Info.Name.Text() + " | "), std::string::npos) << "#Name_0002 filled";
    EXPECT_NE(text.find("Place: Hala B2; again #Miejsce_0001; Pompa zasilająca P-3; Łożysko od strony napędu; 75 %"),
              std::string::npos);
    EXPECT_NE(text.find("Place: ; again #Miejsce_0002;"), std::string::npos) << "a missing parameter is empty";
    // Humidity is stored as a fraction and shown in percent: 0.65 gives 65 %RH. Emissivity 0.95 is
    // shown with three decimals.
    EXPECT_NE(text.find("e=0.950 d=1000 mm Ta=20.0" + unit + " Tatm=20.0" + unit + " RH=65 %RH"), std::string::npos);
    // The whole image's statistics, whatever area the project window selects.
    VStatistics whole;
    ASSERT_TRUE(window->CalcStatistics(areas, nullptr, whole));
    EXPECT_NE(text.find("min=" + TemperatureToText(whole.Min, 0, 2, true) + " max=" +
                        TemperatureToText(whole.Max, 0, 2, true) + " avg=" +
                        TemperatureToText(whole.Average, 0, 2, true)),
              std::string::npos);

    // The pictures: thermogram, graphs after their descriptions, legend, photo.
    EXPECT_NE(text.find("<pic:image_0001.png> <pic:palette_0001.png>"), std::string::npos);
    // The last number in a picture's name is the graph's place among all graphs of the record,
    // counted from 1 over both kinds. The line graph is therefore 3, although it is the only one
    // under Line.
    EXPECT_NE(text.find("Hist: " + Description(0) + "<br><pic:histogram_0001_1.png><br>" + Description(1) +
                        "<br><pic:histogram_0001_2.png><br> Line: " + Description(2) +
                        "<br><pic:line_0001_3.png><br>\n"),
              std::string::npos);
    EXPECT_NE(text.find("Photo: <pic:photo_0001.png>"), std::string::npos);
    EXPECT_NE(text.find("Photo: " + LanguageText(5421019)), std::string::npos) << "the sequence has no photo";
    // The two spaces are the template's own, one on each side of the emptied #Hist_ placeholder.
    EXPECT_NE(text.find("Hist:  Line: \n"), std::string::npos) << "no graphs under the second record";
    // Indexed by name because the order of insertion is not under test; a picture that was never
    // inserted reads as 0 by 0 and fails its check.
    std::map<std::string, std::pair<int, int>> sizes;
    for (const auto& p : doc.Pictures) sizes[p.Name] = {p.Width, p.Height};
    EXPECT_EQ(sizes["image_0001.png"], std::make_pair(64, 48));
    EXPECT_EQ(sizes["histogram_0001_1.png"], std::make_pair(500, 280));
    EXPECT_EQ(sizes["line_0001_3.png"], std::make_pair(500, 280));
    EXPECT_EQ(sizes["palette_0002.png"], std::make_pair(48, 288));
    EXPECT_EQ(sizes["photo_0001.png"], std::make_pair(areas->Foto.Width, areas->Foto.Height));

    // The areas table: a header and one row per area with statistics.
    const std::string header = LanguageText(5422019) + "\t" + LanguageText(5422029) + "\t" + LanguageText(5422039) +
                               "\t" + LanguageText(5422049) + "\t" + LanguageText(5422059);
    // Once for each record, so the sequence gets an areas table too.
    EXPECT_EQ(Occurrences(text, header), 2);
    const int rect = AreaOfKind(*areas, AREA_RECTANGLE);
    VStatistics s;
    ASSERT_TRUE(window->CalcStatistics(areas, areas->Areas.GetArea(rect), s));
    // The three values must differ, or a row with its columns swapped could still match the text
    // below.
    ASSERT_LT(s.Min, s.Average);
    ASSERT_LT(s.Average, s.Max);
    // Areas are numbered from 1 in the table, while rect is an index from 0.
    EXPECT_NE(text.find("<br>\t" + std::to_string(rect + 1) + "\t" + AreaKindNames[AREA_RECTANGLE] + "\t" +
                        TemperatureToText(s.Min, 0, 2, true) + "\t" + TemperatureToText(s.Max, 0, 2, true) + "\t" +
                        TemperatureToText(s.Average, 0, 2, true)),
              std::string::npos)
        << "the rectangle's row: its minimum, maximum and average in the header's order";
}

// The distance follows the length unit as the measurement panel shows it:
// the pixel unit, meaningless for a distance, gives millimetres.
TEST_F(ReportPlanTest, DistanceInTheLengthUnitAndMillimetresForPixels)
{
    // The preference is global and is put back at the end. That line is reached even after a
    // failed step, because the assertions in RunAll leave only RunAll.
    const byte kept = Preferences.GeneralPrefs.DistUnit;
    const std::pair<byte, const char*> cases[] = {{luPixel, "d=1000 mm "}, {luMetre, "d=1.000 m "}};
    for (const auto& [unit, shown] : cases) {
        SCOPED_TRACE(int(unit));
        Preferences.GeneralPrefs.DistUnit = unit;
        // A new document and plan for each unit, so the text searched below holds one report made
        // with that unit alone.
        FakeReportDocument fresh;
        fresh.Files = &files;
        report::VReportPlan one(fresh, window, buffer);
        one.TemplateFileName = TemplatePath;
        one.ReportFileName = ReportPath;
        one.TempIcons = &markers;
        one.Records = {{areas, {}}, {sequence, {}}};
        RunAll(one, fresh);
        const std::string text = fresh.Text();
        EXPECT_NE(text.find(shown), std::string::npos) << text;
        EXPECT_EQ(text.find(" px"), std::string::npos) << text;
    }
    Preferences.GeneralPrefs.DistUnit = kept;
}

// User text goes in as it stands: codes stay text, a placeholder inside a
// value is not filled by a later replacement, long values are whole.
TEST_F(ReportPlanTest, ValuesGoInLiterally)
{
    // Both placeholders belong to record 2, which is filled after record 1 has received this
    // value. A replacement that also searched inserted values would fill them here.
    const std::string trap = "^c#Tmin_0002^l#Name_0002";
    areas->Info.SetParamValue(areas->Info.IndexOfParam("Miejsce"), trap);
    // #ObjType is replaced right after #DocId, so it would be the first to change this value; the
    // 600 letters before it show that a long value is not cut.
    plan->Texts.DocId = std::string(600, 'D') + "#ObjType";
    RunAll(*plan, doc);
    const std::string text = doc.Text();
    EXPECT_NE(text.find("Place: " + trap + ";"), std::string::npos) << text;
    EXPECT_NE(text.find("Report " + std::string(600, 'D') + "#ObjType: Pump"), std::string::npos);
    // The one occurrence is inside record 1's value; the template's own placeholder for record 2
    // is gone.
    EXPECT_EQ(Occurrences(text, "#Tmin_0002"), 1) << "record 2's placeholder was filled, the value kept";
    EXPECT_EQ(Occurrences(text, "#Name_0002"), 1);
}

// Step 3 refuses what would make a broken report: block markers missing,
// repeated or reversed, and more records than four digits can number.
TEST_F(ReportPlanTest, PrepareFailsOnBadBlocksAndTooManyRecords)
{
    // In order: no end, no beginning, reversed, the beginning twice in one paragraph, and a second
    // end in small letters, which counts as a repeat because case is ignored.
    const std::vector<std::vector<std::string>> templates = {
        {"#Begin", "#Name_x"}, {"#Name_x", "#End"}, {"#End", "#Name_x", "#Begin"}, {"#Begin #Begin", "#End"},
        {"#Begin", "#End", "#end"}};
    for (const auto& t : templates) {
        SCOPED_TRACE(t.front() + " / " + t.back());
        FakeReportDocument d;
        d.Files = &files;
        files[TemplatePath] = t;
        report::VReportPlan p(d, window, buffer);
        p.TemplateFileName = TemplatePath;
        p.ReportFileName = ReportPath;
        p.Records = {{areas, {}}};
        ASSERT_TRUE(p.StartWord() && p.LoadTemplate());
        // Bad markers do not make the call itself return false; the failure shows in the
        // document's state.
        ASSERT_TRUE(p.PrepareReport());
        EXPECT_EQ(d.State(), report::StepState::Failed);
    }

    // One record more than the limit, which is refused before any operation is queued, so here the
    // call does return false.
    plan->Records.assign(report::MaxRecords + 1, report::ReportRecord{sequence, {}});
    const std::size_t before = doc.Calls.size();
    EXPECT_FALSE(plan->PrepareReport());
    EXPECT_EQ(doc.Calls.size(), before) << "nothing was started";
    // RecordNumber takes an index from 0, so the last index allowed gives the highest number that
    // four digits can hold.
    EXPECT_EQ(report::RecordNumber(report::MaxRecords - 1), "9999");
}
