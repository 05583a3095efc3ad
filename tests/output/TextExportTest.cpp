// The text export of temperatures: the table of every area kind against
// golden text, cut-offs, statistics lines, units and locales, the driver's
// list, progress and failures, and the options dialog with the File command.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "core/records/QuirnRecord.h"
#include "core/records/TempConversion.h"
#include "core/text/Units.h"
#include "core/text/Log.h"
#include "output/ExportTextForm.h"
#include "output/TextExport.h"
#include "platform/base/Files.h"
#include "platform/base/Files.h"
#include "platform/base/Stream.h"
#include "platform/forms/Application.h"
#include "tests/support/TextCompare.h"
#include "tests/view/ProjectWindowSupport.h"
#include "tools/FixtureProjects.h"

// Handed to posix_spawnp below, so that the child process starts with the environment of the test,
// its PATH included.
extern char** environ;

namespace {

using FixtureProjects::Fixture;

// The title line of the fixture thermograms in the file.
const std::string kTitle = "AREAS\t2026-03-04\t05:06:07.08\r\n\r\n";

// Count becomes the number of integers and not of points: a polygon of four corners, given as
// eight values, has Count 8. Nothing checks the list against the room in Values, so it must fit.
VArea Area(byte kind, std::initializer_list<int> values)
{
    VArea area(kind);
    area.Count = int(values.size());
    int i = 0;
    for (int v : values) area.Values[i++] = v;
    return area;
}

// The fixture of the export tests: one open project window, empty until a test calls
// AddThermogram, and Block to get the text of a single record without a file or the driver around
// it.
class TextExportTest : public ProjectWindowTest {
protected:
    void SetUp() override
    {
        ProjectWindowTest::SetUp();
        window = Open("Project1", true);
        QApplication::processEvents();
        // The lambda reads the member at each call and not once here, so it follows window if a
        // test changes it; it captures this and is of use only while the fixture lives.
        WindowRegistry.Main.ActiveProjectWindow = [this] { return window; };
    }
    // The forms go first, while the window and the services of the base fixture still exist. The
    // unit is a global preference that outlives a test: left at Kelvin or Fahrenheit it would
    // change the golden texts of the next one, which are written for unit 0.
    void TearDown() override
    {
        Application->DestroyForms();
        Preferences.GeneralPrefs.TempUnit = 0;
        ProjectWindowTest::TearDown();
        CloseLog();
    }

    // The Areas fixture (T = 20 + 0.5 x + 0.25 y on 64 x 48) without its
    // areas, added and selected; the record in the project.
    VQuirnRecord* AddThermogram(const char* name = "AREAS")
    {
        std::unique_ptr<VQuirnRecord> record = FixtureProjects::MakeRecord(Fixture::Areas);
        // The fixture's own areas would otherwise come along; the tests hand each area to the
        // export themselves.
        record->Areas.Clear();
        record->Info.Name.Set(name);
        // The last argument is 80 milliseconds, which the title line shows as the hundredths in
        // 05:06:07.08.
        record->Info.DateTime = EncodeDateTime(2026, 3, 4, 5, 6, 7, 80);
        // The plain pointer is taken before release gives up ownership. After AddItem the project
        // keeps the record, so callers may change it through this pointer but must not delete it.
        VQuirnRecord* added = record.get();
        std::unique_ptr<VRecord> item(record.release());
        EXPECT_TRUE(window->AddItem(item, true));
        QApplication::processEvents();
        return added;
    }

    // Returns the exact bytes, line ends included, that one record adds to an export. A null area
    // stands for the full image. The call must succeed even where there is no table to write; a
    // failure is recorded, but the text is still returned.
    std::string Block(VQuirnRecord* record, const VArea* area, const TextExportOptions& options = {})
    {
        TMemoryStream stream;
        EXPECT_TRUE(ExportTextRecord(*window, &stream, record, options, area));
        return std::string(stream.Bytes().begin(), stream.Bytes().end());
    }

