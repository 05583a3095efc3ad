// The histogram, line-profile and trend windows over data handed over by the
// project window: their entries and buttons, their exports, the trend's
// time scale and the operations that run without a person, and the project
// window's graph commands that open them.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <cfloat>

#include "analysis/HistogramForm.h"
#include "analysis/ShowLineForm.h"
#include "analysis/TrendGraphForm.h"
#include "core/text/NumberFormat.h"
#include "output/PicturePropertiesForm.h"
#include "output/PrintPropertiesForm.h"
#include "platform/base/Bmp.h"
#include "platform/base/Files.h"
#include "platform/base/StringList.h"
#include "platform/forms/Printer.h"
#include "tests/analysis/ToolWindowSupport.h"
#include "tools/FixtureProjects.h"
#include "view/ProjectMenus.h"

namespace {

using FixtureProjects::Fixture;

// Splits an export at its CRLFs. Blank lines stay in the result as empty strings, so fixed indexes
// such as lines[3] or lines[5] match the line's place in the file. Text after the last CRLF is
// dropped, so "a\r\n\r\nb" gives "a" and "" but not "b"; a row counts only when its line end was
// written too.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

// Builds the three graph forms on top of the tool window fixture. The tests reach them through
// their global pointers and hand data over either with the project window's Show commands or by
// writing to the form's Data.
class GraphWindowsTest : public ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        Application->CreateForm(HistogramForm);
        Application->CreateForm(ShowLineForm);
        Application->CreateForm(TrendGraphForm);
        // A global preference that decides whether the print buttons show. Clearing it here gives
        // each test the hidden state, and a test that wants the button sets it to 1 itself.
        Preferences.PrintPrefs.GraphChanged = 0;
    }

    // Setting the text from code does not move the focus, so the exit handler is called directly.
    // It is passed in because the trend window uses a different handler from the other two.
    static void Type(QLineEdit* edit, const char* text, const std::function<void(QLineEdit*)>& exit)
    {
        edit->setText(QString::fromUtf8(text));
        exit(edit);
    }

    // A fixture project in its own window, its thermogram selected.
    VQuirnRecord* OpenFixture(Fixture fixture)
    {
        const std::string folder = dir.File("fixtures");
        // The fixtures are written once per test folder, so a test that opens two of them reuses
        // the first set. The check inside is an EXPECT because a function that returns a value
        // cannot use ASSERT.
        if (!FileExists(FixtureProjects::PathOf(folder, fixture))) {
            EXPECT_TRUE(FixtureProjects::WriteAll(folder));
        }
        // The fixture's window replaces the one from the set-up, so later calls through window act
        // on the project opened last.
        window = Open(FixtureProjects::PathOf(folder, fixture));
        QApplication::processEvents();
        return Select(FixtureProjects::RecordName(fixture));
    }
};

}  // namespace

