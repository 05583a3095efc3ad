// The project window's service commands over small projects of the
// sequence fixture (64 x 48, T = 20 + 0.25 x + 0.125 y + frame, a
// rectangle and a point area), with the real trend window; the person at
// the calibration editor, the record choice and the frame range is played
// by the hooks those windows install.
#include <QApplication>
#include <QTimer>

#include <array>
#include <cfloat>
#include <optional>

#include "analysis/TrendGraphForm.h"
#include "core/records/TextRecords.h"
#include "core/text/Log.h"
#include "core/text/Units.h"
#include "platform/base/Files.h"
#include "platform/forms/Application.h"
#include "tests/support/TextCompare.h"
#include "tests/view/ProjectWindowSupport.h"
#include "tools/FixtureProjects.h"
#include "view/ProjectMenus.h"

namespace {

using FixtureProjects::Fixture;

// Splits at CRLF and keeps only terminated lines: text after the last CRLF is dropped, so "a\r\nb"
// gives just "a". A file that ends in CRLF therefore yields no empty last line, and the line
// counts checked below are counts of CRLFs.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

// Unlike Lines, this keeps what follows the last separator, so n tabs give n + 1 fields and an
// empty line gives one empty field. Empty cells keep their place, which lets tests address a
// column by index.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (std::size_t end; (end = line.find('\t', at)) != std::string::npos; at = end + 1)
        fields.push_back(line.substr(at, end - at));
    fields.push_back(line.substr(at));
    return fields;
}

// A failed read is recorded against the file name but does not stop the test; the caller goes on
// with whatever text holds.
std::string Read(const std::string& file)
{
    std::string text;
    EXPECT_TRUE(ReadFileToString(file, text)) << file;
    return text;
}

class ServiceCommandsTest : public ProjectWindowTest {
protected:
    // The base fixture comes first, since the form and the project window are created on top of
    // it. The hook counts its calls and hands back the member choice, so a test can change the
    // answer between two commands without installing a new hook.
    void SetUp() override
    {
        ProjectWindowTest::SetUp();
        Application->CreateForm(TrendGraphForm);
        // Preferences are global; starting from 0 lets a test see that a command set this to 1.
        Preferences.PrintPrefs.GraphChanged = 0;
        window = Open("Service", true);
        QApplication::processEvents();
        ASSERT_EQ(window->WindowState, wsIdle);
        WindowRegistry.Main.SelectRecords = [this](TMDIChild&, RecordChoiceFlags) {
            ++choices;
            return choice;
        };
        // The trend window, shown modally, is closed by its user at once.
        QObject::connect(&closer, &QTimer::timeout, [] {
            // While the form is modal, the test's own code waits inside the command, so only an
            // event such as this timer can close it. The timer also fires when no trend window is
            // open or none exists any more, hence both checks.
            if (TrendGraphForm && TrendGraphForm->Modal()) TrendGraphForm->SetModalResult(mrOk);
        });
        // A repeating timer rather than a single shot, because the moment at which a command opens
        // the window is not known beforehand and a test may run several commands.
        closer.start(5);
        ForceDirectories(dir.File("out"));
    }

    // The timer stops before the forms go, so it cannot fire into a form that is being destroyed.
    // The temperature unit is global and the area NETD test switches it to Fahrenheit; without the
    // reset later tests would get other texts.
    void TearDown() override
    {
        closer.stop();
        Application->DestroyForms();
        Preferences.GeneralPrefs.TempUnit = 0;
        ProjectWindowTest::TearDown();
        CloseLog();
    }

