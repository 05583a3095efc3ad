#pragma once
// The alarm window: stays on top of every other window while a temperature
// alarm of the live image is on, with "ALARM" blinking, the time of the
// alarm and the offending temperature, until the user closes it. It never
// takes the focus, and it keeps clear of the alarm limits dialog.
#include <QLabel>
#include <QPushButton>

#include <array>
#include <cstdint>

#include "output/WavePlayer.h"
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

    // Plays the sound; without a sound output it stays closed and the next
    // step tries again, the blinking goes on without sound.
    VWavePlayer Player;

    bool AlarmOn = false;
    std::uint32_t LastTick = 0;

    // kind 0: the low limit, 1: the high limit; value in degrees Celsius.
    // The texts of the first raise stay until the alarm is cleared.
    void Raise(int kind, float value);
    void Clear();
    void CloseBitBtnClick();
    // While the alarm limits dialog shows, the window lies beside it, never
    // over the boxes that stop the alarm.
    void KeepClearOfLimits();
    // On every tick of the global timer, shown or not: every 500 ms, while
    // the alarm is on, the sound starts again once the last play is over and
    // the label blinks.
    void TimerTick();
    void ApplyLanguage();

protected:
    void FormCreate() override;
    void FormDestroy() override;
};

// Sample i of the alarm sound.
std::int16_t AlarmSoundSample(int i);

extern TAlarmMessageForm* AlarmMessageForm;
