// The camera settings dialog on its own: what each edit stores, the rows a
// camera model enables, the measurement lists, the running clock and the
// *.vdevs files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTabBar>
#include <QTabWidget>

#include <filesystem>
#include <fstream>
#include <functional>

#include "core/device/MeasureConfig.h"
#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "device/DeviceFiles.h"
#include "device/DeviceSettingsForm.h"
#include "platform/base/Clock.h"
#include "platform/forms/ScriptedServices.h"
#include "platform/gfx/Canvas.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"
#include "tools/camsim/CamProfile.h"

namespace {

bool Yes(byte) { return true; }

class DeviceSettingsFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        Preferences.SetDefaults();
        AddBuiltinPalettes(Preferences);
        Preferences.GeneralPrefs.TempUnit = tuCelsius;
        Preferences.GeneralPrefs.DistUnit = luMetre;
        clock.now = EncodeDateTime(2026, 4, 10, 12, 0, 0, 0);
        SetClockSource(&clock);
        Application->CreateForm(DeviceSettingsForm);
        form = DeviceSettingsForm;
        VCamProfile profile;
        ASSERT_TRUE(CamProfileFor(71, &profile));
        form->DeviceParams = profile.Params;
        VMeasureConfig& config = form->Settings.MeasureConfig;
        config.RangeIdx = config.LensIdx = config.Resolution = 0;
        form->Settings.RTCSettings.DateTime = clock.now;
    }
    void TearDown() override
    {
        Application->DestroyForms();
        SetClockSource(nullptr);
    }

    // Every guarded row enabled, as no present model has them all.
    void EveryCapability()
    {
        TDeviceSettingsForm::CapabilityTests& c = form->Capabilities;
        c.Cursors = c.Averaging = c.DigitalIO = c.RemoteControl = c.DisplaySettings = c.ImageSource = c.Illuminator =
            c.Alarms = c.Sounds = c.Network = Yes;
    }
    // Types into an edit and leaves it.
    void Type(QLineEdit* edit, const char* text)
    {
        // As the user's keys replace the whole text.
        edit->selectAll();
        edit->insert(text);
        for (QLineEdit** row : {form->NetworkAddressEdits, form->NetworkMaskEdits, form->NetworkGatewayEdits})
            for (int k = 0; k < 4; ++k)
                if (row[k] == edit) return form->IPAddrEditExit(edit);
        for (QLineEdit* clock : {form->ClockYearEdit, form->ClockDayEdit, form->ClockHourEdit, form->ClockMinEdit,
                                 form->ClockSecEdit})
            if (clock == edit) return form->ApplyClockEdit(edit);
        form->AnyEditExit(edit);
    }
    static void Choose(QComboBox* list, int position)
    {
        list->setCurrentIndex(position);
        DeviceSettingsForm->AnyComboBoxChange(list);
    }
    static std::string Text(const QWidget* w)
    {
        if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text().toStdString();
        return static_cast<const QLabel*>(w)->text().toStdString();
    }

    ScriptedServices services;
    ManualClock clock;
    TDeviceSettingsForm* form = nullptr;
};

// The window opens wide enough to show every tab's caption without the tab
// bar's scroll buttons.
TEST_F(DeviceSettingsFormTest, EveryTabCaptionShowsAtOpening)
{
    form->Show();
    QApplication::processEvents();
    const QTabBar* bar = form->PageControl->tabBar();
    ASSERT_GT(bar->count(), 8);
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_LE(bar->tabRect(i).right(), bar->width()) << bar->tabText(i).toStdString();
}

