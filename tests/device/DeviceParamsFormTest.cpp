// The device parameters editor with its lens and range dialogs: the mask
// edits, the lens and range commands and the *.vdevinfo file.
#include <QApplication>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <gtest/gtest.h>

#include <cfloat>

#include "core/device/MeasureConfig.h"
#include "core/settings/Preferences.h"
#include "core/text/Units.h"
#include "device/DeviceFiles.h"
#include "device/DeviceParamsForm.h"
#include "device/LensEditForm.h"
#include "device/RangeParamsForm.h"
#include "device/StringGrid.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/EnglishLanguage.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LongLanguage.h"
#include "tests/support/WhenModal.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"

namespace {

// Drives the device parameters editor and its lens and range dialogs through their own handlers,
// buttons and keys, then checks the stored parameters, the grids and the messages. The forms are
// globals, created anew before a test and destroyed after it. The scripted services stand in for
// file dialogs, message boxes and the clock, so a test queues its file answers before the click
// that uses them and reads the messages afterwards. A modal dialog blocks its caller, so what
// happens inside it is handed to WhenModal before the call that opens it.
class DeviceParamsFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The application object has to exist before CreateForm, since Qt widgets cannot be built
        // without one. Preferences are global too, and one test changes the temperature unit, so
        // they start from the defaults.
        TestApplication();
        Preferences.SetDefaults();
        Application->CreateForm(DeviceParamsForm);
        Application->CreateForm(LensEditForm);
        Application->CreateForm(RangeParamsForm);
        form = DeviceParamsForm;
    }
    void TearDown() override { Application->DestroyForms(); }

    // Three lenses and range entries (range, lens) as given.
    void UseLensesAndRanges(std::vector<std::pair<int, int>> ranges)
    {
        // This is the editor's own data, not a copy. Writing to it goes past the controls, so the
        // Refresh at the end is needed before grids or buttons are looked at.
        VDeviceParams& p = form->DeviceParams;
        p.Clear();
        p.DeviceSerial = 123456;
        p.LensesCount = 3;
        for (int k = 0; k < 3; ++k) p.LensNames[k].Set("Lens " + std::to_string(k + 1));
        // Clears the slots behind the given entries too: a free slot has RangeIdx -1 and FLT_MAX
        // for a limit.
        for (auto& r : p.Ranges) r = ResetRangeInfo();
        // The limits differ per entry so that moved entries can be told apart: entry 2 gets 20 to
        // 120. The caller must not pass more entries than p.Ranges has room for.
        for (std::size_t k = 0; k < ranges.size(); ++k)
            p.Ranges[k] = {ranges[k].first, ranges[k].second, float(10 * k), float(100 + 10 * k)};
        Refresh();
    }
    // What showing the dialog does.
    void Refresh()
    {
        form->RefreshLenses();
        form->RefreshRanges();
        form->RefreshControls();
    }
    // Setting the text from code moves no focus, so the exit handler that converts the text is
    // called by hand. Being static, it reaches the form through the global.
    static void Type(QLineEdit* edit, const char* text)
    {
        edit->setText(text);
        DeviceParamsForm->AnyMaskEditExit(edit);
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it outlives the
    // forms.
    ScriptedServices services;
    TDeviceParamsForm* form = nullptr;
};

