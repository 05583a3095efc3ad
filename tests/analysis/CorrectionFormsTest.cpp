// The user-correction and area-calibration dialogs: their bounds, the raw
// offset, and the project window's commands that apply them to the frames.
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <memory>

#include "analysis/AreaCalibrateForm.h"
#include "analysis/SelectAreaForm.h"
#include "analysis/UserCorrectionForm.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Units.h"
#include "tests/analysis/ToolWindowSupport.h"
#include "tests/support/SourceDir.h"
#include "view/draw/BoxIcons.h"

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

    // The question says what changes.
    EXPECT_NE(services.Boxes.back().text.find(LanguageText(9920581) + " -100"), std::string::npos)
        << services.Boxes.back().text;
    // Cancel applies nothing.
    window->Modified = false;
    QTimer::singleShot(0, [this] { form->CancelBtn->click(); });
    window->VImageRawCorrectionItemClick();
    EXPECT_EQ(s[0], 65435);
    EXPECT_FALSE(window->Modified);
    EXPECT_EQ(services.Boxes.size(), 2u);
}

// The user's walk: Image > Raw data correction..., IR000001, OK; on the
// Temperature tab 2, Tab, OK; OK to the question. The offset goes through
// the thermogram's calibration at the mean temperature of its image, so the
// readings of the rectangle move by 2 degrees, within a tenth of that; the
// raw offset typed earlier on the other tab plays no part.
TEST_F(UserCorrectionFormTest, TemperatureTabMovesTheReadingsByItsOffset)
{
    VQuirnRecord* record = Select("IR000001");
    ASSERT_TRUE(record);
    ASSERT_EQ(record->Areas.Selected, 0);
    ASSERT_EQ(record->Areas.GetSelected()->Kind, AREA_RECTANGLE);
    WindowRegistry.Main.SelectRecords = [record](TMDIChild&, RecordChoiceFlags) {
        return std::optional<std::vector<VRecord*>>(std::vector<VRecord*>{record});
    };
    const VStatistics before = window->Statistics;
    ASSERT_TRUE(before.Valid);
    ASSERT_NEAR(before.Min, 20.25, 0.01);
    ASSERT_NEAR(before.Max, 62.10, 0.01);
    ASSERT_NEAR(before.Average, 46.64, 0.01);
    const VSamplePlane original = record->Frames.GetFrame(0)->Samples;
    // A raw offset from an earlier visit of the Raw Data tab.
    form->TabControl->setCurrentIndex(1);
    Type("7400");
    form->TabControl->setCurrentIndex(0);

    QTimer::singleShot(0, [this] {
        EXPECT_EQ(form->TabControl->currentIndex(), 0);
        Type("2");
        form->OKBtn->click();
    });
    window->VImageRawCorrectionItemClick();
    ASSERT_EQ(services.Boxes.size(), 1u);
    const std::string question = services.Boxes[0].text;
    for (const std::string& part : {LanguageText(9920579), "+2.0 °C " + LanguageText(9920582),
                                    std::string("IR000001: +"), LanguageText(9920583), LanguageText(9920587)})
        EXPECT_NE(question.find(part), std::string::npos) << part << " in " << question;
    EXPECT_EQ(question.find("7400"), std::string::npos) << question;
    EXPECT_TRUE(window->Modified);

    // Every code moved by one offset, the one the question names.
    const VSamplePlane& shifted = record->Frames.GetFrame(0)->Samples;
    const int offset = int(shifted[1000]) - int(original[1000]);
    EXPECT_GT(offset, 50);
    EXPECT_LT(offset, 7400);
    EXPECT_NE(question.find("IR000001: +" + std::to_string(offset) + " "), std::string::npos) << question;
    for (std::size_t i = 0; i < original.size(); i += 101) ASSERT_EQ(shifted[i], original[i] + offset) << i;

    // The rectangle's readings, 2 degrees higher within a tenth of that: the
    // offset is exact at the image's mean temperature, and the calibration
    // curve bends a little between there and the rectangle's values.
    const VStatistics after = window->Statistics;
    ASSERT_TRUE(after.Valid);
    EXPECT_NEAR(after.Average - before.Average, 2.0, 0.2);
    EXPECT_NEAR(after.Min - before.Min, 2.0, 0.2);
    EXPECT_NEAR(after.Max - before.Max, 2.0, 0.2);
    std::printf("rectangle 1: %.2f / %.2f / %.2f -> %.2f / %.2f / %.2f (offset %d)\n", before.Min, before.Max,
                before.Average, after.Min, after.Max, after.Average, offset);
    // The picture: the project window beside the areas window's readings.
    TImageList boxes{BoxIconSize, BoxIconSize};
    WindowRegistry.Main.Boxes = &boxes;
    AddBoxIcons(boxes);
    Application->CreateForm(SelectAreaForm);
    SelectAreaForm->ApplyLanguage();
    SelectAreaForm->Show();
    SelectAreaForm->RefreshRecord();
    window->show();
    QApplication::processEvents();
    const QImage project = window->grab().toImage(), areas = SelectAreaForm->grab().toImage();
    QImage shot(project.width() + areas.width(), std::max(project.height(), areas.height()), QImage::Format_RGB32);
    shot.fill(Qt::white);
    QPainter painter(&shot);
    painter.drawImage(0, 0, project);
    painter.drawImage(project.width(), 0, areas);
    painter.end();
    const std::string file = std::string(QuirnBuildDir()) + "/raw-correction-temperature.png";
    EXPECT_TRUE(shot.save(QString::fromStdString(file)));
    std::printf("project and areas windows after the Temperature tab's correction: %s\n", file.c_str());
    WindowRegistry.Main.Boxes = nullptr;
}