TEST_F(DeviceSettingsFormTest, EditsClampToTheirBoundsAndShowWhatIsStored)
{
    EveryCapability();
    form->Show();
    VDeviceSettings& s = form->Settings;
    // The camera's first range of lens 1 is -40..160 degrees.
    s.ViewParams.SubRangeMin = 0;
    s.ViewParams.SubRangeMax = 100;
    form->RefreshControls();
    struct Case {
        QLineEdit* edit;
        const char* typed;
        std::function<double()> field;
        double stored;
        double shownPerStored = 1;  // the edit shows the stored value times this
    } cases[] = {
        {form->MeasureNucPeriodEdit, "0", [&] { return s.MeasureSettings.NucPeriod; }, 0},
        {form->MeasureNucPeriodEdit, "5", [&] { return s.MeasureSettings.NucPeriod; }, 10},
        {form->MeasureNucPeriodEdit, "5000", [&] { return s.MeasureSettings.NucPeriod; }, 3600},
        {form->MeasureNucPeriodEdit, "abc", [&] { return s.MeasureSettings.NucPeriod; }, 3600},
        {form->ParamsEmissivityEdit, "0.01", [&] { return s.MeasureParams.Emis; }, 0.05f},
        {form->ParamsHummidityEdit, "99", [&] { return s.MeasureParams.RHum; }, 0.95f, 100},
        {form->ParamsDistanceEdit, "0", [&] { return s.MeasureParams.Dist; }, 0.1f},
        {form->ParamsAmbientEdit, "100", [&] { return s.MeasureParams.TAmb; }, 65},
        {form->AlarmsLowLimitEdit, "-100", [&] { return s.AlarmsConfig.LowLimit; }, -32},
        {form->NetworkSocketEdit, "0", [&] { return s.NetworkSettings.Socket; }, 1},
        {form->NetworkSocketEdit, "70000", [&] { return s.NetworkSettings.Socket; }, 65535},
        {form->NetworkAddressEdits[0], "300", [&] { return s.NetworkSettings.Address[0]; }, 255},
        {form->NetworkMaskEdits[3], "-5", [&] { return s.NetworkSettings.Mask[3]; }, 0},
        {form->NetworkGatewayEdits[1], "x", [&] { return s.NetworkSettings.Gateway[1]; }, 168},
        // The sub-range keeps 2 degrees between its ends, inside the range.
        {form->ImageSubrangeMinEdit, "99.5", [&] { return s.ViewParams.SubRangeMin; }, 98},
        {form->ImageSubrangeMinEdit, "-100", [&] { return s.ViewParams.SubRangeMin; }, -40},
        {form->ImageSubrangeMaxEdit, "-39", [&] { return s.ViewParams.SubRangeMax; }, -38},
        {form->ImageSubrangeMaxEdit, "500", [&] { return s.ViewParams.SubRangeMax; }, 160},
        {form->MixingLimitHighEdit, "-100", [&] { return s.ViewParams.LimitHigh; }, s.ViewParams.LimitLow + 2},
        // The clock's numbers are unsigned: a negative hour is a large one.
        {form->ClockYearEdit, "1800", [&] { return DecodeDateTime(s.RTCSettings.DateTime).year; }, 1900},
        {form->ClockHourEdit, "-1", [&] { return DecodeDateTime(s.RTCSettings.DateTime).hour; }, 23},
    };
    for (const Case& c : cases) {
        Type(c.edit, c.typed);
        EXPECT_FLOAT_EQ(float(c.field()), float(c.stored)) << c.edit->objectName().toStdString() << " " << c.typed;
        float shown = 0;
        // Text that is no number stays, refused, over the refresh.
        if (!TryTextToFloat(c.typed, shown)) {
            EXPECT_EQ(c.edit->text().toStdString(), c.typed);
            continue;
        }
        // The edit shows the stored value again.
        EXPECT_TRUE(TryTextToFloat(c.edit->text().toStdString(), shown)) << c.edit->objectName().toStdString();
        EXPECT_NEAR(shown, c.stored * c.shownPerStored, 0.001) << c.edit->objectName().toStdString() << " " << c.typed;
    }
}