    // A sequence-fixture thermogram named name, added beside or into the
    // selected node and selected, its rectangle area selected.
    VQuirnRecord* AddThermogram(const std::string& name)
    {
        std::unique_ptr<VQuirnRecord> record = FixtureProjects::MakeRecord(Fixture::Sequence);
        record->Info.Name.Set(name);
        // The plain pointer is taken before ownership moves on, first to the base-class pointer
        // that AddItem takes and then to the project. It is valid only as long as the project
        // keeps the record.
        VQuirnRecord* added = record.get();
        std::unique_ptr<VRecord> item = std::move(record);
        EXPECT_TRUE(window->AddItem(item, true));
        QApplication::processEvents();
        return added;
    }
    // Later additions go beside or into the selected node, so selecting the root puts the next
    // item at the top level. The events are processed so that the window has reacted to the
    // selection before the test continues.
    void SelectRoot()
    {
        window->TreeView->setCurrentItem(window->RootNode);
        QApplication::processEvents();
    }
    void Select(const VRecord* record)
    {
        window->TreeView->setCurrentItem(window->FindNode(record));
        QApplication::processEvents();
    }
    // Thermograms A at the top, B and C in a folder, and a text item.
    std::vector<VQuirnRecord*> ThreeThermograms()
    {
        // The order builds the tree: B is added while the new folder is selected and C while B is,
        // so both end up in the folder. Going back to the root puts the text item third at the top
        // level, after A and the folder.
        VQuirnRecord* a = AddThermogram("A");
        SelectRoot();
        EXPECT_TRUE(window->AddFolderItem());
        VQuirnRecord* b = AddThermogram("B");
        VQuirnRecord* c = AddThermogram("C");
        SelectRoot();
        EXPECT_TRUE(window->AddPlainTextItem());
        // Tests start with A selected and an unmodified project, so a later Modified flag comes
        // from the command under test and not from this setup.
        Select(a);
        window->Modified = false;
        return {a, b, c};
    }

    QPointer<TMDIChild> window;
    QTimer closer;
    // Three cases matter: no value means the choice was cancelled, an empty list means it was
    // confirmed with nothing chosen, and otherwise the listed records are used.
    std::optional<std::vector<VRecord*>> choice;
    int choices = 0;
};

}  // namespace

// Follows the command through its steps: ask for the folder, edit one calibration, give it to
// every thermogram, then export the trend to a file named after the edited coefficients. Each way
// out is tried in turn: no folder, editor cancelled, success, and a folder that cannot be written.
TEST_F(ServiceCommandsTest, ChangeCalibGivesEveryThermogramTheEditedCalibrationAndWritesTheTrend)
{
    const std::vector<VQuirnRecord*> records = ThreeThermograms();
    int edits = 0;
    bool accept = false;
    WindowRegistry.Main.EditCalib = [&](VCalib& calib, bool& copyParams) {
        ++edits;
        if (!accept) return false;
        calib.AOpt = 0.6f;
        calib.ACas = 5.5f;
        calib.TMax = 222.0f;
        // Set on purpose: in the plain edit command this flag leads to the record choice, while
        // here the count of choices must stay 0.
        copyParams = true;
        return true;
    };
    // Index 2 is the text item, after A and the folder, so the command runs over a tree that also
    // holds an item without a calibration.
    auto* text = dynamic_cast<VPlainTextRecord*>(window->TreeView->First()->Child(2)->Record());
    ASSERT_TRUE(text);
    ASSERT_TRUE(MenuCommandPresent(*FindMenuItem("VServiceImageChangeCalibItem")));

    // Cancelling the folder or the editor ends the command with nothing changed.
    window->VServiceImageChangeCalibItemClick();
    EXPECT_EQ(edits, 0) << "the folder comes first";
    // Each queued answer serves one dialog. With the queue empty, as in the call above, the folder
    // dialog counts as cancelled.
    services.FolderAnswers.push_back(dir.File("out"));
    window->VServiceImageChangeCalibItemClick();
    EXPECT_EQ(edits, 1);
    for (const VQuirnRecord* r : records) EXPECT_EQ(r->Calib.TMax, FixtureProjects::RangeMax);
    EXPECT_FALSE(window->Modified);

    accept = true;
    const std::string file = dir.File("out/AOpt_0.600ACas_5.500.txt");
    // The old content makes sure that the lines read later come from the export, and that an
    // existing file is replaced without a question. The name shows the coefficients with three
    // decimals: 0.6 becomes 0.600 and 5.5 becomes 5.500.
    ASSERT_TRUE(WriteFileReplacing(file, "old"));
    services.FolderAnswers.push_back(dir.File("out"));
    window->VServiceImageChangeCalibItemClick();
    for (const VQuirnRecord* r : records) {
        EXPECT_EQ(r->Calib.TMax, 222.0f);
        EXPECT_EQ(r->Calib.AOpt, 0.6f);
    }
    EXPECT_EQ(choices, 0) << "the editor's copy box plays no part here";
    EXPECT_TRUE(window->Modified);
    EXPECT_TRUE(services.Boxes.empty()) << BoxTexts().front();
    EXPECT_EQ(Preferences.PrintPrefs.GraphChanged, 1);
    // The trend window's export over the three thermograms replaced the file.
    const std::vector<std::string> lines = Lines(Read(file));
    // Four heading lines, then one line per thermogram, so index 4 is the first data line.
    ASSERT_EQ(lines.size(), 4u + 3u);
    EXPECT_EQ(lines[0], TrendGraphForm->Data.Title);
    // The rectangle's average equals that of the whole image: 20 + 0.25 * 31.5 + 0.125 * 23.5 =
    // 30.8125, shown as 30.81.
    EXPECT_EQ(Fields(lines[4])[5], "30.81") << "the rectangle's average on frame 0";
    EXPECT_FALSE(TrendGraphForm->isVisible());

    // An unwritable folder is told.
    services.FolderAnswers.push_back(dir.File("missing"));
    // The editor still accepts here; only the export fails. As no box was shown before, the list
    // must hold exactly this one message.
    window->VServiceImageChangeCalibItemClick();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9920079)});
}