TEST_F(GraphWindowsTest, HistogramEntriesAreClampedAndShownAgainFromTheRecord)
{
    Select("IR000001");
    ASSERT_TRUE(window->ShowHistogram(true));
    THistogramForm* form = HistogramForm;
    VHistogramSettings& s = form->Record()->Settings;
    // Round limits make the clamped values below independent of the sample image. They are set
    // before Show, which is when the entries are filled from the record.
    s.ColorRangeLow = s.RangeLow = 0;
    s.ColorRangeHigh = s.RangeHigh = 100;
    form->Show();
    auto exit = [form](QLineEdit* e) { form->AnyEditExit(e); };
    EXPECT_EQ(form->StartEdit->text(), "0.0");
    // isVisible is false for any child of a hidden window, so this means something only because
    // the form has been shown.
    EXPECT_FALSE(form->PrintBtn->isVisible()) << "the graph-changed flag is clear";

    // The order matters, as each entry is held against the other limit. With the upper limit at
    // 40, a typed 55 is cut to 38; with the lower limit then at 38, a typed -10 is raised to 40.
    Type(form->StopEdit, "40", exit);
    Type(form->StartEdit, "55", exit);
    EXPECT_FLOAT_EQ(s.RangeLow, 38.0f) << "upper - 2";
    Type(form->StopEdit, "-10", exit);
    EXPECT_FLOAT_EQ(s.RangeHigh, 40.0f) << "lower + 2";
    Type(form->StartEdit, "-300", exit);
    EXPECT_FLOAT_EQ(s.RangeLow, 0.0f);
    Type(form->StartEdit, "warm", exit);
    EXPECT_FLOAT_EQ(s.RangeLow, 0.0f);
    EXPECT_EQ(form->StartEdit->text(), "warm") << "refused where it was typed";

    // The number of ranges is kept within 2 to 64: 0 and 1 become 2, 100 becomes 64, and 17 passes
    // unchanged.
    const std::pair<const char*, int> rangeCases[] = {{"0", 2}, {"1", 2}, {"100", 64}, {"17", 17}};
    for (const auto& [typed, ranges] : rangeCases) {
        Type(form->RangesEdit, typed, exit);
        EXPECT_EQ(s.Ranges, ranges) << typed;
    }
    // At either end of 2 to 64 the button that would step past it is disabled, while the other one
    // still works.
    Type(form->RangesEdit, "2", exit);
    EXPECT_FALSE(form->RangesDownBtn->isEnabled());
    form->RangesUpBtn->click();
    EXPECT_EQ(s.Ranges, 3);
    Type(form->RangesEdit, "64", exit);
    EXPECT_FALSE(form->RangesUpBtn->isEnabled());
    EXPECT_TRUE(form->RangesDownBtn->isEnabled());

    // In degrees Fahrenheit: 212 is stored as 100 degrees C and shown again.
    s.TempUnit = 2;
    // (212 - 32) * 5 / 9 = 100, so the record keeps Celsius and only the entry's text is in the
    // chosen unit.
    Type(form->StopEdit, "212", exit);
    EXPECT_FLOAT_EQ(s.RangeHigh, 100.0f);
    EXPECT_EQ(form->StopEdit->text(), "212.0");

    form->FullBtnClick();
    form->GridBtn->click();
    EXPECT_EQ(s.Grid, 0);
    Preferences.PrintPrefs.GraphChanged = 1;
    form->RefreshButtons();
    EXPECT_TRUE(form->PrintBtn->isVisible());
    form->Hide();
}

TEST_F(GraphWindowsTest, HistogramExportWritesTheFileOrSaysWhyNot)
{
    Select("IR000001");
    ASSERT_TRUE(window->ShowHistogram(true));
    THistogramForm* form = HistogramForm;
    form->Data.Title = "whole image";
    const std::string file = dir.File("histogram.txt");
    // The answer must be queued before the click, because the file dialog is asked for during it.
    services.FileAnswers.push_back(FileDialogResult{{file}, 1});
    form->ExportBtn->click();
    std::string text;
    ASSERT_TRUE(ReadFileToString(file, text));
    const std::vector<std::string> lines = Lines(text);
    // Five lines come before the rows: the title, a blank line, the column names, the units and
    // another blank line. One row per range follows.
    ASSERT_EQ(int(lines.size()), 5 + form->Record()->Settings.Ranges);
    EXPECT_EQ(lines[0], "whole image");
    // Every value of the calibration range is counted once.
    int counted = 0;
    // The count is the last tab-separated field, so a row "20.00\t22.49\t2" adds 2.
    for (std::size_t i = 5; i < lines.size(); ++i) counted += std::stoi(lines[i].substr(lines[i].rfind('\t') + 1));
    EXPECT_EQ(counted, form->Record()->Count);

    services.FileAnswers.push_back(FileDialogResult{{dir.File("missing/histogram.txt")}, 1});
    form->ExportBtn->click();
    ASSERT_FALSE(services.Boxes.empty());
    EXPECT_EQ(services.Boxes.back().text, LanguageText(2911019));

    // Without values the button asks nothing.
    form->Data.Record = std::make_unique<VHistogramRecord>();
    // Earlier clicks have asked for files already, so the number is compared with its value just
    // before this click.
    const std::size_t asked = services.FileDialogsAsked.size();
    form->ExportBtn->click();
    EXPECT_EQ(services.FileDialogsAsked.size(), asked);
}