TEST_F(DeviceSettingsFormTest, ModelCapabilitiesEnableTheirRowsAndDisabledRowsShowNothing)
{
    form->DeviceParams.DeviceType = 0;
    form->Show();
    for (QWidget* w : std::initializer_list<QWidget*>{form->NetworkSocketEdit, form->AlarmsLowLimitEdit,
                                                      form->MixingLimitLowEdit, form->NetworkAddressEdits[0]}) {
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_EQ(Text(w), "") << w->objectName().toStdString();
    }
    EXPECT_EQ(form->AlarmsLowTypeComboBox->currentIndex(), -1);
    EXPECT_EQ(Text(form->SoundsVolumePanel), "");
    EXPECT_FALSE(form->OSDCursorsButton->isEnabled());
    // A disabled image source shows its first item.
    EXPECT_EQ(form->ImageSourceComboBox->currentIndex(), 0);
    EXPECT_FALSE(form->ImageSourceComboBox->isEnabled());
    // Rows without a capability test stay enabled.
    EXPECT_TRUE(form->ParamsEmissivityEdit->isEnabled());

    // The present camera with a network and cursors; its socket is the
    // default one, so the socket edit waits for "Default" to be cleared.
    form->DeviceParams.DeviceType = 71;
    form->RefreshControls();
    EXPECT_TRUE(form->NetworkSocketCheckBox->isEnabled());
    EXPECT_TRUE(form->NetworkSocketCheckBox->isChecked());
    EXPECT_FALSE(form->NetworkSocketEdit->isEnabled());
    EXPECT_EQ(Text(form->NetworkSocketEdit), "4003");
    EXPECT_TRUE(form->OSDCursorsButton->isEnabled());
    EXPECT_FALSE(form->AlarmsLowLimitEdit->isEnabled());
}

TEST_F(DeviceSettingsFormTest, ListsBoxesAndBarsStoreTheirChoices)
{
    EveryCapability();
    VDeviceSettings& s = form->Settings;
    s.NetworkSettings.Socket = 5000;
    s.DisplaySettings.Brightness = 0;
    s.SoundsSettings.Volume = 0;
    s.SoundsSettings.Microphone = 3;
    s.AlarmsConfig.LowType = 1;  // relay
    form->Show();
    EXPECT_EQ(Text(form->DisplayBrightnessPanel), "OFF");
    EXPECT_EQ(Text(form->SoundsVolumePanel), "OFF");
    EXPECT_EQ(Text(form->SoundsMicrophonePanel), "3");
    EXPECT_EQ(form->AlarmsLowTypeComboBox->currentText(), "Relay");

    // The signalling lists keep the camera's encoding: 1 relay, 2 sound.
    const std::pair<int, int> alarms[] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}};
    for (const auto& [position, type] : alarms) {
        Choose(form->AlarmsHighTypeComboBox, position);
        EXPECT_EQ(s.AlarmsConfig.HighType, type) << position;
    }
    Choose(form->ImagePaletteComboBox, 4);
    EXPECT_EQ(s.ViewParams.PaletteId, 5);
    form->DisplayBrightnessScrollBar->setValue(3);
    EXPECT_EQ(s.DisplaySettings.Brightness, 3u);
    EXPECT_EQ(Text(form->DisplayBrightnessPanel), "3");
    form->MixingTransparencyScrollBar->setValue(37);
    EXPECT_FLOAT_EQ(s.ViewParams.Transparency, 0.37f);
    EXPECT_EQ(Text(form->MixingTransparencyPanel), "37%");

    // "Default" stores 4003 and locks the socket edit; the next showing
    // ticks it exactly when the socket is 4003.
    EXPECT_FALSE(form->NetworkSocketCheckBox->isChecked());
    form->NetworkSocketCheckBox->click();
    EXPECT_EQ(s.NetworkSettings.Socket, 4003u);
    EXPECT_FALSE(form->NetworkSocketEdit->isEnabled());
    form->Hide();
    form->Show();
    EXPECT_TRUE(form->NetworkSocketCheckBox->isChecked());
    form->NetworkSocketCheckBox->click();
    EXPECT_TRUE(form->NetworkSocketEdit->isEnabled());
    Type(form->NetworkSocketEdit, "4100");
    form->Hide();
    form->Show();
    EXPECT_FALSE(form->NetworkSocketCheckBox->isChecked());
}