// Lens 0 goes, and with it (0,0) and (1,0). The remaining lens indices drop by one: (0,1) becomes
// (0,0), (0,2) becomes (0,1) and (1,2) becomes (1,1), in their old order.
TEST_F(DeviceParamsFormTest, RemovingALensRemovesItsRangesAndRenumbersTheOthers)
{
    UseLensesAndRanges({{0, 0}, {0, 1}, {1, 0}, {0, 2}, {1, 2}});
    // RangesCount counts distinct range numbers, here 0 and 1, while GetRangesCount counts the
    // entries, here five.
    EXPECT_EQ(form->DeviceParams.RangesCount, 2);
    SelectDataRow(form->LensesStringGrid, 0);
    // The handler below is called directly and would run even with the button disabled, so the
    // button's state is checked separately.
    ASSERT_TRUE(form->LensRemoveBtn->isEnabled());
    form->LensRemoveBtnClick();

    const VDeviceParams& p = form->DeviceParams;
    EXPECT_EQ(p.LensesCount, 2);
    EXPECT_EQ(p.LensNames[0].Text(), "Lens 2");
    EXPECT_EQ(p.LensNames[1].Text(), "Lens 3");
    EXPECT_TRUE(p.LensNames[2].Empty());
    ASSERT_EQ(p.GetRangesCount(), 3);
    const std::pair<int, int> left[] = {{0, 0}, {0, 1}, {1, 1}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(p.Ranges[k].RangeIdx, left[k].first) << k;
        EXPECT_EQ(p.Ranges[k].LensIdx, left[k].second) << k;
    }
    // The slot behind the last remaining entry must be reset, or the removed entries' old data
    // would still read as a range.
    EXPECT_EQ(p.Ranges[3].RangeIdx, -1);
    EXPECT_EQ(p.Ranges[3].TMin, FLT_MAX);
    EXPECT_EQ(p.RangesCount, 2);
    // Lens and range columns count from 1.
    EXPECT_EQ(form->RangesStringGrid->rowCount(), 4);
    // Row 0 is the header, so row 3 is the third entry, (1,1), shown as 2 and 2.
    EXPECT_EQ(Cell(form->RangesStringGrid, 0, 3), "2");
    EXPECT_EQ(Cell(form->RangesStringGrid, 1, 3), "2");
    EXPECT_EQ(Cell(form->LensesStringGrid, 1, 2), "Lens 3");
}

TEST_F(DeviceParamsFormTest, MaskEditsConvertTheirFieldsAndGiveBackTheStoredValueOtherwise)
{
    UseLensesAndRanges({{0, 0}});
    VDeviceParams& p = form->DeviceParams;
    // The serial number is split over two edits: 1234 * 100 + 56 = 123456. Leaving either edit
    // replaces its own part and keeps the other, so "07" in the second gives 123407.
    Type(form->Serial1MaskEdit, "1234");
    Type(form->Serial2MaskEdit, "56");
    EXPECT_EQ(p.DeviceSerial, 123456);
    struct Case {
        QLineEdit* edit;
        const char* typed;
        // A pointer to member lets one loop check different fields. The rows share one set of
        // parameters and run in order, so a refused row expects the value an earlier row stored.
        std::int32_t VDeviceParams::*field;
        std::int32_t stored;
        // The text after leaving the edit. Refused input stays as typed, with the mask's
        // separators: "02.2" reads "02.2.". An accepted version packs its parts as 2 * 1000000 +
        // 29 * 1000 + 15 = 2029015.
        const char* shown;
    } cases[] = {
        {form->Serial1MaskEdit, "12", &VDeviceParams::DeviceSerial, 123456, "12"},  // incomplete: refused
        {form->Serial2MaskEdit, "07", &VDeviceParams::DeviceSerial, 123407, "07"},
        {form->FpaSerialMaskEdit, "000004711", &VDeviceParams::FpaSerial, 4711, "000004711"},
        {form->SoftwareMaskEdit, "02.29.015", &VDeviceParams::SoftVer, 2029015, "02.29.015"},
        {form->SoftwareMaskEdit, "02.2", &VDeviceParams::SoftVer, 2029015, "02.2."},
        {form->HardwareMaskEdit, "01.00.001", &VDeviceParams::DeviceVer, 1000001, "01.00.001"},
        {form->CamX0MaskEdit, "0320", &VDeviceParams::CamX0, 320, "0320"},
        {form->CamY0MaskEdit, "", &VDeviceParams::CamY0, VDeviceParams::NoValue, ""},
        {form->ShutterTimeMaskEdit, "0120", &VDeviceParams::ShutterTime, 120, "0120"},
    };
    for (const Case& c : cases) {
        Type(c.edit, c.typed);
        EXPECT_EQ(p.*c.field, c.stored) << c.typed;
        EXPECT_EQ(c.edit->text().toStdString(), c.shown) << c.typed;
    }

    // The date: year, month and day; an impossible one is not taken.
    const std::string date = ManufactDateText(EncodeDate(2024, 5, 17));
    // Compares the digits alone and skips positions 4 and 7, so the test does not depend on the
    // separator.
    EXPECT_EQ(date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2), "20240517");
    Type(form->ManufactMaskEdit, date.c_str());
    EXPECT_EQ(p.ManufactDate, EncodeDate(2024, 5, 17));
    std::string impossible = date;
    // Turns the date into 30 February 2024, which has the right shape but does not exist, so the
    // mask alone cannot refuse it.
    impossible.replace(5, 2, "02").replace(8, 2, "30");
    Type(form->ManufactMaskEdit, impossible.c_str());
    EXPECT_EQ(p.ManufactDate, EncodeDate(2024, 5, 17));
    EXPECT_EQ(form->ManufactMaskEdit->displayText().toStdString(), impossible) << "refused where it was typed";
    services.Clock.now = EncodeDateTime(2026, 12, 13, 7, 8, 9, 0);
    form->TodayBtnClick();
    // The button stores the clock's full value, time of day included, not just the date.
    EXPECT_EQ(p.ManufactDate, services.Clock.now);
}

