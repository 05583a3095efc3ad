// The alarm limits dialog and the alarm window: entry, clamping and units of
// the limits, the output boxes, and the alarm window's raise, blink and sound.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "camera/AlarmMessageForm.h"
#include "camera/AlarmsForm.h"
#include "core/settings/Preferences.h"
#include "core/text/Units.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestApplication.h"
#include "view/WindowRegistry.h"

namespace {

class AlarmFormsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The application must exist before the forms, and the defaults are restored first so that
        // a unit left by another test does not reach them.
        TestApplication();
        Preferences.SetDefaults();
        Application->CreateForm(AlarmsForm);
        Application->CreateForm(AlarmMessageForm);
    }
    void TearDown() override { Application->DestroyForms(); }

    // Types text into the edit and leaves it.
    static void Enter(QLineEdit* edit, const char* text)
    {
        // setText does not move the focus, so the exit handler that takes over the entry is called
        // directly.
        edit->setText(text);
        AlarmsForm->AlarmsAnyEditExit(edit);
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the scripted clock,
    // beeps and boxes cover the whole life of the forms.
    ScriptedServices services;
};

TEST_F(AlarmFormsTest, LimitsAreConvertedFromTheUnitClampedAndShownAgain)
{
    TAlarmsForm& f = *AlarmsForm;
    struct Case {
        byte unit;
        bool low;
        const char* typed;
        float stored;
        // Limits are stored in Celsius and held between -32 and 1800. 212 °F is stored as (212 -
        // 32) * 5 / 9 = 100. Spaces and a decimal comma are accepted. 273.15 has no exact binary
        // form and its nearest value lies just below, hence 273.1 with one decimal.
        const char* shown;
    } cases[] = {
        {tuCelsius, false, "2000", 1800.0f, "1800.0"},
        {tuCelsius, true, "-40", -32.0f, "-32.0"},
        {tuCelsius, true, " 12,5 ", 12.5f, "12.5"},
        {tuFahrenheit, false, "212", 100.0f, "212.0"},
        {tuKelvin, true, "273.15", 0.0f, "273.1"},
    };
    for (const Case& c : cases) {
        Preferences.GeneralPrefs.TempUnit = c.unit;
        // Fresh limits for each case, so that no earlier entry affects the next one; the refresh
        // then shows them in the new unit.
        f.ProgramLimits = AlarmLimits();
        f.RefreshControls();
        QLineEdit* edit = c.low ? f.AlarmsLowLimitEdit : f.AlarmsHighLimitEdit;
        Enter(edit, c.typed);
        EXPECT_NEAR(c.low ? f.ProgramLimits.Low : f.ProgramLimits.High, c.stored, 0.01) << c.typed;
        EXPECT_EQ(edit->text().toStdString(), c.shown) << c.typed;
    }
    // Clamping is silent; a beep is kept for text that is not a number.
    EXPECT_EQ(services.Beeps, 0);
    EXPECT_EQ(f.AlarmsLowLimitUnitLabel->text().toStdString(), "K");

    // The camera's set takes the entry when the dialog edits it.
    Preferences.GeneralPrefs.TempUnit = tuCelsius;
    f.CameraAlarms = true;
    // A copy taken before the entry, to show that the program's own limits stay untouched.
    const AlarmLimits program = f.ProgramLimits;
    Enter(f.AlarmsHighLimitEdit, "150");
    EXPECT_EQ(f.CameraConfig.HighLimit, 150.0f);
    EXPECT_EQ(f.ProgramLimits, program);

    // A bad number beeps and leaves both the value and the text; the same
    // value again changes nothing, so the text stays as typed.
    for (const char* bad : {"abc", "", "1e3", "0x10", "nan", "1.2.3", "--4"}) {
        Enter(f.AlarmsHighLimitEdit, bad);
        EXPECT_EQ(f.CameraConfig.HighLimit, 150.0f) << bad;
        EXPECT_EQ(f.AlarmsHighLimitEdit->text().toStdString(), bad);
    }
    EXPECT_EQ(services.Beeps, 7);
    Enter(f.AlarmsHighLimitEdit, "150.00");
    EXPECT_EQ(f.AlarmsHighLimitEdit->text().toStdString(), "150.00");
}