// The calibration is applied before the trend is tried: with a single thermogram the edit stays
// and the project is modified, but a message takes the place of the file.
TEST_F(ServiceCommandsTest, ChangeCalibOverOneThermogramTellsThereIsNoTrend)
{
    VQuirnRecord* only = AddThermogram("A");
    window->Modified = false;
    WindowRegistry.Main.EditCalib = [](VCalib& calib, bool&) {
        calib.AOpt = 0.6f;
        calib.ACas = 5.5f;
        return true;
    };
    services.FolderAnswers.push_back(dir.File("out"));
    window->VServiceImageChangeCalibItemClick();
    EXPECT_EQ(only->Calib.AOpt, 0.6f);
    EXPECT_TRUE(window->Modified);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9920409)});
    EXPECT_FALSE(FileExists(dir.File("out/AOpt_0.600ACas_5.500.txt")));
}

// The scan puts trial coefficients into the records, so the test checks both the table and that
// each record has its own values back afterwards. B gets coefficients that differ from A's, so
// restoring one record's values into all of them would be noticed.
TEST_F(ServiceCommandsTest, ScanWritesOneColumnPerPairAndGivesTheCoefficientsBack)
{
    const std::vector<VQuirnRecord*> records = ThreeThermograms();
    records[1]->Calib.AOpt = 0.125f;
    records[1]->Calib.ACas = 2.5f;
    ASSERT_TRUE(MenuCommandPresent(*FindMenuItem("VServiceImageScanCalibItem")));
    window->VServiceImageScanCalibItemClick();
    EXPECT_FALSE(FileExists(dir.File("out/plum.txt"))) << "no folder chosen";

    services.FolderAnswers.push_back(dir.File("out"));
    window->VServiceImageScanCalibItemClick();
    EXPECT_TRUE(services.Boxes.empty());
    const std::vector<std::string> lines = Lines(Read(dir.File("out/plum.txt")));
    // Two heading lines with the coefficient pairs, one line of empty fields, then one line for
    // each of the three thermograms.
    ASSERT_EQ(lines.size(), 6u);
    for (const std::string& line : lines) EXPECT_EQ(Fields(line).size(), 84u);
    const std::vector<std::string> first = Fields(lines[0]), second = Fields(lines[1]);
    EXPECT_EQ(first[0], "0.550");
    // Fields 22 to 42 are the second block of 21 columns: the first coefficient stays at 0.600
    // while the second runs from 5.000 to 7.000. Four such blocks, from 0.550 to 0.700, make the
    // 84 columns.
    for (int field = 22; field <= 42; ++field) EXPECT_EQ(first[std::size_t(field - 1)], "0.600") << field;
    EXPECT_EQ(first.back(), "0.700");
    EXPECT_EQ(second.front(), "5.000");
    EXPECT_EQ(second.back(), "7.000");
    EXPECT_EQ(lines[2], std::string(83, '\t'));
    EXPECT_EQ(Fields(lines[3])[0], "30.8") << "the rectangle's average on frame 0";

    // A's coefficient was not set by this test and must come back as FLT_MAX, not as the last
    // scanned 0.700.
    EXPECT_EQ(records[0]->Calib.AOpt, FLT_MAX);
    EXPECT_EQ(records[1]->Calib.AOpt, 0.125f);
    EXPECT_EQ(records[1]->Calib.ACas, 2.5f);
    EXPECT_FALSE(window->Modified) << "every thermogram is as it was";
    EXPECT_FALSE(TrendGraphForm->isVisible());
    EXPECT_EQ(TrendGraphForm->Data.Entries.size(), 3u);
}