// Builds up from an empty device: a lens makes New range available, and a range then makes OK
// available. The handlers behind the buttons are checked for the same limits.
TEST_F(DeviceParamsFormTest, ButtonsFollowLensesRangesAndSelection)
{
    VDeviceParams& p = form->DeviceParams;
    p.Clear();
    Refresh();
    EXPECT_TRUE(form->LensNewBtn->isEnabled());
    EXPECT_FALSE(form->RangeNewBtn->isEnabled());  // no lens yet
    EXPECT_FALSE(form->OkBtn->isEnabled());
    EXPECT_FALSE(form->LensRemoveBtn->isEnabled());

    // A new lens through the lens dialog, which keeps its last name.
    WhenModal(LensEditForm, [] {
        // Index 3 stands for a name of one's own, which is how the dialog opens when the name
        // matches no preset.
        EXPECT_EQ(LensEditForm->LensIndex, 3);
        LensEditForm->Lens2RadioButton->click();
        LensEditForm->OkBtn->click();
    });
    form->LensNewBtnClick();
    EXPECT_EQ(p.LensesCount, 1);
    EXPECT_EQ(p.LensNames[0].Text(), "60mm F/1.1");
    EXPECT_TRUE(form->RangeNewBtn->isEnabled());
    EXPECT_FALSE(form->OkBtn->isEnabled());  // no range yet

    // A new range, and the same range and lens again: OK says so before the
    // dialog closes, which keeps what was typed until Cancel.
    for (int pass = 0; pass < 2; ++pass) {
        WhenModal(RangeParamsForm, [this, pass] {
            TRangeParamsForm* r = RangeParamsForm;
            EXPECT_TRUE(r->RangeComboBox->isEnabled());
            EXPECT_FALSE(r->OkBtn->isEnabled());
            // Range and lens are set directly in the data, so the two limits are all that is left
            // to enter.
            r->Range.RangeIdx = r->Range.LensIdx = 0;
            r->TMinEdit->setText("-20");
            r->AnyEditExit(r->TMinEdit);
            r->TMaxEdit->setText("150");
            r->AnyEditExit(r->TMaxEdit);
            ASSERT_TRUE(r->OkBtn->isEnabled());
            r->OkBtn->click();
            // The first pass stores the entry and the dialog closes. The second enters the same
            // range and lens, so OK must raise the message and leave the dialog open.
            if (pass == 0) return;
            EXPECT_EQ(services.Boxes.size(), 1u);
            EXPECT_TRUE(r->Visible()) << "the dialog closed before the message";
            EXPECT_EQ(r->TMaxEdit->text().toStdString(), "150.0");
            // Without this the dialog would stay open and RangeNewBtnClick would not return.
            r->CancelBtn->click();
        });
        form->RangeNewBtnClick();
    }
    ASSERT_EQ(services.Boxes.size(), 1u);
    EXPECT_EQ(services.Boxes[0].text, "Range already defined !");
    EXPECT_EQ(p.GetRangesCount(), 1);
    EXPECT_EQ(p.RangesCount, 1);
    EXPECT_TRUE(form->OkBtn->isEnabled());

    // Sixteen lenses: no more.
    p.LensesCount = 16;
    form->RefreshControls();
    EXPECT_FALSE(form->LensNewBtn->isEnabled());
    // Called although the button is disabled: the handler itself must refuse a seventeenth lens,
    // and without opening the dialog, as nothing here is waiting to close it.
    form->LensNewBtnClick();
    EXPECT_EQ(p.LensesCount, 16);
}

