// The calibration editor: its edits and their bounds, the coefficient
// paste, the point commands, the curve, the files and OK's table file, and
// the recalculation and point dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <cfloat>
#include <string>

#include "core/tags/TagElement.h"
#include "device/CPointFromDeviceForm.h"
#include "device/CalibParamsForm.h"
#include "device/CalibPointForm.h"
#include "device/RecalcCalibParamsForm.h"
#include "platform/base/Files.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"

namespace {

// Drives the calibration editor and its helper dialogs through their own handlers, then checks the
// stored calibration, the points and what is shown. Every test gets freshly created forms and a
// known calibration, and the forms are destroyed again afterwards. Text goes into an edit and is
// committed by calling the exit handler. Message boxes, file dialogs, beeps and the clipboard go
// through the scripted services, so their answers must be queued before the click that needs them.
// Dialogs that run a modal loop are answered by a callback that is likewise queued before the loop
// starts.
class CalibParamsFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        Application->CreateForm(CalibParamsForm);
        Application->CreateForm(CalibPointForm);
        Application->CreateForm(CPointFromDeviceForm);
        Application->CreateForm(RecalcCalibParamsForm);
        form = CalibParamsForm;
        VCalib& c = form->Calib;
        c.Model = 1;
        c.TMin = -20;
        c.TMax = 500;
        // A straight line, so a test can tell an untouched entry from its index: entry 9 is -40 +
        // 22.5 = -17.5 and entry 100 is 210.
        for (int i = 0; i < VCalib::TableSize; ++i) c.Table[i] = -40.0f + 2.5f * i;
        form->show();
    }
    void TearDown() override { Application->DestroyForms(); }

    void Enter(const std::string& edit, const std::string& text)
    {
        QLineEdit* e = form->FieldEdit(edit);
        // A fatal assertion in a helper leaves the helper, not the test that called it, so the
        // caller goes on after a wrong edit name.
        ASSERT_NE(e, nullptr) << edit;
        e->setText(QString::fromStdString(text));
        // Setting the text does not move the focus, so the exit handler that parses, bounds and
        // reformats the entry is called by hand.
        form->AnyEditExit(e);
    }
    std::string Shown(const std::string& edit) const { return form->FieldEdit(edit)->text().toStdString(); }
    void SetPoints(std::initializer_list<CalibPoint> points)
    {
        // The array is filled behind the form's back and without a capacity check, so the grid and
        // the buttons have to be refreshed here before a test looks at them.
        form->PointCount = 0;
        for (const CalibPoint& p : points) form->Points[form->PointCount++] = p;
        form->RefreshPointsGrid();
        form->RefreshControls();
    }
    // Runs fn inside the next modal loop.
    static void InModal(std::function<void()> fn) { QTimer::singleShot(0, std::move(fn)); }

    // New for each test, so counts of beeps and boxes start afresh. Fixture members outlive
    // TearDown, which means the services still exist while the forms are destroyed.
    ScriptedServices services;
    TCalibParamsForm* form = nullptr;
};