TEST_F(DeviceSettingsFormTest, MeasurementListsFollowTheLensAndPullTheSubRangeIn)
{
    VDeviceSettings& s = form->Settings;
    s.ViewParams.SubRangeMin = -100;
    s.ViewParams.SubRangeMax = 50;
    form->Show();
    // Lens 1 of the camera has two ranges; its sub-range lay outside the first.
    EXPECT_EQ(form->MeasureLensComboBox->count(), 3);
    EXPECT_EQ(form->MeasureLensComboBox->itemText(1), "2: 12 mm");
    ASSERT_EQ(form->MeasureRangeComboBox->count(), 2);
    EXPECT_EQ(form->MeasureRangeComboBox->itemText(1), QString::fromUtf8("2: 100.0..650.0 °C"));
    EXPECT_FLOAT_EQ(s.ViewParams.SubRangeMin, -40);
    EXPECT_FLOAT_EQ(s.ViewParams.SubRangeMax, 160);
    EXPECT_EQ(form->MeasureImgResComboBox->itemText(0), "1: 640 x 480");

    // The third lens has one range; choosing the second range of the first
    // lens and then that lens leaves no range chosen.
    Choose(form->MeasureRangeComboBox, 1);
    EXPECT_EQ(s.MeasureConfig.RangeIdx, 1);
    EXPECT_FLOAT_EQ(form->RangeMax, 650);
    Choose(form->MeasureLensComboBox, 2);
    EXPECT_EQ(form->MeasureRangeComboBox->count(), 1);
    EXPECT_EQ(form->MeasureRangeComboBox->currentIndex(), -1);
    EXPECT_FLOAT_EQ(form->RangeMax, 650);

    // Without resolutions the list holds "default"; without a range for the
    // lens the range limits are those of before, 0..0 at first.
    form->Hide();
    Application->DestroyForms();
    Application->CreateForm(DeviceSettingsForm);
    form = DeviceSettingsForm;
    form->DeviceParams.LensesCount = 1;
    form->DeviceParams.LensNames[0].Set("Only");
    form->Settings.MeasureConfig.LensIdx = 0;
    form->Show();
    ASSERT_EQ(form->MeasureImgResComboBox->count(), 1);
    EXPECT_EQ(form->MeasureImgResComboBox->itemText(0), "default");
    EXPECT_EQ(form->MeasureRangeComboBox->count(), 0);
    EXPECT_FLOAT_EQ(form->Settings.ViewParams.SubRangeMin, 0);
    EXPECT_FLOAT_EQ(form->Settings.ViewParams.SubRangeMax, 0);
}

TEST_F(DeviceSettingsFormTest, ClockRunsAcrossATickWrapStopsWhileEditedAndRefusesImpossibleDates)
{
    clock.ticks = 0xFFFFFC00u;
    form->Show();
    clock.Advance(2500);  // the tick count wraps on the way
    form->TimerTick();
    EXPECT_EQ(Text(form->ClockSecEdit), "2");
    EXPECT_NEAR(form->Settings.RTCSettings.DateTime, EncodeDateTime(2026, 4, 10, 12, 0, 2, 500), 1e-9);

    // A clock control with the focus: the seconds stand still.
    form->ClockAnyEnter();
    clock.Advance(5000);
    form->TimerTick();
    EXPECT_EQ(Text(form->ClockSecEdit), "2");
    form->ClockEditExit(form->ClockSecEdit);
    form->TimerTick();
    EXPECT_EQ(Text(form->ClockSecEdit), "7");

    // The 31st of April does not exist: the date stays.
    const TDateTime before = form->Settings.RTCSettings.DateTime;
    Type(form->ClockDayEdit, "31");
    ASSERT_EQ(services.Boxes.size(), 1u);
    EXPECT_EQ(services.Boxes[0].text, "Invalid date !");
    EXPECT_EQ(services.Boxes[0].caption, "QUIRN");
    EXPECT_EQ(form->Settings.RTCSettings.DateTime, before);
    EXPECT_EQ(Text(form->ClockDayEdit), "10");
    // A possible date is taken and the clock runs on from it.
    Type(form->ClockDayEdit, "30");
    clock.Advance(1000);
    form->TimerTick();
    EXPECT_NEAR(form->Settings.RTCSettings.DateTime, EncodeDateTime(2026, 4, 30, 12, 0, 8, 0), 1e-9);
}