TEST_F(DeviceParamsFormTest, LensDialogChoosesThePresetOfTheNameOrTheOwnName)
{
    TLensEditForm* lens = LensEditForm;
    struct Case {
        const char* name;
        int index;
    } cases[] = {{"60mm F/1.1", 1}, {"35mm F/1", 0}, {"60mm f/1.1", 3}, {"Tele", 3}};
    for (const Case& c : cases) {
        lens->LensName = c.name;
        WhenModal(lens, [&] {
            EXPECT_EQ(lens->LensIndex, c.index) << c.name;
            EXPECT_EQ(lens->LensNameEdit->isEnabled(), c.index == 3);
            if (c.index == 3) {
                EXPECT_EQ(lens->LensNameEdit->text().toStdString(), c.name);
            }
            lens->OkBtn->click();
        });
        // Returns after the OK click above, so the captured loop variable is still alive when the
        // lambda runs. The name must come back unchanged, preset or not.
        EXPECT_EQ(lens->ShowModal(), mrOk);
        EXPECT_EQ(lens->LensName, c.name);
    }
}

TEST_F(DeviceParamsFormTest, RangeLimitsConvertFromTheUnitAndKeepTheirGap)
{
    TRangeParamsForm* r = RangeParamsForm;
    auto enter = [r](QLineEdit* edit, const char* text) {
        edit->setText(text);
        r->AnyEditExit(edit);
    };
    r->Range = ResetRangeInfo();
    // With range and lens already chosen, OK depends on the two limits alone, which the last check
    // relies on.
    r->Range.RangeIdx = r->Range.LensIdx = 0;
    r->RefreshControls();
    // A limit typed while the other has none keeps its gap to the far end
    // of the scale: kept, and leaving room for the other.
    enter(r->TMaxEdit, "-250");
    // The scale runs from -200 to 2000 and the limits stay at least 10 apart. With no minimum yet,
    // the maximum is raised to -200 + 10 = -190, which leaves room for one.
    EXPECT_EQ(r->Range.TMax, -190.0f);
    enter(r->TMaxEdit, "300");
    EXPECT_EQ(r->Range.TMax, 300.0f);
    EXPECT_EQ(r->TMaxEdit->text().toStdString(), "300.0");
    // FLT_MAX means no limit set. With the maximum gone, the minimum is measured against the top
    // of the scale: 2500 becomes 2000 - 10 = 1990.
    r->Range.TMax = FLT_MAX;
    enter(r->TMinEdit, "2500");
    EXPECT_EQ(r->Range.TMin, 1990.0f);
    r->Range.TMin = FLT_MAX;
    r->RefreshControls();

    Preferences.GeneralPrefs.TempUnit = tuFahrenheit;
    enter(r->TMinEdit, "32");
    // Limits are stored in Celsius whatever the display unit: 32 degrees Fahrenheit are stored as
    // 0.
    EXPECT_EQ(r->Range.TMin, 0.0f);
    EXPECT_EQ(r->TMinUnitLabel->text().toStdString(), TemperatureUnitNames[tuFahrenheit]);
    Preferences.GeneralPrefs.TempUnit = tuCelsius;
    struct Case {
        QLineEdit* edit;
        const char* typed;
        // Both limits as expected after the row. Rows build on one another, starting from 0 to
        // 300: "5" is raised to 0 + 10, and "1995" is lowered to 2000 - 10 because the second row
        // moved the maximum to 2000.
        float tmin, tmax;
    } cases[] = {
        {r->TMaxEdit, "5", 0, 10},         // below minimum + 10
        {r->TMaxEdit, "2500", 0, 2000},    // above the top
        {r->TMinEdit, "-300", -200, 2000}, // below the bottom
        {r->TMinEdit, "1995", 1990, 2000}, // above maximum - 10
        {r->TMinEdit, "abc", 1990, 2000},  // not a number
    };
    for (const Case& c : cases) {
        enter(c.edit, c.typed);
        EXPECT_FLOAT_EQ(r->Range.TMin, c.tmin) << c.typed;
        EXPECT_FLOAT_EQ(r->Range.TMax, c.tmax) << c.typed;
    }
    EXPECT_EQ(r->TMinEdit->text().toStdString(), "abc") << "refused where it was typed";
    // The refused text does not disable OK, because the stored limits, 1990 and 2000, are still
    // valid.
    EXPECT_TRUE(r->OkBtn->isEnabled());
}