    TMDIChild* window = nullptr;
};

// The expected cells follow from the formula of the fixture: at (5, 6) it gives 20 + 2.5 + 1.5 =
// 24.00. A change to that formula would change every number in this table.
TEST_F(TextExportTest, GoldenTableOfEveryAreaKind)
{
    VQuirnRecord* record = AddThermogram();
    // Points and lines give one "x, y, temperature" row per pixel; the other kinds give a grid
    // with a heading of columns. In a grid a pixel outside the shape keeps its tab but has no
    // number, so the columns stay aligned. On the line from (10, 10) to (13, 12) the exact height
    // at x = 11 is 10.67, and the pixel taken is in row 10.
    const struct {
        const char* what;
        VArea area;
        std::string table;
    } cases[] = {
        {"point", Area(AREA_POINT, {5, 6}), "5\t6\t24.00\r\n"},
        {"line", Area(AREA_LINE, {10, 10, 13, 12}),
         "10\t10\t27.50\r\n11\t10\t28.00\r\n12\t11\t28.75\r\n13\t12\t29.50\r\n"},
        {"line whose ends coincide: its one point", Area(AREA_LINE, {7, 7, 7, 7}), "7\t7\t25.25\r\n"},
        {"rectangle, both corners included", Area(AREA_RECTANGLE, {10, 10, 12, 11}),
         "\t10\t11\t12\r\n"
         "10\t27.50\t28.00\t28.50\r\n"
         "11\t27.75\t28.25\t28.75\r\n"},
        {"square of side 4: columns and rows 8..11", Area(AREA_SQUARE, {10, 10, 4}),
         "\t8\t9\t10\t11\r\n"
         "8\t26.00\t26.50\t27.00\t27.50\r\n"
         "9\t26.25\t26.75\t27.25\t27.75\r\n"
         "10\t26.50\t27.00\t27.50\t28.00\r\n"
         "11\t26.75\t27.25\t27.75\t28.25\r\n"},
        {"ellipse 4 x 2: filled only inside", Area(AREA_ELLIPSE, {10, 10, 4, 2}),
         "\t8\t9\t10\t11\t12\r\n"
         "9\t\t\t27.25\t\t\r\n"
         "10\t26.50\t27.00\t27.50\t28.00\t28.50\r\n"
         "11\t\t\t27.75\t\t\r\n"},
        {"circle of diameter 2", Area(AREA_CIRCLE, {10, 10, 2}),
         "\t9\t10\t11\r\n"
         "9\t\t27.25\t\r\n"
         "10\t27.00\t27.50\t28.00\r\n"
         "11\t\t27.75\t\r\n"},
        // Cells where the polygon mask holds the pixel (its upper edge row
        // is outside it), then an empty last column and row.
        {"polygon: an empty last column and row", Area(AREA_POLYGON, {10, 10, 12, 10, 12, 11, 10, 11}),
         "\t10\t11\t12\t13\t\r\n"
         "10\t\t\t\t\r\n"
         "11\t27.75\t28.25\t28.75\t\r\n"
         "12\t\t\t\t\r\n"},
        {"polygon at the largest image's edge: column 2560 empty", Area(AREA_POLYGON, {2557, 10, 2559, 10, 2559, 11}),
         "\t2557\t2558\t2559\t2560\t\r\n"
         "10\t\t\t\t\r\n"
         "11\t\t\t\t\r\n"
         "12\t\t\t\t\r\n"},
    };
    // FirstTextDifference gives an empty string for equal texts. The line end added after the
    // table is the empty line that closes each block.
    for (const auto& c : cases)
        EXPECT_EQ(FirstTextDifference(kTitle + c.table + "\r\n", Block(record, &c.area)), "") << c.what;

    // Given from its other corner, a rectangle writes the cells it covers
    // given the usual way.
    const VArea reversed = Area(AREA_RECTANGLE, {12, 11, 10, 10});
    EXPECT_EQ(FirstTextDifference(kTitle +
                                      "\t10\t11\t12\r\n"
                                      "10\t27.50\t28.00\t28.50\r\n"
                                      "11\t27.75\t28.25\t28.75\r\n\r\n",
                                  Block(record, &reversed)),
              "");
}

TEST_F(TextExportTest, FullImageIsTheCurrentFrameWindow)
{
    VQuirnRecord* record = AddThermogram();
    const std::string text = Block(record, nullptr);
    // The heading is built here as the export should write it: an empty corner cell, then the
    // columns 0 to 63, each after a tab.
    std::string heading = "\t0";
    for (int x = 1; x < 64; ++x) heading += "\t" + std::to_string(x);
    // The + 2 counts the line end after the heading. This check must stop the test when it fails,
    // because the positions compared below are only right, and only inside the text, once the
    // heading matches.
    ASSERT_EQ(text.compare(0, kTitle.size() + heading.size() + 2, kTitle + heading + "\r\n"), 0);
    EXPECT_EQ(text.compare(kTitle.size() + heading.size() + 2, 13, "0\t20.00\t20.50"), 0);
    // 48 rows, the last ending in T(63, 47), then the closing empty line.
    const std::string end = "\t62.75\t63.25\r\n\r\n";
    // The last two cells are T(62, 47) = 20 + 31 + 11.75 = 62.75 and T(63, 47) = 63.25.
    EXPECT_EQ(text.compare(text.size() - end.size(), end.size(), end), 0);
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    // The title and its empty line, the heading of columns, 48 rows and the closing line: 52 line
    // ends.
    EXPECT_EQ(lines, 2u + 1u + 48u + 1u);

    // A thermogram without frames has no window: no table.
    record->Frames.Clear();
    // The title is left out as well; only the closing line end remains, and the export still
    // reports success.
    EXPECT_EQ(Block(record, nullptr), "\r\n");
}

// A pixel equal to a limit is kept by both cut-offs; one below the low limit or above the high one
// leaves an empty cell, while its tab stays.
TEST_F(TextExportTest, CutOffsKeepTheLimitItself)
{
    VQuirnRecord* record = AddThermogram();
    // Pixel (1, 0) one code below 20 degrees: 19.9921875; (2, 0) is 21.00.
    record->Frames.GetFrame(0)->Samples[1] = 128 * 148 - 1;
    // One row of three pixels: exactly on the limit, just below it and above it.
    const VArea row = Area(AREA_RECTANGLE, {0, 0, 2, 0});
    const struct {
        bool lo, hi;
        const char* cells;
    } cases[] = {
        {false, false, "0\t20.00\t19.99\t21.00"},
        {true, false, "0\t20.00\t\t21.00"},
        {false, true, "0\t20.00\t19.99\t"},
        {true, true, "0\t20.00\t\t"},
    };
    for (const auto& c : cases) {
        TextExportOptions options;
        // Both limits are 20, so each flag alone decides which neighbour goes. The pixel of
        // 19.9921875 goes under the low limit though it is less than a hundredth away, and with
        // both flags set only the 20.00 is left.
        options.LoLimit = options.HiLimit = 20.0f;
        options.LoLimitValid = c.lo;
        options.HiLimitValid = c.hi;
        EXPECT_EQ(FirstTextDifference(kTitle + "\t0\t1\t2\r\n" + c.cells + "\r\n\r\n", Block(record, &row, options)), "")
            << c.lo << c.hi;
    }
}

TEST_F(TextExportTest, StatisticsLinesWithAndWithoutValidPoints)
{
    VQuirnRecord* record = AddThermogram();
    TextExportOptions options;
    // Contents 1 asks for one line of statistics per record in place of the table of points.
    options.Contents = 1;
    // Cut-offs do not apply to the statistics.
    options.LoLimitValid = options.HiLimitValid = true;
    // With these limits a table of points would lose every cell, since the whole image is far
    // below 1000 degrees.
    options.LoLimit = options.HiLimit = 1000.0f;
    // The statistics take columns and rows 10 and 11 only, without the far edge that the table
    // includes: the maximum is 28.25 at (11, 11) and not 29.00 at (12, 12). The average of 27.50,
    // 28.00, 27.75 and 28.25 is 27.875, written as 27.88.
    const VArea rectangle = Area(AREA_RECTANGLE, {10, 10, 12, 12});
    EXPECT_EQ(Block(record, &rectangle, options),
              "AREAS\t2026-03-04\t05:06:07.08\t10\t10\t27.50\t11\t11\t28.25\t27.88\r\n");
    // The point lies outside the 64 x 48 image, so no pixel counts: the line keeps name, date and
    // time with the tab after them, and no figures follow.
    const VArea outside = Area(AREA_POINT, {100, 100});
    EXPECT_EQ(Block(record, &outside, options), "AREAS\t2026-03-04\t05:06:07.08\t\r\n");
}

// The heading for statistics starts with an empty line and ends with the names of the columns; the
// one for points has neither. A null area is described as the full image, and a null stream is
// refused.
TEST_F(TextExportTest, HeadingsOfBothContents)
{
    TextExportOptions options;
    TMemoryStream points, statistics;
    ASSERT_TRUE(ExportTextHeader(&points, nullptr, options));
    EXPECT_EQ(std::string(points.Bytes().begin(), points.Bytes().end()), "Range: Full image\r\n\r\n");
    options.Contents = 1;
    const VArea area = Area(AREA_POINT, {5, 6});
    ASSERT_TRUE(ExportTextHeader(&statistics, &area, options));
    EXPECT_EQ(std::string(statistics.Bytes().begin(), statistics.Bytes().end()),
              "\r\nRange: " + area.GetDescription() +
                  "\r\n\r\nName\tDate\tTime\tMin X\tMin Y\tMinimum\tMax X\tMax Y\tMaximum\tAverage\r\n");
    EXPECT_FALSE(ExportTextHeader(nullptr, nullptr, options));
}

TEST_F(TextExportTest, UnitsAndRawViews)
{
    VQuirnRecord* record = AddThermogram();
    // T(10, 10) is 27.50 degrees Celsius: 27.5 + 273.15 = 300.65 in Kelvin, and 27.5 * 1.8 + 32 =
    // 81.50 in Fahrenheit.
    const VArea point = Area(AREA_POINT, {10, 10});
    Preferences.GeneralPrefs.TempUnit = tuKelvin;
    EXPECT_EQ(Block(record, &point), kTitle + "10\t10\t300.65\r\n\r\n");
    Preferences.GeneralPrefs.TempUnit = tuFahrenheit;
    EXPECT_EQ(Block(record, &point), kTitle + "10\t10\t81.50\r\n\r\n");
    // A raw view writes its codes as they are, whatever the unit.
    window->DisplayType = dmRaw;
    // A code is (T + 128) * 128, here 155.5 * 128 = 19904. The unit is still Fahrenheit at this
    // point, which shows that the raw view ignores it.
    EXPECT_EQ(Block(record, &point), kTitle + "10\t10\t19904.00\r\n\r\n");
}

TEST_F(TextExportTest, CommaLocaleWritesCommas)
{
    // A Polish locale made for the test, as the user's locale would be.
    TempDir folder;
    const std::string name = "pl_PL.utf8";
    // Given a path and not a bare name, localedef writes the compiled locale into that folder,
    // where LOCPATH then lets setlocale find it under the same name.
    const std::string target = folder.File(name);
    // The array only borrows the characters of target, which must therefore live until the child
    // has been started. The null entry ends the list.
    const char* argv[] = {"localedef", "-i", "pl_PL", "-f", "UTF-8", target.c_str(), nullptr};
    pid_t pid;
    int status = -1;
    if (::posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char**>(argv), environ) == 0)
        ::waitpid(pid, &status, 0);
    ::setenv("LOCPATH", folder.Path().c_str(), 1);
    // LOCPATH has to be set before this call. The exit status of localedef is not looked at:
    // whether the locale loads decides, and that also covers a machine without the tool.
    const bool polish = std::setlocale(LC_NUMERIC, name.c_str()) != nullptr;
    std::string text;
    if (polish) {
        VQuirnRecord* record = AddThermogram();
        const VArea rectangle = Area(AREA_RECTANGLE, {10, 10, 11, 10});
        text = Block(record, &rectangle);
    }
    // The locale holds for the whole process, so it goes back to "C" before anything can leave the
    // test: GTEST_SKIP returns at once, and a comma left behind would spoil the numbers of later
    // tests. The text was taken earlier, while the locale was active.
    std::setlocale(LC_NUMERIC, "C");
    ::unsetenv("LOCPATH");
    if (!polish) GTEST_SKIP() << "no Polish locale could be made";
    EXPECT_EQ(FirstTextDifference(kTitle + "\t10\t11\r\n10\t27,50\t28,00\r\n\r\n", text), "");
}