TEST_F(CalibParamsFormTest, EditsHoldTheirBoundsAndTheLimitsTheirGap)
{
    // FLT_MAX marks a value that is not set; the edit shows it as an empty text.
    const float none = FLT_MAX;
    // The limits have bounds of their own and are then compared with each other. -30 for TMax
    // stops at -15, which stays when TMin is -18 although they are 3 apart; with TMin at 0 it
    // would lie below, so TMax becomes 0 + 5. An emptied limit also lands 5 from the other one,
    // unless that one is unset too.
    const struct {
        float tmin, tmax;
        const char* edit;
        const char* text;
        float VCalib::*field;
        float expected;
        const char* shown;
    } cases[] = {
        {-10, 1500, "TMinEdit", "2000", &VCalib::TMin, 1495, "1495.0"},
        {-18, 100, "TMaxEdit", "-30", &VCalib::TMax, -15, "-15.0"},
        {0, 100, "TMaxEdit", "-30", &VCalib::TMax, 5, "5.0"},
        {0, 300, "TMinEdit", "", &VCalib::TMin, 295, "295.0"},
        {0, 300, "TMaxEdit", "", &VCalib::TMax, 5, "5.0"},
        {none, none, "TMinEdit", "", &VCalib::TMin, none, ""},
        {none, 300, "TMinEdit", "-20", &VCalib::TMin, -20, "-20.0"},
        {0, 300, "TMinEdit", "300", &VCalib::TMin, 295, "295.0"},
        {0, 300, "VFid0Edit", "5.52", &VCalib::VFid0, 5.52f, "5.520"},
        {0, 300, "VFid0Edit", "5.53", &VCalib::VFid0, 5.52f, "5.520"},
        {0, 300, "VSkim0Edit", "-0.1", &VCalib::VSkim0, 0, "0.000"},
        {0, 300, "TLen0Edit", "51", &VCalib::TLen0, 50, "50.0"},
        {0, 300, "PLenEdit", "0.01", &VCalib::PLen, 0.05f, "0.050"},
        {0, 300, "AOptEdit", "-3", &VCalib::AOpt, -2, "-2.000"},
        {0, 300, "CCas0Edit", "-6000", &VCalib::CCas0, -5000, "-5000.000000"},
        {0, 300, "CCas1Edit", "-6000", &VCalib::CCas1, -2000, "-2000.000000"},
        {0, 300, "CSht3Edit", "", &VCalib::CSht3, none, ""},
    };
    for (const auto& c : cases) {
        // Both limits are set again for each row, because the row before may have moved one of
        // them.
        form->Calib.TMin = c.tmin;
        form->Calib.TMax = c.tmax;
        Enter(c.edit, c.text);
        EXPECT_FLOAT_EQ(form->Calib.*c.field, c.expected) << c.edit << " " << c.text;
        EXPECT_EQ(Shown(c.edit), c.shown) << c.edit << " " << c.text;
    }

    // NucLevel: cut to an integer, empty is 0.
    const struct {
        const char* text;
        int expected;
    } levels[] = {{"123.9", 123}, {"40000", 32768}, {"-1", 0}, {"", 0}};
    for (const auto& l : levels) {
        // The range is 0 to 32768 with both ends allowed, so 40000 comes back as 32768 and -1 as
        // 0.
        Enter("NucLevelEdit", l.text);
        EXPECT_EQ(form->Calib.NucLevel, l.expected) << l.text;
        EXPECT_EQ(Shown("NucLevelEdit"), std::to_string(l.expected));
    }

    // A text that is no number beeps and stays where it was typed.
    form->Calib.ALen = 7;
    Enter("ALenEdit", "7,5x");
    // This is the count for the whole test so far, so none of the bounded or emptied entries above
    // made a beep.
    EXPECT_EQ(services.Beeps, 1);
    EXPECT_EQ(form->Calib.ALen, 7.0f);
    EXPECT_EQ(Shown("ALenEdit"), "7,5x");
    EXPECT_FALSE(form->FieldEdit("RangeEdit")->isEnabled());
    EXPECT_EQ(form->UnitLabel("TMinUnitLabel")->text().toStdString(), "°C");
}

