// The data table over a thermogram of known values: the deferred filling on
// the timer tick, the three tabs, samples that are missing, records of
// another type, and the export against the grid.
#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <cerrno>
#include <cfloat>

#include "analysis/DataTableForm.h"
#include "core/records/QuirnRecord.h"
#include "core/text/Log.h"
#include "core/text/Units.h"
#include "platform/forms/Application.h"
#include "platform/base/Files.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/view/ProjectWindowSupport.h"
#include "tools/FixtureProjects.h"

namespace {

// Checks the data table window against a record whose sample codes are known, driving it as a user
// would from inside its modal loop. The set-up adds the record to an open project and creates the
// table form; each look at the form then goes through WithTable, which opens the table, runs the
// checks and closes it. Opening the table or changing its tab only requests a fill, so values are
// compared after Tick. Beeps, file dialogs and message boxes are read from the shared scripted
// services, whose counts run on through a test.
class DataTableFormTest : public ProjectWindowTest {
protected:
    void SetUp() override
    {
        ProjectWindowTest::SetUp();
        window = Open("Project1", true);
        QApplication::processEvents();
        std::unique_ptr<VQuirnRecord> made = FixtureProjects::MakeRecord(FixtureProjects::Fixture::Areas);
        // The plain pointer is taken before ownership moves to a pointer of the base type, because
        // the tests go on changing the record after the project window has it.
        record = made.get();
        std::unique_ptr<VRecord> item(made.release());
        ASSERT_TRUE(window->AddItem(item, true));
        QApplication::processEvents();
        Application->CreateForm(DataTableForm);
        form = DataTableForm;
    }
    void TearDown() override
    {
        Application->DestroyForms();
        // The unit is a global preference that one test sets to kelvin; the export test sets none
        // and expects °C in its heading.
        Preferences.GeneralPrefs.TempUnit = 0;
        ProjectWindowTest::TearDown();
        CloseLog();
    }

    // Runs the project window's command (or, for a record the command does
    // not offer, the table's own entry); inside the modal table, look runs
    // before the window closes.
    void WithTable(const std::function<void()>& look, bool command = true)
    {
        bool looked = false;
        // Queued before the table opens, because the opening call returns only once the window is
        // closed. A failed ASSERT inside look leaves look alone, so the click still follows and
        // the modal loop ends.
        QTimer::singleShot(0, [&] {
            look();
            looked = true;
            form->CloseBtn->click();
        });
        if (command)
            window->VImageDataTableItemClick();
        else
            WindowRegistry.Main.DataTable(*record);
        EXPECT_TRUE(looked);
    }
    // Runs the deferred work directly, so a test decides when a fill happens instead of waiting
    // for a timer.
    void Tick() { WindowRegistry.RunTickOperations(); }