TEST_F(AlarmFormsTest, OutputBoxesSetTheCameraTypesAndTheProgramOutputs)
{
    TAlarmsForm& f = *AlarmsForm;
    f.CameraAlarms = false;
    // In the camera types bit 1 is the relay and bit 2 the sound, so 3 would tick both boxes if
    // the camera flag were set.
    f.CameraConfig.LowType = 3;
    f.CameraConfig.HighType = 3;
    f.ProgramLimits.HighType = 1;
    f.RefreshControls();
    // Without the camera flag the camera boxes are off whatever it holds.
    for (QCheckBox* b : {f.AlarmsLowLimitRelayCB, f.AlarmsLowLimitSoundCB, f.AlarmsHighLimitRelayCB,
                         f.AlarmsHighLimitSoundCB}) {
        EXPECT_FALSE(b->isEnabled());
        EXPECT_FALSE(b->isChecked());
    }
    EXPECT_TRUE(f.AlarmsHighLimitApplicationCB->isChecked());
    EXPECT_FALSE(f.AlarmsLowLimitApplicationCB->isChecked());

    f.CameraAlarms = true;
    f.CameraConfig.LowType = 0;
    f.CameraConfig.HighType = 0;
    // Needed before the clicks: the boxes were disabled, and click() on a disabled box does
    // nothing.
    f.RefreshControls();
    f.AlarmsLowLimitRelayCB->click();
    EXPECT_EQ(f.CameraConfig.LowType, 1);
    f.AlarmsLowLimitSoundCB->click();
    EXPECT_EQ(f.CameraConfig.LowType, 3);
    // Clears the relay bit alone: 3 becomes 2 and the sound stays on.
    f.AlarmsLowLimitRelayCB->click();
    EXPECT_EQ(f.CameraConfig.LowType, 2);
    f.AlarmsHighLimitRelayCB->click();
    EXPECT_EQ(f.CameraConfig.HighType, 1);
    EXPECT_TRUE(f.AlarmsHighLimitRelayCB->isChecked());
    f.AlarmsLowLimitApplicationCB->click();
    EXPECT_EQ(f.ProgramLimits.LowType, 1);
    f.AlarmsHighLimitApplicationCB->click();
    EXPECT_EQ(f.ProgramLimits.HighType, 0);
    // The application boxes write to the program's limits, so the camera's type keeps its last
    // value.
    EXPECT_EQ(f.CameraConfig.LowType, 2);
}

TEST_F(AlarmFormsTest, AlarmBlinksEveryHalfSecondUntilClosed)
{
    TAlarmMessageForm& a = *AlarmMessageForm;
    a.Raise(1, 123.25f);
    EXPECT_TRUE(a.Visible());
    EXPECT_TRUE(a.AlarmOn);
    // 123.25 is exact in binary and so a true tie; the text expects it rounded up, where rounding
    // ties to even would give 123.2.
    EXPECT_EQ(a.Info2Label->text().toStdString(), "Tmax = 123.3 °C");
    EXPECT_FALSE(a.Info1Label->text().isEmpty());
    // The main window's tick table runs the window's tick, shown or not.
    std::string pattern;
    for (int tick = 0; tick < 40; ++tick) {
        services.Clock.Advance(50);
        WindowRegistry.RunTickOperations();
        // Samples the label every 250 ms, eight times in two seconds. It changes at 500, 1000,
        // 1500 and 2000 ms, and the samples at those times already see the new state: shown at
        // 250, hidden at 500 and 750, shown at 1000.
        if (tick % 5 == 4) pattern += a.AlarmLabel->isHidden() ? '-' : '#';
    }
    EXPECT_EQ(pattern, "#--##--#");
    a.CloseBitBtn->click();
    EXPECT_FALSE(a.AlarmOn);
    EXPECT_FALSE(a.Visible());
    EXPECT_TRUE(a.AlarmLabel->isHidden());
    // One more second, long enough for two blinks, must not bring the label back.
    for (int tick = 0; tick < 20; ++tick) {
        services.Clock.Advance(50);
        WindowRegistry.RunTickOperations();
    }
    EXPECT_TRUE(a.AlarmLabel->isHidden());
}

TEST_F(AlarmFormsTest, AlarmSoundIsTwoBeepsOf1105Hz)
{
    const TAlarmMessageForm& a = *AlarmMessageForm;
    for (int i = 0; i < TAlarmMessageForm::SoundSamples; ++i) {
        // Two tones of 1024 and 1016 samples with 1024 silent samples between them, then silence
        // to the end. The step of a tenth of pi makes 20 samples per period, and 22100 / 20 is
        // 1105 Hz.
        const bool tone = i < 1024 || (i >= 2048 && i < 3064);
        const auto expected = tone ? std::int16_t(std::sin(i * 0.31415926) * 32000) : std::int16_t(0);
        ASSERT_EQ(a.AlarmSound[std::size_t(i)], expected) << i;
    }
    // Sample 5 is a quarter period in, at the peak, which shows that the tone reaches its full
    // amplitude of 32000.
    EXPECT_GT(a.AlarmSound[5], 31990);
    // As 16-bit samples this is 5120 of them, about 0.23 seconds at 22100 per second.
    EXPECT_EQ(TAlarmMessageForm::SoundBytesPlayed, 10240);
    EXPECT_EQ(TAlarmMessageForm::SoundRate, 22100);
}

}  // namespace