TEST_F(CalibParamsFormTest, PasteTakesExactly27Lines)
{
    std::string lines;
    for (int i = 0; i < 27; ++i) lines += std::to_string(i) + ".5\r\n";
    const VCalib before = form->Calib;
    // One line too few, one too many, and an empty clipboard. Cutting before the last "26.5"
    // leaves 26 complete lines.
    for (const std::string& text : {lines.substr(0, lines.rfind("26.5")), lines + "27.5\r\n", std::string()}) {
        services.SetText(text);
        form->CopyFormClipboardBtnClick();
        ASSERT_FALSE(services.Boxes.empty());
        EXPECT_EQ(services.Boxes.back().text, "ERROR");
        EXPECT_EQ(services.Boxes.back().caption, "QUIRN");
        EXPECT_EQ(services.Boxes.back().flags, unsigned(MB_OK | MB_ICONSTOP));
        // A refused paste must not leave part of the lines behind, so the whole calibration is
        // compared with the copy taken before.
        EXPECT_EQ(form->Calib, before);
        EXPECT_EQ(form->Calib.NucLevel, before.NucLevel);
    }
    // The three refusals left their boxes here; without this the check for no box after the good
    // paste would fail.
    services.Boxes.clear();
    // One final line break still makes 27 lines; no bounds apply; a bad line clears its field.
    lines.replace(lines.find("\r\n3.5\r\n") + 2, 3, "abc");
    services.SetText(lines);
    form->CopyFormClipboardBtnClick();
    EXPECT_TRUE(services.Boxes.empty());
    EXPECT_EQ(form->Calib.NucLevel, 0);
    EXPECT_FLOAT_EQ(form->Calib.TFpa0, 1.5f);
    EXPECT_FLOAT_EQ(form->Calib.TLen0, 2.5f);
    EXPECT_EQ(form->Calib.TOpt0, FLT_MAX);
    EXPECT_EQ(Shown("TOpt0Edit"), "");
    EXPECT_FLOAT_EQ(form->Calib.TCasC, 10.5f);  // above the edit's bound of 10
    EXPECT_FLOAT_EQ(form->Calib.CCas3, 26.5f);
    EXPECT_EQ(Shown("CCas3Edit"), "26.500000");

    services.SetText("x\n" + lines.substr(lines.find('\n') + 1));
    form->CopyFormClipboardBtnClick();
    // An integer cannot hold FLT_MAX, so the largest int marks the cleared level and the edit
    // shows it empty. Emptying the edit by hand gives 0 instead.
    EXPECT_EQ(form->Calib.NucLevel, 2147483647);
    EXPECT_EQ(Shown("NucLevelEdit"), "");
}

TEST_F(CalibParamsFormTest, PointCommandsAndTheirButtons)
{
    SetPoints({{20, 1000}});
    EXPECT_TRUE(form->CalibEditBtn->isEnabled());
    EXPECT_TRUE(form->CalibClearBtn->isEnabled());
    EXPECT_FALSE(form->CalibMakeBtn->isEnabled());
    EXPECT_FALSE(form->RecalcTableBtn->isEnabled());
    SetPoints({{20, 1000}, {30, 2000}, {40, 3000}});
    EXPECT_TRUE(form->CalibMakeBtn->isEnabled());
    EXPECT_TRUE(form->RecalcTableBtn->isEnabled());
    ASSERT_EQ(form->CalibStringGrid->rowCount(), 3);
    EXPECT_EQ(form->CalibStringGrid->item(2, 1)->text().toStdString(), "40.0");
    // Row 1 is the middle point, so after the removal the point with signal 3000 must have moved
    // down into index 1.
    form->CalibStringGrid->setCurrentCell(1, 0);
    form->CalibRemoveBtnClick();
    ASSERT_EQ(form->PointCount, 2);
    EXPECT_EQ(form->Points[1].ADC, 3000);

    // Edit through the point dialog, answered inside its modal loop.
    form->CalibStringGrid->setCurrentCell(0, 0);
    // The callback waits in the event queue until the dialog's modal loop runs it. It has to be
    // queued first, since the edit command below does not return before the dialog closes.
    InModal([] {
        CalibPointForm->ADCEdit->setText("70000");
        CalibPointForm->AnyEditExit(CalibPointForm->ADCEdit);
        CalibPointForm->OkBtn->click();
    });
    form->CalibEditBtnClick();
    // The signal is held at the 16-bit maximum, and the temperature, which was not touched, comes
    // back as it was.
    EXPECT_EQ(form->Points[0].ADC, 65535);
    EXPECT_EQ(form->Points[0].Temp, 20.0f);

    form->CalibClearBtnClick();
    EXPECT_EQ(form->PointCount, 0);
    // The grid keeps one row even without points, so its row count cannot be used to tell whether
    // the list is empty.
    EXPECT_EQ(form->CalibStringGrid->rowCount(), 1);
    EXPECT_FALSE(form->CalibEditBtn->isEnabled());
    EXPECT_FALSE(form->CalibExportBtn->isEnabled());
    EXPECT_TRUE(form->CalibImportBtn->isEnabled());

    // Turns the table into points, one per entry, and so fills the list to its capacity. Point i
    // gets the signal i * 256, the last one 65280, and the temperature of entry i.
    form->Button1Click();
    EXPECT_EQ(form->PointCount, 256);
    EXPECT_FALSE(form->CalibNewBtn->isEnabled());
    EXPECT_EQ(form->Points[255].ADC, 255 * 256);
    EXPECT_EQ(form->Points[255].Temp, form->Calib.Table[255]);
    EXPECT_EQ(form->Points[7].TCas, 25.0f);
    // No answer is queued for a modal loop here, so a dialog that did open would keep the test
    // waiting.
    form->CalibNewBtnClick();  // full: no dialog, nothing added
    EXPECT_EQ(form->PointCount, 256);
}