TEST_F(TextExportTest, NothingToExportMakesNoFileAndNoMessage)
{
    const std::string file = dir.File("none.txt");
    // Source 0 exports the selected thermogram, 1 the records chosen from a list and 2 all of the
    // project; Range 1 limits the export to the active area.
    TextExportOptions selected, list, all, area;
    list.Source = 1;
    all.Source = 2;
    area.Range = 1;
    // No thermogram selected, none in the project, the list cancelled.
    EXPECT_FALSE(ExportText(*window, file, selected));
    EXPECT_FALSE(ExportText(*window, file, all));
    AddThermogram();
    EXPECT_FALSE(ExportText(*window, file, list));
    WindowRegistry.Main.SelectRecords = [](TMDIChild&, RecordChoiceFlags) {
        // An optional without a value means that the choice was cancelled, which is not the same
        // as an empty list of records.
        return std::optional<std::vector<VRecord*>>();
    };
    EXPECT_FALSE(ExportText(*window, file, list));
    // The active area without a selected area.
    EXPECT_FALSE(ExportText(*window, file, area));
    // Each refusal has to come before the file is made and before progress starts, and it stays
    // silent: no message box is shown.
    EXPECT_FALSE(FileExists(file));
    EXPECT_TRUE(services.Boxes.empty());
    EXPECT_TRUE(services.ProgressSeen.empty());
}