TEST_F(DeviceSettingsFormTest, SettingsFilesRoundTripAndABadFileChangesNothing)
{
    TempDir dir;
    form->Show();
    form->Settings.MeasureParams.Emis = 0.71f;
    form->Settings.NetworkSettings.Address[3] = 42;
    form->Settings.ViewParams.PaletteId = 3;
    services.FileAnswers.push_back({{dir.File("a.vdevs")}});
    form->SaveBtnClick();
    const std::string saved = dir.Read("a.vdevs");
    ASSERT_EQ(int(saved.size()), form->Settings.GetTagSize());
    EXPECT_EQ(saved.substr(0, 4), std::string("\x85\x00\x00\x00", 4));

    form->Settings.MeasureParams.Emis = 0.3f;
    form->Settings.NetworkSettings.Address[3] = 7;
    services.FileAnswers.push_back({{dir.File("a.vdevs")}});
    form->LoadBtnClick();
    EXPECT_EQ(DeviceElementBytes(form->Settings), saved);
    EXPECT_EQ(Text(form->ParamsEmissivityEdit), "0.710");
    EXPECT_TRUE(services.Boxes.empty());

    // Another element, a cut one, one too large and none at all: the
    // settings being edited stay as they are.
    VMeasureConfig other;
    dir.Write("other.vdevs", DeviceElementBytes(other));
    dir.Write("cut.vdevs", saved.substr(0, saved.size() - 4));
    {
        std::ofstream big(dir.File("big.vdevs"), std::ios::binary);
        big.write(saved.data(), std::streamsize(saved.size()));
    }
    std::filesystem::resize_file(dir.File("big.vdevs"), std::uintmax_t(MaxDeviceFileBytes) + 1);
    const struct {
        const char* file;
        const char* message;
    } bad[] = {{"other.vdevs", "Invalid file format !"},
               {"cut.vdevs", "Invalid file format !"},
               {"big.vdevs", "Read error !"},
               {"missing.vdevs", "Read error !"}};
    for (const auto& b : bad) {
        services.Boxes.clear();
        services.FileAnswers.push_back({{dir.File(b.file)}});
        form->LoadBtnClick();
        ASSERT_EQ(services.Boxes.size(), 1u) << b.file;
        EXPECT_EQ(services.Boxes[0].text, b.message) << b.file;
        EXPECT_EQ(DeviceElementBytes(form->Settings), saved) << b.file;
    }

    // A save that cannot be written says so and leaves the old file.
    services.Boxes.clear();
    services.FileAnswers.push_back({{dir.File("no/such/folder/a.vdevs")}});
    form->SaveBtnClick();
    ASSERT_EQ(services.Boxes.size(), 1u);
    EXPECT_EQ(services.Boxes[0].text, "File writing error !");
    EXPECT_EQ(dir.Read("a.vdevs"), saved);
}

TEST(DeviceSettingsPaletteItem, DrawsThePaletteInAWhiteFrame)
{
    Preferences.SetDefaults();
    AddBuiltinPalettes(Preferences);
    QImage image(20, 6, QImage::Format_RGB32);
    image.fill(Qt::black);
    TCanvas canvas(&image);
    DrawPaletteItem(canvas, 2, TRect(0, 0, 20, 6));
    for (int x = 0; x < 20; ++x) {
        EXPECT_EQ(canvas.Pixel(x, 0), clWhite) << x;
        EXPECT_EQ(canvas.Pixel(x, 5), clWhite) << x;
    }
    // Eighteen inner columns spread over the colours of palette 3.
    for (int x = 0; x < 18; ++x)
        for (int y = 1; y < 5; ++y)
            EXPECT_EQ(canvas.Pixel(x + 1, y), Preferences.GetPaletteColour(3, x * 255 / 18)) << x << "," << y;
    EXPECT_EQ(canvas.Pixel(0, 3), clWhite);
    EXPECT_EQ(canvas.Pixel(19, 3), clWhite);
}

}  // namespace