    TMDIChild* window = nullptr;
    VQuirnRecord* record = nullptr;
    TDataTableForm* form = nullptr;
};

TEST_F(DataTableFormTest, FillsOnTheNextTickInEachTab)
{
    // One code with every hexadecimal letter, and a sample short: (63, 47) has none.
    VFrame* frame = record->Frames.GetFrame(0);
    frame->Samples[1] = 43981;
    frame->Samples.pop_back();
    WithTable([&] {
        EXPECT_TRUE(form->Visible());
        // 64 image columns and 48 rows, each with one more for the headings; sample (x, y) is
        // therefore at Cell(x + 1, y + 1).
        ASSERT_EQ(form->ColCount(), 65);
        ASSERT_EQ(form->RowCount(), 49);
        // Headings at once, values only after the tick.
        EXPECT_EQ(form->Cell(1, 0), "0");
        EXPECT_EQ(form->Cell(64, 0), "63");
        EXPECT_EQ(form->Cell(0, 48), "47");
        EXPECT_EQ(form->Cell(1, 1), "");
        EXPECT_EQ(services.Beeps, 0);
        Tick();
        EXPECT_EQ(services.Beeps, 1);
        EXPECT_FALSE(form->RefreshPending);
        EXPECT_EQ(form->Cell(0, 0), "DEC");
        EXPECT_EQ(form->Cell(1, 1), std::to_string(128 * 148));
        EXPECT_EQ(form->Cell(2, 1), "43981");
        EXPECT_EQ(form->Cell(64, 48), "---");

        form->TypeTabSet->setCurrentIndex(1);
        Tick();
        EXPECT_EQ(form->Cell(0, 0), "HEX");
        // 128 * 148 is 18944, which is 4A00 in hexadecimal.
        EXPECT_EQ(form->Cell(1, 1), "4A00");
        EXPECT_EQ(form->Cell(2, 1), "ABCD");
        EXPECT_EQ(form->Cell(64, 48), "---");

        Preferences.GeneralPrefs.TempUnit = tuKelvin;
        form->TypeTabSet->setCurrentIndex(2);
        Tick();
        EXPECT_EQ(form->Cell(0, 0), "T[K]");
        EXPECT_EQ(form->Cell(1, 1), "293.15");
        EXPECT_EQ(form->Cell(64, 48), "---");
    });
}

TEST_F(DataTableFormTest, TemperatureDecimalsFollowTheCelsiusValue)
{
    // The Celsius value picks the decimals before rounding and before conversion: 99.996 is below
    // 100 and keeps two, giving 100.00 or 373.15 K, while 100 °C gets one, giving 212.0 °F.
    // FLT_MAX marks a missing temperature.
    const struct {
        float celsius;
        byte unit;
        const char* text;
    } cases[] = {
        {99.996f, tuCelsius, "100.00"}, {100.0f, tuCelsius, "100.0"},  {250.25f, tuCelsius, "250.3"},
        {-30.5f, tuCelsius, "-30.50"},  {99.996f, tuKelvin, "373.15"}, {100.0f, tuFahrenheit, "212.0"},
        {FLT_MAX, tuCelsius, "---"},
    };
    for (const auto& c : cases) EXPECT_EQ(DataTableTemperature(c.celsius, c.unit), c.text) << c.celsius;
}

TEST_F(DataTableFormTest, TwoTabChangesBetweenTicksFillOnce)
{
    WithTable([&] {
        Tick();
        form->TypeTabSet->setCurrentIndex(2);
        form->TypeTabSet->setCurrentIndex(1);
        // The old heading stays until the tick, even after two tab changes.
        EXPECT_EQ(form->Cell(0, 0), "DEC");
        Tick();
        Tick();
        // One beep for the opening fill and one for both tab changes together; the last tick finds
        // nothing pending.
        EXPECT_EQ(services.Beeps, 2);
        EXPECT_EQ(form->Cell(0, 0), "HEX");
    });
}

TEST_F(DataTableFormTest, OtherRecordTypesAndRecordsWithoutFrames)
{
    // A record of another type shows image row 0 under the heading of the
    // frame window's top.
    VFrame* frame = record->Frames.GetFrame(0);
    record->Info.Type = rtQuirnOld;
    WithTable(
        [&] {
            Tick();
            ASSERT_EQ(form->RowCount(), 2);
            EXPECT_EQ(form->Cell(0, 1), std::to_string(frame->Top));
            EXPECT_EQ(form->Cell(1, 1), std::to_string(128 * 148));
        },
        false);
    // The type is put back because the next table is opened through the project window's command,
    // which does not offer the other type.
    record->Info.Type = rtQuirn;
    record->Frames.Clear();
    WithTable([&] {
        Tick();
        // Without a frame only the corner cell is left.
        EXPECT_EQ(form->ColCount(), 1);
        EXPECT_EQ(form->RowCount(), 1);
    });
    // Closed, the window forgets the record.
    EXPECT_EQ(form->Record, nullptr);
}

TEST_F(DataTableFormTest, ExportRepeatsTheGrid)
{
    WithTable([&] {
        form->TypeTabSet->setCurrentIndex(2);
        Tick();
        // Built from the cells with tabs between columns and CR LF after every row, to be compared
        // with the file byte for byte.
        std::string grid;
        for (int row = 0; row < form->RowCount(); ++row) {
            grid += form->Cell(0, row);
            for (int col = 1; col < form->ColCount(); ++col) grid += "\t" + form->Cell(col, row);
            grid += "\r\n";
        }
        FileDialogResult answer;
        answer.Files = {dir.File("table.txt")};
        services.FileAnswers.push_back(answer);
        form->ExportBtnClick();
        EXPECT_EQ(dir.Read("table.txt"), grid);
        // The literal is split after \xB0 because C is a hexadecimal digit and would be read as
        // part of the escape. The degree sign takes two bytes in UTF-8, which makes the 13.
        EXPECT_EQ(grid.substr(0, 13), "T[\xC2\xB0""C]\t0\t1\t2\t");
        EXPECT_NE(grid.find("\r\n1\t20.25\t20.75\t"), std::string::npos);
        ASSERT_EQ(services.Boxes.size(), 1u);
        EXPECT_EQ(services.Boxes[0].text, LanguageText(4410019));

        answer.Files = {dir.File("no/such/folder/table.txt")};
        services.FileAnswers.push_back(answer);
        form->ExportBtnClick();
        ASSERT_EQ(services.Boxes.size(), 2u);
        EXPECT_EQ(services.Boxes[1].text, LanguageText(4410029) + "\n" + SystemErrorText(ENOENT));
        EXPECT_EQ(services.Boxes[1].flags, unsigned(MB_OK | MB_ICONSTOP));

        // A disk that fills during the export: the earlier table stays whole.
        dir.Write("table.txt", "the earlier table\r\n");
        answer.Files = {dir.File("table.txt")};
        services.FileAnswers.push_back(answer);
        {
            // Limits file size for this block only; the 3072 values need far more than 64 bytes,
            // so the write fails partway.
            FileSizeLimit limit(64);
            form->ExportBtnClick();
        }
        EXPECT_EQ(dir.Read("table.txt"), "the earlier table\r\n");
        ASSERT_EQ(services.Boxes.size(), 3u);
        EXPECT_EQ(services.Boxes[2].text,
                  LanguageText(4410029) + "\n" + LanguageText(6004069) + "\n" + SystemErrorText(EFBIG));
    });
}

}  // namespace