TEST_F(TextExportTest, AllImagesWithProgressPerRecord)
{
    for (const char* name : {"A1", "A2", "A3", "A4"}) AddThermogram(name);
    // A record that is no thermogram: exporting all must pass over it without failing.
    window->AddPlainTextItem();
    TextExportOptions options;
    options.Source = 2;
    options.Contents = 1;
    const std::string file = dir.File("all.txt");
    ASSERT_TRUE(ExportText(*window, file, options));
    // Four records give steps of 100 / 4 = 25, each reported before its record, after an opening
    // 0; -1 closes the display. Had the text item been counted, the steps would be 20.
    EXPECT_EQ(services.ProgressSeen, (std::vector<int>{0, 0, 25, 50, 75, -1}));
    const std::string text = dir.Read("all.txt");
    // Searching backwards from position 0 can match only at the very start of the text.
    EXPECT_EQ(text.rfind("A1\t", 0), std::string::npos) << "the heading comes first";
    std::size_t at = 0;
    for (const char* name : {"\nA1\t", "\nA2\t", "\nA3\t", "\nA4\t"}) {
        // Each search starts where the last name was found, so the order is checked too. Once a
        // name is missing, at is npos and the names after it fail as well.
        at = text.find(name, at);
        EXPECT_NE(at, std::string::npos) << name;
    }
    EXPECT_TRUE(services.Boxes.empty());
}

