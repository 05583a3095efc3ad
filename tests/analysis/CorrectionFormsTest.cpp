// The user-correction and area-calibration dialogs: their bounds, the raw
// offset, and the project window's commands that apply them to the frames.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>

#include <algorithm>

#include "analysis/AreaCalibrateForm.h"
#include "analysis/UserCorrectionForm.h"
#include "core/records/QuirnRecord.h"
#include "core/text/Units.h"
#include "tests/analysis/ToolWindowSupport.h"

class UserCorrectionFormTest : public ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        Application->CreateForm(UserCorrectionForm);
        form = UserCorrectionForm;
        form->ApplyLanguage();
    }
    std::string Type(const char* text)
    {
        form->CorrectionEdit->setText(text);
        form->CorrectionEditExit();
        return form->CorrectionEdit->text().toStdString();
    }
    TUserCorrectionForm* form = nullptr;
};

TEST_F(UserCorrectionFormTest, BothTabsBoundTheirValues)
{
    form->Refresh();
    EXPECT_EQ(form->TabControl->currentIndex(), 0);
    EXPECT_EQ(form->ScaleLabels[0]->text().toStdString(), "-100°C");
    EXPECT_EQ(form->ScaleLabels[2]->text().toStdString(), "0");
    EXPECT_EQ(Type("150"), "100.0");
    form->CorrectionSB->setValue(-12);
    EXPECT_FLOAT_EQ(form->TempCorrection, -12.0f);
    EXPECT_EQ(form->CorrectionEdit->text().toStdString(), "-12.0");

    form->TabControl->setCurrentIndex(1);
    EXPECT_EQ(form->Mode, 1);
    EXPECT_FALSE(form->UnitLabel->isVisibleTo(form));
    EXPECT_EQ(form->ScaleLabels[4]->text().toStdString(), "+20000");
    EXPECT_EQ(Type("-30000"), "-20000");
    EXPECT_EQ(form->CorrectionSB->value(), -100);
    form->CorrectionSB->setValue(37);
    EXPECT_EQ(form->RawCorrection, 7400);
    EXPECT_EQ(services.Beeps, 0);
    // Text that is no value is refused where it was typed.
    EXPECT_EQ(Type("1.5"), "1.5");
    EXPECT_EQ(form->RawCorrection, 7400);
    EXPECT_EQ(services.Beeps, 1);
    // The temperature value stays while the other tab shows.
    form->TabControl->setCurrentIndex(0);
    EXPECT_EQ(form->CorrectionEdit->text().toStdString(), "-12.0");
}

TEST_F(UserCorrectionFormTest, RawCorrectionCommandSaturatesEveryCode)
{
    VQuirnRecord* record = Select("IR000001");
    ASSERT_TRUE(record);
    WindowRegistry.Main.SelectRecords = [record](TMDIChild&, RecordChoiceFlags) {
        return std::optional<std::vector<VRecord*>>(std::vector<VRecord*>{record});
    };
    VSamplePlane& s = record->Frames.GetFrame(0)->Samples;
    s[0] = 65500;
    s[1] = 40;
    const std::uint16_t other = s[2];
    auto run = [&](const char* offset, bool raw) {
        QTimer::singleShot(0, [this, offset, raw] {
            form->TabControl->setCurrentIndex(raw ? 1 : 0);
            Type(offset);
            form->OKBtn->click();
        });
        window->VImageRawCorrectionItemClick();
    };
    run("100", true);
    EXPECT_EQ(s[0], 65535);
    EXPECT_EQ(s[1], 140);
    EXPECT_EQ(s[2], other + 100);
    EXPECT_TRUE(window->Modified);
    s[1] = 40;
    run("-100", true);
    EXPECT_EQ(s[0], 65435);
    EXPECT_EQ(s[1], 0);
    EXPECT_EQ(services.Boxes.size(), 2u);

    // OK on the Temperature tab applies the raw value that the other tab
    // holds; the temperature typed there stays in the dialog only.
    window->Modified = false;
    run("5", false);
    EXPECT_FLOAT_EQ(form->TempCorrection, 5.0f);
    EXPECT_EQ(s[0], 65335);
    EXPECT_TRUE(window->Modified);
    EXPECT_EQ(services.Boxes.size(), 3u);
    // Cancel applies nothing.
    window->Modified = false;
    QTimer::singleShot(0, [this] { form->CancelBtn->click(); });
    window->VImageRawCorrectionItemClick();
    EXPECT_EQ(s[0], 65335);
    EXPECT_FALSE(window->Modified);
}