TEST_F(GraphWindowsTest, LineEntriesAndZoom)
{
    TShowLineForm* form = ShowLineForm;
    auto profile = std::make_unique<VLineGraphRecord>(11);
    // Eleven samples from 40 to 60 in steps of 2. Sample 3 would be 46, but FLT_MAX marks it as
    // having no value, which leaves (550 - 46) / 10 = 50.4 as the mean.
    for (int i = 0; i < 11; ++i) profile->Points[std::size_t(i)] = {40.0f + 2.0f * float(i), TPoint(i, 0)};
    profile->Points[3].Temp = FLT_MAX;
    // The reference stays valid after the profile is moved into the form, since moving the
    // unique_ptr hands over the same object.
    VLineGraphSettings& s = profile->Settings;
    s.ColorRangeLow = 0;
    s.ColorRangeHigh = 100;
    s.FirstIndex = 0;
    s.LastIndex = 10;
    form->Data.Profile = std::move(profile);
    form->Show();
    auto exit = [form](QLineEdit* e) { form->AnyEditExit(e); };

    Type(form->FirstEdit, "4", exit);
    Type(form->LastEdit, "2", exit);
    EXPECT_EQ(s.LastIndex, 5) << "first + 1";
    Type(form->FirstEdit, "9", exit);
    EXPECT_EQ(s.FirstIndex, 4) << "last - 1";
    Type(form->FirstEdit, "-3", exit);
    EXPECT_EQ(s.FirstIndex, 0);
    Type(form->LastEdit, "99", exit);
    EXPECT_EQ(s.LastIndex, 10);

    // The mean of the samples with value is 50.4 (sample 3 has none).
    form->ZoomInBtn->click();
    // One step narrows the width from 100 to 80, centred on the mean: 10.4 to 90.4.
    EXPECT_NEAR(s.ChartLow, 50.4f - 40.0f, 1e-4);
    EXPECT_NEAR(s.ChartHigh, 50.4f + 40.0f, 1e-4);
    // Forty steps are more than enough to reach the limit: at 0.8 a step, the width would fall
    // below 2 at the eighteenth. The further clicks show that it stays at 2.
    for (int i = 0; i < 40; ++i) form->ZoomInBtn->click();
    EXPECT_NEAR(s.ChartHigh - s.ChartLow, 2.0f, 1e-4);
    for (int i = 0; i < 40; ++i) form->ZoomOutBtn->click();
    EXPECT_FLOAT_EQ(s.ChartLow, 0.0f);
    EXPECT_FLOAT_EQ(s.ChartHigh, 100.0f);

    form->ShowPointBtn->click();
    form->ShowGridBtn->click();
    EXPECT_EQ(s.DrawMarks, 0);
    EXPECT_EQ(s.Grid, 0);
    EXPECT_EQ(s.DrawCurve, 1);
    EXPECT_FALSE(form->PrintBtn->isVisible());
    form->Hide();
}

TEST_F(GraphWindowsTest, TrendOverTheSequenceWithoutAPerson)
{
    VQuirnRecord* record = OpenFixture(Fixture::Sequence);
    ASSERT_TRUE(record);
    ASSERT_TRUE(window->ShowTrend(true, nullptr));
    TTrendGraphForm* form = TrendGraphForm;
    // The form is not shown in this test, so its data is loaded by a direct call.
    form->LoadData();
    ASSERT_EQ(form->Settings.Last, FixtureProjects::SequenceFrames - 1);
    EXPECT_TRUE(form->TimeScaleCB->isEnabled());

    form->Settings.First = 3;
    form->Settings.Last = 5;
    const std::string file = dir.File("trend.txt");
    ASSERT_TRUE(form->ExportText(file));
    std::string text;
    ASSERT_TRUE(ReadFileToString(file, text));
    std::vector<std::string> lines = Lines(text);
    // Four heading lines and one row each for frames 3, 4 and 5; both ends of the range are
    // included.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[4].substr(0, 2), "3\t");
    EXPECT_EQ(lines[5].substr(0, 2), "4\t");
    EXPECT_EQ(lines[6].substr(0, 2), "5\t");
    EXPECT_NE(lines[4].find("\t3.000\t"), std::string::npos) << lines[4];
    EXPECT_EQ(lines[3], "\t\t\t[s]\t[°C]\t[°C]\t[°C]\t[°C]\t[°C]");

    form->Settings.First = 0;
    ASSERT_TRUE(form->ExportText(file));
    ASSERT_TRUE(ReadFileToString(file, text));
    lines = Lines(text);
    EXPECT_NE(lines[4].find("\t0.000\t"), std::string::npos) << lines[4];
    // Frame 0's average: the mean of 20 + 0.25 x + 0.125 y over 64 x 48.
    const float average = 20.0f + 0.25f * 31.5f + 0.125f * 23.5f;
    // The average is 20 + 7.875 + 2.9375 = 30.8125. The tabs on both sides make the match cover a
    // whole field.
    EXPECT_NE(lines[4].find("\t" + FloatToText(average, 2) + "\t"), std::string::npos) << lines[4];

    form->Settings.First = 2;
    TStringList averages;
    averages.Add("before");
    ASSERT_TRUE(form->GetAverages(&averages));
    // The averages are added after what the list already holds: "before", then frames 2 to 5.
    ASSERT_EQ(averages.Count(), 5);
    // Frame 2 comes first and is two degrees warmer than frame 0, so its average is 32.8125, shown
    // with one decimal.
    EXPECT_EQ(averages[1], FloatToText(average + 2.0f, 1));
    EXPECT_FALSE(form->GetAverages(nullptr));
    EXPECT_FALSE(form->ExportText(dir.File("missing/trend.txt")));
}