TEST_F(TextExportTest, FailuresKeepWhatWasWrittenOrTheEarlierFileAndSaySo)
{
    VQuirnRecord* record = AddThermogram();
    window->AddPlainTextItem();
    VRecord* text = window->GetSelectedItem();
    // The list below relies on the item just added being the selected one and of a kind that
    // cannot be exported as temperatures.
    ASSERT_EQ(text->Info.Type, rtPlainText);
    // A list whose second entry is no thermogram: the first block stays.
    WindowRegistry.Main.SelectRecords = [&](TMDIChild&, RecordChoiceFlags) {
        return std::optional<std::vector<VRecord*>>(std::vector<VRecord*>{record, text});
    };
    TextExportOptions options;
    options.Source = 1;
    options.Contents = 1;
    const std::string file = dir.File("partial.txt");
    EXPECT_FALSE(ExportText(*window, file, options));
    // The message differs with what is left on disk: this one when a new file keeps the blocks
    // written so far, another when an earlier file was kept, and a third when no file could be
    // made.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9920079)});
    EXPECT_EQ(services.Boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
    EXPECT_NE(dir.Read("partial.txt").find("AREAS\t2026-03-04"), std::string::npos);
    // Progress is closed on failure too, or its display would stay up.
    EXPECT_EQ(services.ProgressSeen.back(), -1);

    // The same failure over an earlier export leaves that one as it was.
    dir.Write("earlier.txt", "the earlier export\r\n");
    EXPECT_FALSE(ExportText(*window, dir.File("earlier.txt"), options));
    // The first record could be written this time as well, yet none of it may reach the earlier
    // file.
    EXPECT_EQ(dir.Read("earlier.txt"), "the earlier export\r\n");
    ASSERT_EQ(services.Boxes.size(), 2u);
    EXPECT_EQ(services.Boxes[1].text, LanguageText(9920077) + dir.File("earlier.txt"));

    // A file that cannot be made: the system says why.
    EXPECT_FALSE(ExportText(*window, dir.File("no/such/folder/x.txt"), options));
    ASSERT_EQ(services.Boxes.size(), 3u);
    EXPECT_EQ(services.Boxes[2].text,
              LanguageText(9920076) + dir.File("no/such/folder/x.txt") + "\n" + SystemErrorText(ENOENT));
    // The folder must hold no temporary sibling file after any of the three failures.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename().string().find(SiblingTempMarker), std::string::npos) << entry.path();
}

// Adds the options dialog to the project window of the base fixture, whose TearDown destroys it
// with the other forms.
class ExportTextFormTest : public TextExportTest {
protected:
    void SetUp() override
    {
        TextExportTest::SetUp();
        // CreateForm sets the global pointer, so form can be copied only afterwards.
        Application->CreateForm(ExportTextForm);
        form = ExportTextForm;
    }
    // Setting the text from code does not count as the user leaving the box, so the handler that
    // reads and clamps the value is called by hand.
    void Type(QLineEdit* edit, const char* text)
    {
        edit->setText(text);
        form->FilterAnyEditExit(edit);
    }
    TExportTextForm* form = nullptr;
};

// The limits are held in Celsius between -20 and 1500 whatever unit is typed. A value outside is
// moved to the nearer end, and the box is rewritten to show it.
TEST_F(ExportTextFormTest, LimitsAreClampedInCelsiusAfterTheUnit)
{
    Type(form->FilterHiLimitEdit, "2000");
    EXPECT_FLOAT_EQ(form->Options.HiLimit, 1500.0f);
    EXPECT_EQ(form->FilterHiLimitEdit->text(), "1500");
    Type(form->FilterLoLimitEdit, "-50");
    EXPECT_FLOAT_EQ(form->Options.LoLimit, -20.0f);
    EXPECT_EQ(form->FilterLoLimitEdit->text(), "-20.00");
    // Not a number: refused where it was typed, the limit kept.
    Type(form->FilterLoLimitEdit, "warm");
    EXPECT_FLOAT_EQ(form->Options.LoLimit, -20.0f);
    EXPECT_EQ(form->FilterLoLimitEdit->text(), "warm");
    // 200 K is -73.15 degrees Celsius: raised to -20.
    Preferences.GeneralPrefs.TempUnit = tuKelvin;
    // Clamped before the conversion, 200 would lie within the range and pass; the result of -20
    // shows that the conversion comes first.
    Type(form->FilterHiLimitEdit, "200");
    EXPECT_FLOAT_EQ(form->Options.HiLimit, -20.0f);
    EXPECT_EQ(form->FilterHiUnitLabel->text(), "K");
}

TEST_F(ExportTextFormTest, ControlsFollowTheOptions)
{
    form->ContentsStatRB->click();
    EXPECT_EQ(form->Options.Contents, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{form->FilterGB, form->LoLimitValidCB, form->FilterLoLimitEdit,
                                                      form->GetFromPaletteBtn})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    form->ContentsPointsRB->click();
    EXPECT_TRUE(form->FilterGB->isEnabled());

    // "Active area" chosen, then no area: the next showing falls back.
    form->AreaAvailable = true;
    // The button must be enabled before the click, because click() does nothing on a disabled
    // button.
    form->RefreshControls();
    form->RangeAreaRB->click();
    EXPECT_EQ(form->Options.Range, 1);
    form->AreaAvailable = false;
    // Showing the form checks the options against what is available now: the range kept from the
    // last time goes back to the full image.
    form->Show();
    EXPECT_EQ(form->Options.Range, 0);
    EXPECT_FALSE(form->RangeAreaRB->isEnabled());
    form->Hide();

    // The palette limits of the selected thermogram.
    VQuirnRecord* record = AddThermogram();
    // The limits are changed on the record after it was added, so the button has to read them from
    // the selected record when it is pressed.
    record->ViewParams.LimitLow = 25.0f;
    record->ViewParams.LimitHigh = 40.0f;
    form->GetFromPaletteBtnClick();
    EXPECT_FLOAT_EQ(form->Options.LoLimit, 25.0f);
    EXPECT_FLOAT_EQ(form->Options.HiLimit, 40.0f);
}

// Every caption shows whole, in English and in a language with texts twice
// as long: the controls and the window take the size their texts need.
TEST_F(ExportTextFormTest, EveryCaptionFitsItsControl)
{
    // Gives the names of the controls that are cut off, so that a failure says which. The form is
    // shown and its events are handled first, since the layout gives the controls their final
    // sizes only then.
    auto clipped = [this] {
        form->Show();
        QApplication::processEvents();
        std::vector<std::string> names;
        // Buttons may sit inside group boxes, where their position is relative to the box; mapTo
        // turns it into a position on the form before it is compared with the form's edges.
        for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
            if (b->width() < b->sizeHint().width() || !form->rect().contains(QRect(b->mapTo(form, QPoint()), b->size())))
                names.push_back(b->objectName().toStdString());
        for (QGroupBox* g : form->findChildren<QGroupBox*>())
            if (g->width() < g->sizeHint().width()) names.push_back(g->objectName().toStdString());
        form->Hide();
        return names;
    };
    form->ApplyLanguage();
    EXPECT_EQ(clipped(), std::vector<std::string>{});
    // Check boxes and radio buttons are abstract buttons too, so their captions are doubled along
    // with those of the push buttons; the titles of the group boxes stay as they are.
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) b->setText(b->text() + " " + b->text());
    EXPECT_EQ(clipped(), std::vector<std::string>{});
}