// New point twice: the temperature typed to the point dialog as it comes up
// replaces the one it shows, the first time taken by a click on OK, the
// second time, with OK the control used last, by Enter and then OK.
TEST_F(CalibParamsFormTest, PointDialogTakesTheTypedTemperatureAtEveryOpening)
{
    SetPoints({});
    for (const char* typed : {"27", "35"}) {
        SCOPED_TRACE(typed);
        InModal([typed] {
            TCalibPointForm* dialog = CalibPointForm;
            // Keys sent to a window go to its focused control, so typing has to wait for
            // activation. A timeout is recorded without leaving the callback, because the dialog
            // must still be closed below.
            if (!WaitUntil([dialog] { return QApplication::activeWindow() == dialog; }, 5000))
                ADD_FAILURE() << "the point dialog is not the active window";
            // The keys go to the window and not to the temperature edit, so the test also checks
            // that this edit has the focus and that its old text is replaced, not added to.
            for (const char* c = typed; *c; ++c) QTest::keyClick(dialog->windowHandle(), *c);
            if (std::string(typed) == "35") QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
            QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
            // If OK did not close the dialog, cancelling ends the modal loop, and the test fails
            // on the point count instead of hanging.
            if (dialog->Visible()) dialog->SetModalResult(mrCancel);
        });
        // The same dialog object is opened both times, so whatever focus the first round left on
        // OK is still there to be dealt with in the second.
        form->CalibNewBtnClick();
    }
    ASSERT_EQ(form->PointCount, 2);
    EXPECT_EQ(form->Points[0].Temp, 27.0f);
    EXPECT_EQ(form->Points[1].Temp, 35.0f);
}

TEST_F(CalibParamsFormTest, MakeRefusesPointsWhoseSignalsDoNotRise)
{
    // The signal falls from 3000 to 1000 while the temperature rises, so no table can be made from
    // these points.
    SetPoints({{20, 3000}, {40, 1000}});
    const float before = form->Calib.Table[100];
    form->CalibMakeBtnClick();
    ASSERT_EQ(services.Boxes.size(), 1u);
    EXPECT_EQ(form->Calib.Table[100], before);
    SetPoints({{20, 1000}, {40, 3000}});
    form->CalibMakeBtnClick();
    // Still the one box from the refusal: the good points brought no message.
    EXPECT_EQ(services.Boxes.size(), 1u);
    // Entry 4 stands for the signal 4 * 256 = 1024. Between 1000 at 20 and 3000 at 40 that gives
    // 20 + 24 / 2000 * 20 = 20.24.
    EXPECT_FLOAT_EQ(form->Calib.Table[4], 20.24f);
}