TEST_F(GraphWindowsTest, TrendTimeScaleAndItsEntries)
{
    ASSERT_TRUE(OpenFixture(Fixture::Sequence));
    ASSERT_TRUE(window->ShowTrend(true, nullptr));
    TTrendGraphForm* form = TrendGraphForm;
    form->Show();
    VTrendSettings& s = form->Settings;
    auto exit = [form](QLineEdit* e) { form->AnyTempEditExit(e); };
    // Switches the first and last entries from frame numbers to seconds.
    form->TimeScaleCB->click();
    ASSERT_EQ(s.TimeScale, 1);
    EXPECT_EQ(form->LastEdit->text(), "11.00");
    EXPECT_TRUE(form->LastUnitLabel->isVisible());
    // Start and End are kept in days, so one second is 1/86400.
    const double second = 1.0 / 86400.0;
    Type(form->FirstEdit, "100", exit);
    EXPECT_NEAR(s.Start, s.End - second, 1e-9) << "a start after the end stores end - 1 s";
    // With the start at 2 s, an end typed as 1 s is moved to one second after the start, at 3 s.
    Type(form->FirstEdit, "2", exit);
    Type(form->LastEdit, "1", exit);
    EXPECT_NEAR(s.End, s.Start + second, 1e-9);

    // Back to frame numbers: the same two entries now set First and Last instead of Start and End.
    form->TimeScaleCB->click();
    Type(form->FirstEdit, "-4", exit);
    EXPECT_EQ(s.First, 0);
    Type(form->LastEdit, "0", exit);
    EXPECT_EQ(s.Last, 1) << "first + 1";
    Type(form->LastEdit, "7.9", exit);
    EXPECT_EQ(s.Last, 7) << "truncated";
    // StartEdit is the lower temperature limit, not the start time, which is typed in FirstEdit. A
    // value above the upper limit is cut to 2 degrees below it.
    Type(form->StartEdit, "1000", exit);
    EXPECT_FLOAT_EQ(s.LowerLimit, s.UpperLimit - 2.0f);
    form->SeriesBoxes[0]->click();
    EXPECT_EQ(s.SeriesVisible[0], 0);
    form->FullBtn->click();
    EXPECT_EQ(s.Last, FixtureProjects::SequenceFrames - 1);
    EXPECT_EQ(s.LowerLimit, s.FullLowerLimit);
    form->Hide();

    // A copy with one stamp repeated cannot be placed by time.
    ASSERT_TRUE(OpenFixture(Fixture::RepeatedStamp));
    ASSERT_TRUE(window->ShowTrend(true, nullptr));
    // Set by hand after the hand-over, so that the 0 checked below must come from showing the
    // form.
    s.TimeScale = 1;
    form->Show();
    EXPECT_FALSE(form->TimeScaleCB->isEnabled());
    EXPECT_EQ(s.TimeScale, 0);
    form->Hide();
}