// The scan has 84 pairs, yet the missing trend is told once and not once per pair. The file is
// still written, so the old content gives way to an empty text.
TEST_F(ServiceCommandsTest, ScanOverOneThermogramTellsOnceAndWritesAnEmptyFile)
{
    AddThermogram("A");
    ASSERT_TRUE(WriteFileReplacing(dir.File("out/plum.txt"), "old"));
    services.FolderAnswers.push_back(dir.File("out"));
    window->VServiceImageScanCalibItemClick();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9920409)});
    EXPECT_EQ(Read(dir.File("out/plum.txt")), "");
}

TEST_F(ServiceCommandsTest, CalibrationDumpOfTwoThermogramsWithTwoAreas)
{
    VQuirnRecord* a = AddThermogram("A");
    VQuirnRecord* b = AddThermogram("B");
    // Adding B selected it, so A is selected again: the heading block of the dump shows A's
    // calibration, while both records get a row in the table.
    Select(a);
    a->Calib.NucLevel = FrameNoValue;
    a->Calib.VFid0 = 3.5f;
    a->Calib.TOpt0 = 25.0f;
    a->Calib.CCal1 = 0.5f;
    a->GetCurrentFrame()->TOpt = 26.5;
    a->GetCurrentFrame()->TCas = 27.25;
    // The row of B is taken from its current frame. Frame 2 is 2 degrees warmer, so its averages
    // are 128 * 2 = 256 above those of A: 20584 against 20328.
    b->Frames.SetCurrentIndex(2);
    b->MeasureParams.TAmb = 18.0f;
    window->Modified = false;
    const std::string file = dir.File("out/dump.txt");

    window->VServiceFunc1ItemClick();
    EXPECT_FALSE(FileExists(file)) << "cancelled";
    services.FileAnswers.push_back(FileDialogResult{{file}, 1});
    window->VServiceFunc1ItemClick();
    // Raw samples, 128 (T + 128): the rectangle and the whole image at
    // 30.8125 degrees on frame 0 (32.8125 on frame 2), the point at 31 (33).
    const std::string golden =
        "#\r\n"
        "TMin=\t-20.00\tTMax=\t250.00\r\n"
        "VFid0=\t3.500\tVSkim0=\t\r\n"
        "NucLevel=\t16384\r\n"
        "\r\n"
        "TFpa0=\t\tTFpaC=\t\r\n"
        "TLen0=\t\tTLenC=\t\r\n"
        "TOpt0=\t25.00\tTOptC=\t\r\n"
        "TSht0=\t\tTShtC=\t\r\n"
        "TCas0=\t\tTCasC=\t\r\n"
        "\r\n"
        "CCal0=\t\tCFpa0=\t\tCSht0=\t\tCCas0=\t\r\n"
        "CCal1=\t0.500000\tCFpa1=\t\tCSht1=\t\tCCas1=\t\r\n"
        "CCal2=\t\tCFpa2=\t\tCSht2=\t\tCCas2=\t\r\n"
        "CCal3=\t\tCFpa3=\t\tCSht3=\t\tCCas3=\t\r\n"
        "\r\n"
        "Name\tTime\tTAmb\tTSht\tTOpt\tTLen\tTCas\tTFpa\tTarea0\tTarea1\tTfull\r\n"
        "A\t12:00:00\t20.00\t\t26.50\t\t27.25\t\t20328.00\t20352.00\t20328.00\r\n"
        "B\t12:00:00\t18.00\t\t\t\t\t\t20584.00\t20608.00\t20584.00\r\n";
    // Values that were not set leave an empty field between the tabs, so the columns stay aligned;
    // the comparison covers these tabs and the CRLF line ends too.
    EXPECT_EQ(FirstTextDifference(golden, Read(file)), "");
    // The table holds raw averages, yet the window must be in display type 0 after the command,
    // and a dump must not mark the project as modified.
    EXPECT_EQ(window->DisplayType, 0);
    EXPECT_FALSE(window->Modified);
}