TEST_F(CalibParamsFormTest, GraphIsGreyWithoutLimitsAndModelTwoShowsItsPage)
{
    // The mask drops the top byte of the pixel, so colours compare as plain RGB.
    const auto pixel = [this](int x, int y) { return form->GraphImage->Buffer().ScanLine(y)[x] & 0xFFFFFF; };
    const int w = form->GraphImage->Width(), h = form->GraphImage->Height();
    form->Calib.TMax = FLT_MAX;
    form->DrawCurve();
    // Without an upper limit there is no temperature scale, so the middle and the margin are both
    // plain grey.
    EXPECT_EQ(pixel(w / 2, h / 2), 0x808080u);
    EXPECT_EQ(pixel(5, h - 5), 0x808080u);

    form->Calib.TMax = 500;
    SetPoints({{100, 20000}});
    form->DrawCurve();
    EXPECT_EQ(pixel(w / 2, 5), 0xFFFFFFu);
    // The point's yellow marker with its green frame.
    const int pw = w - 80;
    // The plot has a margin of 40 pixels on the left and right, and 65536 signal steps share the
    // width between. With an image 480 wide, 20000 falls at 20000 * 400 / 65536 + 40 = 162.
    const int px = 20000 * pw / 65536 + 40;
    bool yellow = false;
    // The height of the marker depends on the temperature scale, so the column is searched instead
    // of one pixel being checked.
    for (int y = 10; y < h - 20 && !yellow; ++y) yellow = pixel(px, y) == 0xFFFF00u;
    EXPECT_TRUE(yellow);

    ASSERT_EQ(form->Notebook->currentIndex(), 0);
    form->ModelComboBox->setCurrentIndex(1);
    // The model number is the index in the list plus one, while the page has the same index as the
    // list entry.
    form->ModelComboBoxChange();
    EXPECT_EQ(form->Calib.Model, 2);
    EXPECT_EQ(form->Notebook->currentIndex(), 1);
    EXPECT_EQ(form->Notebook->currentWidget()->objectName().toStdString(), "Method.2");
}