TEST_F(GraphWindowsTest, ProjectCommandsHandOverThenOpenTheWindowOrSayWhy)
{
    int histograms = 0, lines = 0, trends = 0;
    // Counters stand in for the real windows. They also check that the graph-changed flag is
    // already set when a window is opened, not afterwards.
    WindowRegistry.Main.HistogramWindow = [&] {
        EXPECT_EQ(Preferences.PrintPrefs.GraphChanged, 1);
        ++histograms;
    };
    WindowRegistry.Main.LineWindow = [&] { ++lines; };
    WindowRegistry.Main.TrendWindow = [&](VTrendSettings* settings) {
        EXPECT_EQ(settings, nullptr);
        EXPECT_EQ(Preferences.PrintPrefs.GraphChanged, 1);
        ++trends;
    };
    EXPECT_TRUE(MenuCommandPresent(*FindMenuItem("VImageHistogramFullItem")));
    EXPECT_FALSE(MenuCommandPresent(*FindMenuItem("VImageTrendFullItem"))) << "no record choice";

    VQuirnRecord* still = Select("IR000001");
    still->Areas.Selected = -1;
    window->VImageHistogramAreaItemClick();
    EXPECT_EQ(BoxTexts().back(), LanguageText(9920139));
    window->VImageShowLineItemClick();
    EXPECT_EQ(BoxTexts().back(), LanguageText(9920419));
    window->VImageTrendSequenceFullItemClick();
    EXPECT_EQ(BoxTexts().back(), LanguageText(9920189)) << "one frame";
    // The refused commands have left the flag as the set-up cleared it.
    EXPECT_EQ(Preferences.PrintPrefs.GraphChanged, 0);
    window->VImageHistogramFullItemClick();
    EXPECT_EQ(histograms, 1);
    still->Areas.Selected = 2;
    window->VImageShowLineItemClick();
    EXPECT_EQ(lines, 1);

    // Over chosen records: one is too few, cancelling asks nothing more.
    std::vector<std::vector<VRecord*>> choices = {{still}, {still, Select("IR000002")}};
    std::size_t boxes = services.Boxes.size();
    // Gives out the prepared choices in order. Once they are used up it returns no value, which
    // stands for a cancelled dialog.
    WindowRegistry.Main.SelectRecords = [&](TMDIChild&, RecordChoiceFlags) -> std::optional<std::vector<VRecord*>> {
        if (choices.empty()) return std::nullopt;
        std::vector<VRecord*> chosen = choices.front();
        choices.erase(choices.begin());
        return chosen;
    };
    window->VImageTrendFullItemClick();
    EXPECT_EQ(BoxTexts().back(), LanguageText(9920189));
    window->VImageTrendFullItemClick();
    EXPECT_EQ(trends, 1);
    boxes = services.Boxes.size();
    window->VImageTrendFullItemClick();
    EXPECT_EQ(services.Boxes.size(), boxes);
    EXPECT_EQ(trends, 1);
    // This command was refused for IR000001. Building the choices above has since selected
    // IR000002, and there it opens the window.
    window->VImageTrendSequenceFullItemClick();
    EXPECT_EQ(trends, 2);
}

TEST_F(GraphWindowsTest, HistogramPrintsItsOwnGraphAndSavesItAsABitmap)
{
    Application->CreateForm(PicturePropertiesForm);
    Application->CreateForm(PrintPropertiesForm);
    ScriptedPrinter printer(dir.File("histogram.pdf"));
    Select("IR000001");
    ASSERT_TRUE(window->ShowHistogram(true));
    THistogramForm* form = HistogramForm;
    // Kept to check after printing that the form still holds the same record and has not replaced
    // it.
    const VHistogramRecord* shown = form->Record();
    Preferences.PrintPrefs.GraphChanged = 1;
    // Starts at 1, so the 0 checked after the click shows that printing from this window turned it
    // off.
    Preferences.PrintPrefs.Recompute = 1;
    form->Show();
    // OK in whichever dialog is shown modally.
    QTimer answer;
    // A modal dialog holds up the click that opened it, so the answer has to come from a timer
    // that runs in the dialog's own event loop. Ticks with no dialog open do nothing.
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (PrintPropertiesForm->Modal()) PrintPropertiesForm->PrintBtn->click();
        if (PicturePropertiesForm->Modal()) PicturePropertiesForm->OkBtn->click();
    });
    // Must be running before the first click, which does not return until its dialog is closed.
    answer.start(5);

    form->PrintBtn->click();
    EXPECT_EQ(Preferences.PrintPrefs.PrintType, 2);
    EXPECT_EQ(Preferences.PrintPrefs.Recompute, 0) << "the page takes the window's graph as it stands";
    EXPECT_EQ(printer.Jobs.size(), 1u);
    EXPECT_EQ(form->Record(), shown);

    const std::string file = dir.File("histogram.bmp");
    services.FileAnswers.push_back(FileDialogResult{{file}, 1});
    form->SavePictureBtn->click();
    TBmpImage image;
    ASSERT_TRUE(LoadBmpFile(file, image));
    // The bitmap takes its size from the picture dialog's settings, not from the window on the
    // screen.
    EXPECT_EQ(image.Width, PicturePropertiesForm->Settings.Width);
    EXPECT_EQ(image.Height, PicturePropertiesForm->Settings.Height);
    form->Hide();
}