TEST_F(ServiceCommandsTest, BulkCorrectionsChangeEveryThermogramAndMarkTheProject)
{
    const std::vector<VQuirnRecord*> records = ThreeThermograms();
    for (VQuirnRecord* r : records) {
        r->GetCurrentFrame()->TOpt = 21.0;
        r->GetCurrentFrame()->TCas = 30.0;
        r->GetCurrentFrame()->NucLevel = 16000;
    }
    const std::uint16_t sample = records[2]->GetCurrentFrame()->Samples[0];
    // Clearing the flag before each command proves that this very command sets it; even the last
    // one, which finds nothing to copy, must do so. QPointer has no ->* operator, so the call goes
    // through data().
    auto run = [this](void (TMDIChild::*command)()) {
        window->Modified = false;
        (window.data()->*command)();
        EXPECT_TRUE(window->Modified);
    };
    run(&TMDIChild::VServiceFunc2ItemClick);
    // The first run brings the 30.0 of TCas into TOpt and the second brings the 21.0 back, which
    // works only if the two values are exchanged and not copied one way.
    EXPECT_EQ(records[2]->GetCurrentFrame()->TOpt, 30.0);
    run(&TMDIChild::VServiceFunc2ItemClick);
    EXPECT_EQ(records[2]->GetCurrentFrame()->TOpt, 21.0);
    run(&TMDIChild::VServiceFunc3ItemClick);
    // The samples move by the same amount as the level: 16384 - 16000 = 384.
    EXPECT_EQ(records[2]->GetCurrentFrame()->Samples[0], sample + 384);
    EXPECT_EQ(records[2]->GetCurrentFrame()->NucLevel, 16384);
    EXPECT_EQ(records[2]->Frames.GetFrame(1)->NucLevel, 16384) << "only the current frame";
    run(&TMDIChild::VServiceFunc4ItemClick);
    EXPECT_EQ(records[1]->MeasureParams.TAmb, 25.0f);
    EXPECT_EQ(records[1]->MeasureParams.TAtm, 25.0f);
    // The fixture's frames are too small for the fixed pixels: nothing to copy.
    run(&TMDIChild::VServiceFunc5ItemClick);
}