TEST_F(CalibParamsFormTest, CalibrationFilesLoadWholeOrTableOnly)
{
    TempDir dir;
    const std::string file = dir.File("range.vcalib");
    form->Calib.TMin = 10;
    form->Calib.CCal1 = 1.5f;
    // The answer is queued before the click, which asks for the file name while it runs.
    services.FileAnswers.push_back({{file}});
    form->SaveBtnClick();
    ASSERT_EQ(services.FileDialogsAsked.back().Filter,
              "BRAQcam calibration files (*.vcalib)|*.vcalib|All files|*");
    std::string bytes;
    ASSERT_TRUE(ReadFileToString(file, bytes));
    // The file holds the calibration's tag and nothing around it, so the sizes must agree exactly.
    ASSERT_EQ(int(bytes.size()), form->Calib.GetTagSize());

    // No: only the table.
    form->Calib.TMin = 0;
    form->Calib.CCal1 = 0;
    // Changed after saving, so that the old value can only come back from the file.
    form->Calib.Table[9] = 1234.5f;
    services.FileAnswers.push_back({{file}});
    services.Answers.push_back(IDNO);
    form->LoadBtnClick();
    EXPECT_EQ(services.Boxes.back().text, "Load all parameters ?");
    EXPECT_EQ(form->Calib.TMin, 0.0f);
    EXPECT_EQ(form->Calib.CCal1, 0.0f);
    // The value the fixture gave entry 9, -40 + 2.5 * 9, is back, while the two parameters above
    // keep the zeros set after saving.
    EXPECT_FLOAT_EQ(form->Calib.Table[9], -17.5f);
    // Yes: everything.
    services.FileAnswers.push_back({{file}});
    services.Answers.push_back(IDYES);
    form->LoadBtnClick();
    EXPECT_EQ(form->Calib.TMin, 10.0f);
    EXPECT_FLOAT_EQ(form->Calib.CCal1, 1.5f);

    // Refusals, the calibration unchanged each time.
    const VCalib kept = form->Calib;
    // Made from the bytes of a good file, so the refusal is due to the missing end and not to the
    // contents.
    dir.Write("short.vcalib", bytes.substr(0, 6));
    dir.Write("cut.vcalib", bytes.substr(0, bytes.size() - 10));
    dir.Write("other.vcalib", std::string("\x81\x07\x00\x00\x00\x00\x00\x08", 8));
    std::string huge = dir.File("huge.vcalib");
    dir.Write("huge.vcalib", bytes);
    // Stretches a valid file to 64 MiB and one byte, 67108865 in all. Its beginning would still
    // load, so it is the size that gets it refused, and as a read error, not as a bad format.
    ASSERT_EQ(::truncate(huge.c_str(), (std::int64_t(64) << 20) + 1), 0);
    const struct {
        std::string file;
        const char* message;
    } refusals[] = {{dir.File("short.vcalib"), "Invalid file format !"},
                    {dir.File("cut.vcalib"), "Invalid file format !"},
                    {dir.File("other.vcalib"), "Invalid file format !"},
                    {dir.File("missing.vcalib"), "Read error !"},
                    {huge, "Read error !"}};
    for (const auto& r : refusals) {
        services.FileAnswers.push_back({{r.file}});
        form->LoadBtnClick();
        EXPECT_EQ(services.Boxes.back().text, r.message) << r.file;
        EXPECT_EQ(form->Calib, kept) << r.file;
    }
}

TEST_F(CalibParamsFormTest, OkWritesTheTableFileAndSaysWhenItCannot)
{
    form->Calib.Table[0] = 21.26f;
    form->Calib.Table[1] = -1.26f;
    form->Calib.Table[2] = 3276.8f;
    form->OkBtnClick();
    EXPECT_EQ(form->ModalResult(), mrOk);
    std::string bytes;
    ASSERT_TRUE(ReadFileToString(TCalibParamsForm::TableFileName(), bytes));
    // 256 entries of two bytes each, with nothing before or after them.
    ASSERT_EQ(bytes.size(), 512u);
    EXPECT_EQ(bytes.substr(0, 6), std::string("\xD5\x00\xF4\xFF\xFF\x7F", 6));
    EXPECT_TRUE(services.Boxes.empty());

    // A folder in the file's place cannot be replaced: the failure is told.
    ASSERT_TRUE(DeleteFile(TCalibParamsForm::TableFileName()));
    // The folder must be removed again at the end of the test, or later writes of the table file
    // would fail too.
    ASSERT_TRUE(ForceDirectories(TCalibParamsForm::TableFileName()));
    form->OkBtnClick();
    ASSERT_EQ(services.Boxes.size(), 1u);
    EXPECT_EQ(services.Boxes[0].text, "Write error !");
    // A table file that could not be written is reported, but it does not take back the OK.
    EXPECT_EQ(form->ModalResult(), mrOk);
    ::rmdir(TCalibParamsForm::TableFileName().c_str());
}