// Typed in Fahrenheit, the offset is a difference: 3.6 °F move the
// readings by 2 kelvins, not by the 3.6 °F temperature's -15.8 °C.
TEST_F(UserCorrectionFormTest, TemperatureOffsetInFahrenheitIsADifference)
{
    VQuirnRecord* record = Select("IR000001");
    ASSERT_TRUE(record);
    WindowRegistry.Main.SelectRecords = [record](TMDIChild&, RecordChoiceFlags) {
        return std::optional<std::vector<VRecord*>>(std::vector<VRecord*>{record});
    };
    Preferences.GeneralPrefs.TempUnit = tuFahrenheit;
    const VStatistics before = window->Statistics;
    QTimer::singleShot(0, [this] {
        form->TabControl->setCurrentIndex(0);
        Type("3.6");
        form->OKBtn->click();
    });
    window->VImageRawCorrectionItemClick();
    ASSERT_EQ(services.Boxes.size(), 1u);
    EXPECT_NE(services.Boxes[0].text.find("+3.6 °F "), std::string::npos) << services.Boxes[0].text;
    EXPECT_NEAR(window->Statistics.Average - before.Average, 2.0, 0.2);
}

// A thermogram of raw detector frames reads (sample - reference) x 4 codes:
// its offset is a quarter of the calibration's, and a thermogram without
// temperatures is named and left as it is.
TEST_F(UserCorrectionFormTest, TemperatureOffsetOfRawFramesAndOfThermogramsWithoutTemperatures)
{
    VQuirnRecord* record = Select("IR000001");
    ASSERT_TRUE(record);
    VFrame& frame = *record->Frames.GetFrame(0);
    constexpr int kNuc = 16384, kReference = 4096;
    frame.NucLevel = kNuc;
    frame.RefSamples.assign(frame.Samples.size(), kReference);
    for (std::uint16_t& s : frame.Samples) s = std::uint16_t(kReference + (int(s) - kNuc) / 4);
    frame.DataMode = fdmRaw;
    auto copy = std::make_unique<VQuirnRecord>(*record);
    copy->Info.Name.Set("Lost calibration");
    copy->Calib.TMin = copy->Calib.TMax = FLT_MAX;
    VQuirnRecord* lost = copy.get();
    std::unique_ptr<VRecord> item = std::move(copy);
    ASSERT_TRUE(window->AddItem(item, false));
    ASSERT_TRUE(Select("IR000001"));
    window->Refresh(rfAll);
    const VStatistics before = window->Statistics;
    ASSERT_TRUE(before.Valid);
    ASSERT_NEAR(before.Average, 46.64, 0.05) << "the raw frames read as the samples did";
    WindowRegistry.Main.SelectRecords = [record, lost](TMDIChild&, RecordChoiceFlags) {
        return std::optional<std::vector<VRecord*>>(std::vector<VRecord*>{record, lost});
    };
    const VSamplePlane untouched = lost->Frames.GetFrame(0)->Samples;
    QTimer::singleShot(0, [this] {
        form->TabControl->setCurrentIndex(0);
        Type("2");
        form->OKBtn->click();
    });
    window->VImageRawCorrectionItemClick();
    ASSERT_EQ(services.Boxes.size(), 1u);
    EXPECT_NE(services.Boxes[0].text.find("Lost calibration: " + LanguageText(9920584)), std::string::npos)
        << services.Boxes[0].text;
    EXPECT_EQ(lost->Frames.GetFrame(0)->Samples, untouched);
    EXPECT_NEAR(window->Statistics.Average - before.Average, 2.0, 0.3);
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