TEST_F(ExportTextFormTest, FileCommandExportsTheSelectedImage)
{
    const auto* command = WindowRegistry.MainCommand("FileExportTextItem");
    ASSERT_NE(command, nullptr);
    // Without a selected thermogram nothing is shown.
    (*command)();
    AddThermogram();
    FileDialogResult answer;
    answer.Files = {dir.File("export.txt")};
    // The answer must wait in the queue before the command runs, because the file dialog is asked
    // for during the command.
    services.FileAnswers.push_back(answer);
    // The command returns only after the dialog has closed, so the clicks are queued beforehand;
    // the timer fires once the dialog's own event loop runs.
    QTimer::singleShot(0, [this] {
        EXPECT_TRUE(form->Visible());
        EXPECT_FALSE(form->RangeAreaRB->isEnabled());
        form->ContentsStatRB->click();
        form->ExportBtn->click();
    });
    (*command)();
    ASSERT_EQ(services.FileDialogsAsked.size(), 1u);
    EXPECT_EQ(services.FileDialogsAsked[0].FileName, "export");
    // The file starts with the empty line that only the heading for statistics has, so the click
    // on that option took effect.
    EXPECT_EQ(dir.Read("export.txt").substr(0, 2), "\r\n");
    // For the full image the minimum is T(0, 0) = 20.00 and the maximum T(63, 47) = 63.25. The
    // text ends before the average, which is not checked here.
    EXPECT_NE(dir.Read("export.txt").find("\r\nAREAS\t2026-03-04\t05:06:07.08\t0\t0\t20.00\t63\t47\t63.25\t"),
              std::string::npos);
}

}  // namespace