TEST_F(ServiceCommandsTest, NewImageAndSequenceFromChosenThermograms)
{
    const std::vector<VQuirnRecord*> records = ThreeThermograms();
    ASSERT_TRUE(MenuCommandPresent(*FindMenuItem("VServiceImageNewImageItem")));
    window->VServiceImageNewImageItemClick();
    EXPECT_EQ(window->GetSelectedRecord(), records[0]) << "cancelled";
    // An empty list is an answer, unlike the missing value above, but it must equally leave A
    // selected and create nothing.
    choice = std::vector<VRecord*>{};
    window->VServiceImageNewImageItemClick();
    EXPECT_EQ(window->GetSelectedRecord(), records[0]) << "nothing chosen";

    choice = std::vector<VRecord*>{records[1], records[0]};
    window->Modified = false;
    window->VServiceImageNewImageItemClick();
    const VQuirnRecord* mosaic = window->GetSelectedRecord();
    ASSERT_TRUE(mosaic && mosaic != records[0]);
    EXPECT_EQ(mosaic->Info.Name.Text(), "NEW");
    // The mosaic has a fixed size of 2560 x 1920 even though the sources are only 64 x 48.
    EXPECT_EQ(mosaic->GetCurrentFrame()->GetSampleCount(), 2560 * 1920);
    bool ok = false;
    // Column 640 begins the second tile, which is compared with the first pixel of A, the second
    // record chosen.
    EXPECT_EQ(mosaic->GetCurrentFrame()->GetPixel(640, 0, ok), records[0]->GetCurrentFrame()->GetPixel(0, 0, ok));
    EXPECT_TRUE(window->Modified);

    // The root sits between two thermograms, so skipping it must not end the list. The new name is
    // built from C, the first one chosen, and not from the selected record.
    choice = std::vector<VRecord*>{records[2], window->TreeView->First()->Record(), records[1]};
    window->VServiceImageCreateSequenceItemClick();
    const VQuirnRecord* sequence = window->GetSelectedRecord();
    ASSERT_TRUE(sequence && sequence != mosaic);
    EXPECT_EQ(sequence->Info.Name.Text(), LanguageText(9920589) + " C");
    EXPECT_EQ(sequence->Frames.GetCount(), 2) << "the project root is no thermogram";
}

TEST_F(ServiceCommandsTest, EditAndCopyCalibration)
{
    const std::vector<VQuirnRecord*> records = ThreeThermograms();
    // Captured by reference, so the same hook serves both halves of the test.
    bool copy = false;
    WindowRegistry.Main.EditCalib = [&](VCalib& calib, bool& copyParams) {
        calib.TMax = 99.0f;
        copyParams = copy;
        return true;
    };
    window->VServiceImageCalibEditItemClick();
    EXPECT_EQ(records[0]->Calib.TMax, 99.0f);
    EXPECT_EQ(records[1]->Calib.TMax, FixtureProjects::RangeMax);
    EXPECT_TRUE(window->Modified);
    EXPECT_EQ(choices, 0);

    // With the editor's copy box the copy follows, into the chosen records.
    copy = true;
    // Only C is chosen, so B must keep the fixture's value; this tells a copy to the chosen
    // records from a copy to all.
    choice = std::vector<VRecord*>{records[2]};
    window->Modified = false;
    window->VServiceImageCalibEditItemClick();
    EXPECT_EQ(choices, 1);
    EXPECT_EQ(records[2]->Calib.TMax, 99.0f);
    EXPECT_EQ(records[1]->Calib.TMax, FixtureProjects::RangeMax);
    EXPECT_TRUE(window->Modified);

    choice.reset();
    // A now differs from what C received earlier, so C still at 99 after the cancelled choice
    // shows that nothing was copied.
    records[0]->Calib.TMax = 111.0f;
    window->VServiceImageCalibCopyItemClick();
    EXPECT_EQ(records[2]->Calib.TMax, 99.0f) << "cancelled";
    choice = std::vector<VRecord*>{records[1]};
    window->Modified = false;
    window->VServiceImageCalibCopyItemClick();
    EXPECT_EQ(records[1]->Calib.TMax, 111.0f);
    EXPECT_TRUE(window->Modified);
}