// Whether the combo box paints its text field blank: each row of it one
// colour (the style shades it from top to bottom), so no item's text and
// no placeholder.
bool PaintsNoChoice(QComboBox* box)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    // Asks the style where the text field lies, then trims two pixels from each side so that the
    // frame does not count as content.
    const QRect field =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).adjusted(2, 2, -2, -2);
    const QImage image = box->grab().toImage();
    for (int y = field.top(); y <= field.bottom(); ++y)
        for (int x = field.left(); x <= field.right(); ++x)
            if (image.pixel(x, y) != image.pixel(field.left(), y)) return false;
    // An empty field gives the loops nothing to compare, so it must not pass as blank.
    return !field.isEmpty();
}

// Range > New as the user meets it, in English and in the long language,
// opened twice each: no range and no lens chosen, shown as blank lists, and
// OK disabled with the reason in words until the user has chosen both with
// the keys and typed both limits; then OK stores the entry.
TEST_F(DeviceParamsFormTest, NewRangeShowsNoChoiceAndTellsWhatOkWaitsFor)
{
    for (const bool longLanguage : {false, true}) {
        SCOPED_TRACE(longLanguage ? "Long" : "English");
        if (longLanguage)
            LoadLongLanguage();
        else
            LoadEnglishLanguage();
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(opening);
            // Goes back to a single entry before each opening, so the counts checked below do not
            // depend on the round before.
            UseLensesAndRanges({{0, 0}});
            TRangeParamsForm* r = RangeParamsForm;
            // Set inside the lambda and checked after the click, since the expectations in there
            // would prove nothing if the dialog had never opened.
            bool shown = false;
            WhenModal(r, [&] {
                shown = true;
                r->activateWindow();
                // Keyboard focus takes effect in the active window, so the keys must wait for the
                // activation.
                ASSERT_TRUE(WaitUntil([r] { return QApplication::activeWindow() == r; }));
                // Keys go to the window, not to a chosen widget, so Qt passes them to whatever has
                // the focus, as for a real user.
                const auto key = [r](Qt::Key k) { QTest::keyClick(r->windowHandle(), k); };
                const auto type = [r](const char* text) {
                    for (const char* c = text; *c; ++c) QTest::keyClick(r->windowHandle(), *c);
                };
                for (QComboBox* box : {r->RangeComboBox, r->LensComboBox}) {
                    EXPECT_TRUE(box->isEnabled());
                    EXPECT_EQ(box->currentIndex(), -1);
                    EXPECT_TRUE(PaintsNoChoice(box)) << box->objectName().toStdString();
                }
                EXPECT_FALSE(r->OkBtn->isEnabled());
                EXPECT_TRUE(r->MissingLabel->isVisible());
                EXPECT_EQ(r->MissingLabel->text().toStdString(),
                          "Choose a range. Choose a lens. Type the minimum temperature. Type the maximum temperature.");

                // The second range number and the third lens, with the keys.
                r->RangeComboBox->setFocus(Qt::TabFocusReason);
                // From no choice, index -1, the first Down selects item 0 and the second item 1.
                // Three of them in the lens list end at index 2.
                key(Qt::Key_Down);
                key(Qt::Key_Down);
                r->LensComboBox->setFocus(Qt::TabFocusReason);
                for (int i = 0; i < 3; ++i) key(Qt::Key_Down);
                EXPECT_EQ(r->Range.RangeIdx, 1);
                EXPECT_EQ(r->Range.LensIdx, 2);
                EXPECT_FALSE(PaintsNoChoice(r->LensComboBox)) << "the chosen lens is not shown";
                EXPECT_EQ(r->MissingLabel->text().toStdString(),
                          "Type the minimum temperature. Type the maximum temperature.");
                EXPECT_FALSE(r->OkBtn->isEnabled());

                r->TMinEdit->setFocus(Qt::TabFocusReason);
                type("-20");
                // Tab does two jobs: leaving the edit stores the minimum, and the focus moves to
                // the maximum, where the next text is typed.
                key(Qt::Key_Tab);
                EXPECT_EQ(r->MissingLabel->text().toStdString(), "Type the maximum temperature.");
                type("150");
                key(Qt::Key_Tab);
                EXPECT_TRUE(r->OkBtn->isEnabled());
                EXPECT_FALSE(r->MissingLabel->isVisible());
                // The first opening stores the entry and the second cancels. The second also shows
                // that nothing chosen in the first is left in the dialog.
                if (opening == 1)
                    QTest::mouseClick(r->OkBtn, Qt::LeftButton);
                else
                    QTest::mouseClick(r->CancelBtn, Qt::LeftButton);
                // If the click did not close the dialog, it is ended here so that the test fails
                // instead of hanging.
                if (r->Visible()) r->SetModalResult(mrAbort);
            });
            QTest::mouseClick(form->RangeNewBtn, Qt::LeftButton);
            EXPECT_TRUE(shown);
            const VDeviceParams& p = form->DeviceParams;
            ASSERT_EQ(p.GetRangesCount(), opening == 1 ? 2 : 1);
            if (opening == 1) {
                EXPECT_EQ(p.Ranges[1].RangeIdx, 1);
                EXPECT_EQ(p.Ranges[1].LensIdx, 2);
                EXPECT_FLOAT_EQ(p.Ranges[1].TMin, -20.0f);
                EXPECT_FLOAT_EQ(p.Ranges[1].TMax, 150.0f);
            }
        }
    }
    // The loop ends with the long language loaded, and other tests in this process compare English
    // texts.
    Preferences.Language = 0;
    ApplyLanguageToNameTables();
}

