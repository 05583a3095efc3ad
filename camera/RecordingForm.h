#pragma once
// The camera's own recording: its settings edited, the recording started
// and stopped, and its progress polled while it runs. Shown modally by the
// camera window with copies of the link's device parameters and recording
// settings, while the link is in the recording dialog's state, in which
// every reply comes here; ticked while visible for the poll and the
// time-outs.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdint>

#include "core/device/DeviceParams.h"
#include "core/device/DeviceSettings.h"
#include "platform/forms/Form.h"

enum TRecState : std::uint8_t {
    rsIdle,
    rsRecording,
    rsStarting,
    rsStartSaving,
    rsStopping,
    rsClosing,
    rsCloseSaving
};

class TRecordingForm : public TForm {
public:
    TRecordingForm();

    // Components.
    QLabel *ModeLabel, *FPSLabel, *PhotoLabel, *VoiceLabel, *FileIndexLabel, *ImagesLabel, *ImagesCommentLabel,
        *IntervalLabel, *DelayLabel, *MakeNucLabel, *RecordedLabel, *RecordedPanel, *StatusPanel;
    QComboBox *ModeComboBox, *FPSComboBox, *PhotoComboBox, *VoiceComboBox, *MakeNucComboBox;
    QLineEdit *FileIndexMaskEdit, *ImagesEdit, *IntervalEdit, *DelayEdit;
    QPushButton *FileIndexButton, *StartBtn, *BreakBtn, *DisconnectBtn, *CloseBtn;
    QCheckBox* PowerupStartCheckBox;

    // The poll while recording, and the wait for an answer in the other
    // states before the camera counts as silent.
    static constexpr std::uint32_t PollMs = 5000;

    TRecState State = rsIdle;
    bool Modified = false;
    std::uint32_t StepTime = 0;
    VDeviceParams DeviceParams;
    VRecordSettings RecordSettings;
    // The status line: the language text id shown and its colour.
    int StatusId = 0;
    std::uint32_t StatusColour = 0;

    // Shows the dialog modally on copies of the camera's parameters and
    // settings: 1 to go on with the link, 2 to close it, 3 when it closed
    // meanwhile. The camera window's entry.
    int Execute(const VDeviceParams& params, const VRecordSettings& settings);

    // A reply of the camera; true when the dialog took it in its state.
    bool ProcessTag(const byte* element);
    void TimerTick();

    void SetState(TRecState state, std::uint32_t colour, int textId = 0);
    bool SendSettings();
    void UpdateControls();

    void StartBtnClick();
    void BreakBtnClick();
    void CloseBtnClick();
    void AnyComboBoxChange(QComboBox* sender);
    void AnyEditExit(QLineEdit* sender);
    void FileIndexMaskEditExit();
    void FileIndexButtonClick();
    void AnyCheckBoxClick();
    void ApplyLanguage();

    // An interval or delay as stored: to tenths of a second.
    static float Tenths(double seconds);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;

private:
    bool SendOrder(std::uint32_t order);
};

extern TRecordingForm* RecordingForm;