class AreaCalibrateFormTest : public ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        Application->CreateForm(AreaCalibrateForm);
        form = AreaCalibrateForm;
        form->ApplyLanguage();
        record = Select("IR000001");
        ASSERT_TRUE(record);
        // At 1 m the atmosphere transmits everything.
        record->MeasureParams.Dist = 1.0f;
        ASSERT_FLOAT_EQ(record->GetAtmTransmission(), 1.0f);
    }
    TAreaCalibrateForm* form = nullptr;
    VQuirnRecord* record = nullptr;
};

TEST_F(AreaCalibrateFormTest, OffsetFromTheTemperatureDifference)
{
    record->MeasureParams.Emis = 0.5f;
    form->Record = record;
    form->MeasuredTemp = form->RealTemp = 30.0f;
    form->Refresh();
    EXPECT_EQ(form->RawOffset, 0);
    EXPECT_EQ(form->TempRealEdit->text().toStdString(), "30.00");
    EXPECT_EQ(form->AreaPanel->text().toStdString(), record->Areas.GetSelected()->GetDescription());

    form->TempRealEdit->setText("40");
    form->TempRealEditExit();
    const int difference = record->TempToRaw(40.0f) - record->TempToRaw(30.0f);
    ASSERT_GT(difference, 100);
    EXPECT_EQ(form->RawOffset, difference / 2);

    // Beyond the measuring range: its upper end.
    form->TempRealEdit->setText("500");
    form->TempRealEditExit();
    EXPECT_FLOAT_EQ(form->RealTemp, record->Calib.TMax);
    EXPECT_EQ(form->TempRealEdit->text().toStdString(), "150.00");
    form->TempRealEdit->setText("hot");
    form->TempRealEditExit();
    EXPECT_FLOAT_EQ(form->RealTemp, record->Calib.TMax);

    form->Record = nullptr;
    EXPECT_EQ(form->ComputeRawOffset(30.0f, 40.0f), 0);
}

TEST_F(AreaCalibrateFormTest, CalibrationCommandCorrectsACopyOrTheImage)
{
    ASSERT_TRUE(window->Statistics.Valid);
    const VSamplePlane original = record->Frames.GetFrame(0)->Samples;
    // Real equal to measured: a copy is made, its codes unchanged.
    QTimer::singleShot(0, [this] {
        EXPECT_TRUE(form->MakeCopyCB->isChecked());
        form->OkBtn->click();
    });
    window->VAreasCalibrateItemClick();
    VQuirnRecord* copy = window->GetSelectedRecord();
    ASSERT_NE(copy, record);
    EXPECT_EQ(copy->Info.Name.Text(), "Calibrated IR000001");
    EXPECT_EQ(copy->Frames.GetFrame(0)->Samples, original);
    EXPECT_EQ(record->Frames.GetFrame(0)->Samples, original);

    // Without the copy, the image itself: every code shifted by the offset.
    ASSERT_TRUE(Select("IR000001"));
    int offset = 0;
    QTimer::singleShot(0, [this, &offset] {
        form->MakeCopyCB->setChecked(false);
        form->TempRealEdit->setText(TemperatureToText(form->MeasuredTemp + 5.0f, tuCelsius, 2, false).c_str());
        form->TempRealEditExit();
        offset = form->RawOffset;
        form->OkBtn->click();
    });
    window->VAreasCalibrateItemClick();
    EXPECT_EQ(window->GetSelectedRecord(), record);
    ASSERT_GT(offset, 0);
    const VSamplePlane& shifted = record->Frames.GetFrame(0)->Samples;
    for (std::size_t i : {std::size_t(0), shifted.size() / 2})
        EXPECT_EQ(shifted[i], std::min(original[i] + offset, 65535)) << i;
    // The box keeps the user's last choice.
    EXPECT_FALSE(form->MakeCopyCB->isChecked());
}