TEST_F(ServiceCommandsTest, AreaNetdNeedsFiftyPointsAndShowsADifference)
{
    VQuirnRecord* record = AddThermogram("A");
    // A line along row 5 from x = 1: n + 1 pixels at 20.625 + 0.25 x.
    auto line = [&](int lastX) {
        VArea area(AREA_LINE);
        area.Count = 4;
        area.Values[0] = 1;
        area.Values[1] = 5;
        area.Values[2] = lastX;
        area.Values[3] = 5;
        // Clearing first leaves the line as the only area, and adding it as selected makes it the
        // one the command measures. The refresh lets the window take over the change, which was
        // made directly in the record.
        record->Areas.Clear();
        record->Areas.Add(area, true);
        window->Refresh(rfAll);
    };
    // Pixels 1 to 49 are 49 points, one too few; the line to 50 has exactly the 50 required. Its
    // mean is 20.625 + 0.25 * 25.5 = 27.0.
    line(49);
    window->VServiceAreasCalcNETDItemClick();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9920289)});
    line(50);
    services.Boxes.clear();
    window->VServiceAreasCalcNETDItemClick();
    // Population deviation of 50 steps of 0.25: 0.25 sqrt((50^2 - 1) / 12).
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Tavg = 27.0 °C\nNETD = 3.608 °C"});
    Preferences.GeneralPrefs.TempUnit = tuFahrenheit;
    window->VServiceAreasCalcNETDItemClick();
    // The average converts with the offset, 27.0 * 1.8 + 32 = 80.6, while the NETD takes only the
    // factor: 3.608 * 1.8 = 6.494.
    EXPECT_EQ(BoxTexts().back(), "Tavg = 80.6 °F\nNETD = 6.494 °F") << "the NETD is a difference";
}

TEST_F(ServiceCommandsTest, SequenceNetdOverTheChosenFramesKeepsTheShownFrame)
{
    VQuirnRecord* record = AddThermogram("A");
    std::vector<std::array<int, 3>> asked;
    bool accept = true;
    std::vector<std::string> captions;
    // Notes the proposed range and leaves it unchanged, so an accepted dialog computes over the
    // proposal itself.
    WindowRegistry.Main.FramesRange = [&](const std::string& caption, int& first, int& count, int frameCount) {
        captions.push_back(caption);
        asked.push_back({first, count, frameCount});
        return accept;
    };
    ASSERT_TRUE(MenuCommandPresent(*FindMenuItem("VServiceImageSequenceNETDItem")));
    // A frame other than the first, since the command reads all twelve frames and must return to
    // this one, both in the record and in the temperatures the window gives.
    record->Frames.SetCurrentIndex(5);
    window->Refresh(rfAll);
    window->VServiceImageSequenceNETDItemClick();
    // Every pixel runs through T .. T + 11: deviation sqrt((12^2 - 1) / 12).
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"NETD = 3.452 °C"});
    EXPECT_EQ(record->Frames.GetCurrentIndex(), 5);
    EXPECT_FLOAT_EQ(window->GetTemperature(16, 12), FixtureProjects::SequenceTemperature(16, 12, 5));

    // The proposal: all frames up to 50, else the first 50.
    accept = false;
    while (record->Frames.GetCount() < 80) record->Frames.Add(*record->Frames.GetFrame(0));
    window->VServiceImageSequenceNETDItemClick();
    while (record->Frames.GetCount() > 30) record->Frames.Delete(record->Frames.GetCount() - 1);
    window->VServiceImageSequenceNETDItemClick();
    // Twelve frames are proposed whole, 80 are cut to 50, and 30 are whole again. The last two
    // dialogs are cancelled, so the only box is still the one from the first run.
    EXPECT_EQ(asked, (std::vector<std::array<int, 3>>{{0, 12, 12}, {0, 50, 80}, {0, 30, 30}}));
    EXPECT_EQ(captions, std::vector<std::string>(3, LanguageText(9920889)));
    EXPECT_EQ(services.Boxes.size(), 1u);
}
