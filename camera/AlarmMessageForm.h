#pragma once
// The alarm window: stays on top of every other window while a temperature
// alarm of the live image is on, with "ALARM" blinking, the time of the
// alarm and the offending temperature, until the user closes it.
#include <QLabel>
#include <QPushButton>

#include <array>
#include <cstdint>

#include "platform/forms/Form.h"

class TAlarmMessageForm : public TForm {
public:
    TAlarmMessageForm();

    // Components.
    QLabel* AlarmLabel;
    QLabel* Info1Label;  // when the alarm came
    QLabel* Info2Label;  // which limit, at what temperature
    QPushButton* CloseBitBtn;

    // The two-beep sound: a 1105 Hz tone of 1024 samples, a pause of 1024,
    // a tone of 1016 at the playback rate; the rest silence.
    static constexpr int SoundSamples = 10240;
    static constexpr int SoundBytesPlayed = 10240;
    static constexpr int SoundRate = 22100;
    std::array<std::int16_t, SoundSamples> AlarmSound{};

    bool AlarmOn = false;
    std::uint32_t LastTick = 0;

    // kind 0: the low limit, 1: the high limit; value in degrees Celsius.
    // The texts of the first raise stay until the alarm is cleared.
    void Raise(int kind, float value);
    void Clear();
    void CloseBitBtnClick();
    // On every tick of the global timer, shown or not: every 500 ms the
    // label blinks while the alarm is on.
    void TimerTick();
    void ApplyLanguage();

protected:
    void FormCreate() override;
    void FormDestroy() override;
};

// Sample i of the alarm sound.
std::int16_t AlarmSoundSample(int i);

extern TAlarmMessageForm* AlarmMessageForm;
