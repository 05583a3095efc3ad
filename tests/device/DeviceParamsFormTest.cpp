// The device parameters editor with its lens and range dialogs: the mask
// edits, the lens and range commands and the *.vdevinfo file.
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
#include "tests/support/WhenModal.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"

namespace {

class DeviceParamsFormTest : public testing::Test {
protected:
    void SetUp() override
    {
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
        VDeviceParams& p = form->DeviceParams;
        p.Clear();
        p.DeviceSerial = 123456;
        p.LensesCount = 3;
        for (int k = 0; k < 3; ++k) p.LensNames[k].Set("Lens " + std::to_string(k + 1));
        for (auto& r : p.Ranges) r = ResetRangeInfo();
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
    static void Type(QLineEdit* edit, const char* text)
    {
        edit->setText(text);
        DeviceParamsForm->AnyMaskEditExit(edit);
    }

    ScriptedServices services;
    TDeviceParamsForm* form = nullptr;
};

TEST_F(DeviceParamsFormTest, RemovingALensRemovesItsRangesAndRenumbersTheOthers)
{
    UseLensesAndRanges({{0, 0}, {0, 1}, {1, 0}, {0, 2}, {1, 2}});
    EXPECT_EQ(form->DeviceParams.RangesCount, 2);
    SelectDataRow(form->LensesStringGrid, 0);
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
    EXPECT_EQ(p.Ranges[3].RangeIdx, -1);
    EXPECT_EQ(p.Ranges[3].TMin, FLT_MAX);
    EXPECT_EQ(p.RangesCount, 2);
    // Lens and range columns count from 1.
    EXPECT_EQ(form->RangesStringGrid->rowCount(), 4);
    EXPECT_EQ(Cell(form->RangesStringGrid, 0, 3), "2");
    EXPECT_EQ(Cell(form->RangesStringGrid, 1, 3), "2");
    EXPECT_EQ(Cell(form->LensesStringGrid, 1, 2), "Lens 3");
}

TEST_F(DeviceParamsFormTest, MaskEditsConvertTheirFieldsAndGiveBackTheStoredValueOtherwise)
{
    UseLensesAndRanges({{0, 0}});
    VDeviceParams& p = form->DeviceParams;
    Type(form->Serial1MaskEdit, "1234");
    Type(form->Serial2MaskEdit, "56");
    EXPECT_EQ(p.DeviceSerial, 123456);
    struct Case {
        QLineEdit* edit;
        const char* typed;
        std::int32_t VDeviceParams::*field;
        std::int32_t stored;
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
    EXPECT_EQ(date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2), "20240517");
    Type(form->ManufactMaskEdit, date.c_str());
    EXPECT_EQ(p.ManufactDate, EncodeDate(2024, 5, 17));
    std::string impossible = date;
    impossible.replace(5, 2, "02").replace(8, 2, "30");
    Type(form->ManufactMaskEdit, impossible.c_str());
    EXPECT_EQ(p.ManufactDate, EncodeDate(2024, 5, 17));
    EXPECT_EQ(form->ManufactMaskEdit->displayText().toStdString(), impossible) << "refused where it was typed";
    services.Clock.now = EncodeDateTime(2026, 12, 13, 7, 8, 9, 0);
    form->TodayBtnClick();
    EXPECT_EQ(p.ManufactDate, services.Clock.now);
}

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
            r->Range.RangeIdx = r->Range.LensIdx = 0;
            r->TMinEdit->setText("-20");
            r->AnyEditExit(r->TMinEdit);
            r->TMaxEdit->setText("150");
            r->AnyEditExit(r->TMaxEdit);
            ASSERT_TRUE(r->OkBtn->isEnabled());
            r->OkBtn->click();
            if (pass == 0) return;
            EXPECT_EQ(services.Boxes.size(), 1u);
            EXPECT_TRUE(r->Visible()) << "the dialog closed before the message";
            EXPECT_EQ(r->TMaxEdit->text().toStdString(), "150.0");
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
    r->Range.RangeIdx = r->Range.LensIdx = 0;
    r->RefreshControls();
    // No maximum while the minimum has none.
    enter(r->TMaxEdit, "300");
    EXPECT_EQ(r->Range.TMax, FLT_MAX);
    EXPECT_EQ(r->TMaxEdit->text().toStdString(), "");

    Preferences.GeneralPrefs.TempUnit = tuFahrenheit;
    enter(r->TMinEdit, "32");
    EXPECT_EQ(r->Range.TMin, 0.0f);
    EXPECT_EQ(r->TMinUnitLabel->text().toStdString(), TemperatureUnitNames[tuFahrenheit]);
    Preferences.GeneralPrefs.TempUnit = tuCelsius;
    struct Case {
        QLineEdit* edit;
        const char* typed;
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
    EXPECT_TRUE(r->OkBtn->isEnabled());
}

TEST_F(DeviceParamsFormTest, DeviceInfoFilesRoundTripAndBadFilesLeaveTheParameters)
{
    TempDir dir;
    UseLensesAndRanges({{0, 0}, {1, 0}, {0, 2}});
    form->DeviceParams.ManufactDate = EncodeDate(2024, 5, 17);
    const std::string saved = DeviceElementBytes(form->DeviceParams);
    services.FileAnswers.push_back({{dir.File("a.vdevinfo")}});
    form->SaveBtnClick();
    EXPECT_EQ(dir.Read("a.vdevinfo"), saved);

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