TEST_F(CalibParamsFormTest, PointsTextThroughTheButtons)
{
    TempDir dir;
    // The first point fills the further temperatures too, so the export has to keep their order:
    // 26 must come back as TOpt.
    SetPoints({{20, 1000, 25, 26, 27}, {40, 3000}});
    services.FileAnswers.push_back({{dir.File("points.csv")}});
    form->CalibExportBtnClick();
    EXPECT_EQ(services.FileDialogsAsked.back().DefaultExt, "csv");
    // Emptied first, so the points found after the import can only have come from the file.
    form->CalibClearBtnClick();
    services.FileAnswers.push_back({{dir.File("points.csv")}});
    form->CalibImportBtnClick();
    ASSERT_EQ(form->PointCount, 2);
    EXPECT_EQ(form->Points[1].ADC, 3000);
    EXPECT_FLOAT_EQ(form->Points[0].TOpt, 26.0f);
    EXPECT_EQ(form->CalibStringGrid->rowCount(), 2);
    // An empty file changes nothing.
    dir.Write("empty.csv", "");
    services.FileAnswers.push_back({{dir.File("empty.csv")}});
    form->CalibImportBtnClick();
    EXPECT_EQ(form->PointCount, 2);
}

TEST_F(CalibParamsFormTest, RecalculationThroughItsDialog)
{
    // This curve rises by 500 per degree, so it puts 25 at 12500 and 55 at 27500. The dialog is
    // given 12000 and 28000 for the same temperatures, and the recalculation has to bring the
    // curve to them.
    SetPoints({{20, 10000}, {40, 20000}, {60, 30000}});
    TRecalcCalibParamsForm* dialog = RecalcCalibParamsForm;
    const auto enter = [dialog](QLineEdit* edit, const char* text) {
        edit->setText(text);
        dialog->AnyEditExit(edit);
    };
    // OK stays disabled until all six values are in, the second signal last.
    InModal([&] {
        enter(dialog->Temp1Edit, "25");
        enter(dialog->ADC1Edit, "12000");
        enter(dialog->Temp2Edit, "55");
        enter(dialog->TAmbEdit, "22");
        enter(dialog->EmisEdit, "1");
        EXPECT_FALSE(dialog->OkBtn->isEnabled());
        enter(dialog->ADC2Edit, "28000");
        EXPECT_TRUE(dialog->OkBtn->isEnabled());
        dialog->OkBtn->click();
    });
    form->RecalcTableBtnClick();
    EXPECT_TRUE(services.Boxes.empty());
    // The measured span of 16000 against 15000 on the curve gives a factor of 16/15. So 10000
    // becomes 12000 - 2500 * 16/15 = 9333.3 and 30000 becomes 12000 + 17500 * 16/15 = 30666.7,
    // both cut to an integer.
    EXPECT_EQ(form->Points[0].ADC, 9333);
    EXPECT_EQ(form->Points[2].ADC, 30666);
    EXPECT_EQ(form->CalibStringGrid->item(2, 2)->text().toStdString(), "30666");

    // Bounds of the dialog's edits; a bad text stores nothing, an empty one clears.
    const struct {
        QLineEdit* edit;
        const char* text;
        const char* shown;
    } entries[] = {{dialog->Temp1Edit, "-30", "-20.0"},  {dialog->Temp2Edit, "1600", "1500.0"},
                   {dialog->ADC1Edit, "70000", "65535"}, {dialog->ADC2Edit, "-5", "0"},
                   {dialog->TAmbEdit, "150", "100.0"},   {dialog->EmisEdit, "0.05", "0.100"},
                   {dialog->EmisEdit, "abc", "abc"},     {dialog->EmisEdit, "", ""}};
    for (const auto& e : entries) {
        enter(e.edit, e.text);
        EXPECT_EQ(e.edit->text().toStdString(), e.shown) << e.text;
    }
    // The last row emptied EmisEdit, and one missing value is enough to disable OK.
    EXPECT_FALSE(dialog->OkBtn->isEnabled());

    // Refused: the message is shown and the points stay.
    dialog->Values = {30, 12000, 35, 28000, 22, 1};
    // A click on a disabled button does nothing, so this also needs the dialog to enable OK from
    // the stored values when it opens.
    InModal([dialog] { dialog->OkBtn->click(); });
    form->RecalcTableBtnClick();
    ASSERT_EQ(services.Boxes.size(), 1u);
    EXPECT_EQ(services.Boxes[0].text, "Za mała różnica temperatur pomiędzy punktami kalibracyjnymi !");
    EXPECT_EQ(services.Boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
    // 9333 is the result of the first recalculation, so the refused one changed nothing.
    EXPECT_EQ(form->Points[0].ADC, 9333);
}

TEST_F(CalibParamsFormTest, PointDialogClampsItsEntries)
{
    TCalibPointForm* dialog = CalibPointForm;
    // The rows share one point and build on each other, so each also checks that the other field
    // kept its value: -100 from the fourth row must still be there after the two refused texts.
    const struct {
        QLineEdit* edit;
        const char* text;
        float temp;
        int adc;
    } cases[] = {{dialog->ADCEdit, "70000", 0, 65535}, {dialog->ADCEdit, "-5", 0, 0},
                 {dialog->TempEdit, "2500", 2000, 0},  {dialog->TempEdit, "-150", -100, 0},
                 {dialog->TempEdit, "", -100, 0},      {dialog->ADCEdit, "12.5", -100, 0}};
    for (const auto& c : cases) {
        c.edit->setText(c.text);
        dialog->AnyEditExit(c.edit);
        EXPECT_EQ(dialog->Point.Temp, c.temp) << c.text;
        EXPECT_EQ(dialog->Point.ADC, c.adc) << c.text;
    }
    // A text that reads as no number is refused with a beep and stays where
    // it was typed.
    EXPECT_EQ(services.Beeps, 2);
    EXPECT_EQ(dialog->TempEdit->text().toStdString(), "");
    EXPECT_EQ(dialog->ADCEdit->text().toStdString(), "12.5");
}

TEST_F(CalibParamsFormTest, MeasurementGridAndCentreSignal)
{
    TCPointFromDeviceForm* dialog = CPointFromDeviceForm;
    dialog->Show();
    EXPECT_EQ(dialog->InfoPanel->text().toStdString(), "Ustalanie trybu pracy");
    // The dialog opens before anything has been measured, so the result cells hold dashes instead
    // of numbers.
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(dialog->StringGrid1->item(4, c)->text().toStdString(), "---");
    EXPECT_EQ(dialog->StringGrid1->item(2, 0)->text().toStdString(), "BlackBody");

    // The window round the centre of each frame's own window; a frame with
    // no sample there is left out rather than divided by.
    VFrame centred;
    // In this frame a block of 16 by 16 samples round the centre (192, 144) is 1000 and the rest
    // is 7, so a window that is shifted or too large pulls the mean down.
    ASSERT_TRUE(centred.SetGeometry(384, 288, TRect(0, 0, 384, 288)));
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 384; ++x) centred.SetPixel(x, y, std::uint16_t(x >= 184 && x < 200 && y >= 136 && y < 152 ? 1000 : 7));
    VFrame small;
    ASSERT_TRUE(small.SetGeometry(64, 48, TRect(0, 0, 64, 48)));
    for (int i = 0; i < 64 * 48; ++i) small.SetPixelByIndex(i, 2000);
    VFrame empty;
    ASSERT_TRUE(empty.SetGeometry(384, 288, TRect(0, 0, 384, 288)));
    // The frame keeps its valid size but has no samples, so a check of the size alone would not
    // catch it.
    empty.Samples.clear();
    dialog->Frames[0] = centred;
    dialog->Frames[1] = small;
    dialog->Frames[2] = empty;
    dialog->FrameCount = 3;
    // The two usable frames give (1000 + 2000) / 2 = 1500. Counting the empty one as zero would
    // give 1000.
    EXPECT_EQ(dialog->MeanCentreSignal(), 1500);
    dialog->FrameCount = 0;
    // Without frames there is nothing to divide by, and the result is 0 even though old frames are
    // still stored.
    EXPECT_EQ(dialog->MeanCentreSignal(), 0);
    dialog->Hide();
}

}  // namespace