TEST_F(DeviceParamsFormTest, DeviceInfoFilesRoundTripAndBadFilesLeaveTheParameters)
{
    TempDir dir;
    UseLensesAndRanges({{0, 0}, {1, 0}, {0, 2}});
    form->DeviceParams.ManufactDate = EncodeDate(2024, 5, 17);
    // The serialised bytes serve as the measure throughout: the saved file must equal them, and so
    // must the parameters after a good load or a failed one.
    const std::string saved = DeviceElementBytes(form->DeviceParams);
    services.FileAnswers.push_back({{dir.File("a.vdevinfo")}});
    form->SaveBtnClick();
    EXPECT_EQ(dir.Read("a.vdevinfo"), saved);

    // Emptied first, so that matching bytes afterwards can only come from the file.
    form->DeviceParams.Clear();
    services.FileAnswers.push_back({{dir.File("a.vdevinfo")}});
    form->LoadBtnClick();
    EXPECT_EQ(DeviceElementBytes(form->DeviceParams), saved);
    EXPECT_EQ(Cell(form->LensesStringGrid, 1, 3), "Lens 3");
    EXPECT_TRUE(services.Boxes.empty());

    // A cut file, another element, no file: the parameters stay.
    dir.Write("cut.vdevinfo", saved.substr(0, saved.size() - 1));
    VMeasureConfig other;
    other.RangeIdx = other.LensIdx = other.Resolution = 0;
    // A well-formed element of another type: being readable is not enough, it must also be the
    // right kind.
    dir.Write("other.vdevinfo", DeviceElementBytes(other));
    const struct {
        std::string file, message;
    } bad[] = {{"cut.vdevinfo", "Invalid file format !"},
               {"other.vdevinfo", "Invalid file format !"},
               {"missing.vdevinfo", "Read error !"}};
    for (const auto& b : bad) {
        services.FileAnswers.push_back({{dir.File(b.file)}});
        form->LoadBtnClick();
        ASSERT_FALSE(services.Boxes.empty());
        // Messages pile up over the loop, so the newest is the one that belongs to this file.
        EXPECT_EQ(services.Boxes.back().text, b.message) << b.file;
        EXPECT_EQ(DeviceElementBytes(form->DeviceParams), saved) << b.file;
    }

    // A save into a folder that does not exist says so; nothing else changes.
    services.Boxes.clear();
    services.FileAnswers.push_back({{dir.File("no/such/folder/a.vdevinfo")}});
    form->SaveBtnClick();
    ASSERT_EQ(services.Boxes.size(), 1u);
    EXPECT_EQ(services.Boxes[0].text, "File writing error !");
}

}  // namespace
