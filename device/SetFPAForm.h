#pragma once
// The detector bias window: the user sets the two bias voltages of the
// camera's detector (VFID, VSKIM) while watching the raw signal level of the
// live frames, lets the window search VSKIM with the shutter closed, and has
// the camera store its settings in flash. Modeless; the camera window hands
// it every element received and its tick while it is visible. Its texts are
// fixed Polish captions.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <cstdint>
#include <memory>

#include "core/records/Frame.h"
#include "core/thermal/Calib.h"
#include "platform/forms/Form.h"

class TSetFPAForm : public TForm {
public:
    // The automatic VSKIM search wants the mean raw code of a closed-shutter
    // frame in this window.
    static constexpr std::int32_t SearchLow = 5500, SearchHigh = 6500;
    static constexpr int MaxSearchRounds = 50;
    static constexpr std::uint32_t SettleMs = 200;
    static constexpr std::uint32_t SendIntervalMs = 500;
    static constexpr float MaxVolts = 5.0f;

    TSetFPAForm();
    ~TSetFPAForm() override;

    // Components.
    QLabel* InfoPanel;
    QGroupBox *VoltagesPanel, *LevelsPanel, *OperationsPanel;
    QLineEdit *VFidEdit, *VSkimEdit;
    QScrollBar *VFidScrollBar, *VSkimScrollBar;
    QPushButton* SkimAutoBtn;
    QLineEdit *LiveMinEdit, *LiveMaxEdit, *LiveAvgEdit, *ExtMinEdit, *ExtMaxEdit;
    QPushButton *ExtResetBtn, *SaveSettingsBtn, *StopBtn;

    // The step of the state machine: 0..3 preparing the stream, data mode,
    // calibration and view; 4 monitoring; 5..8 the VSKIM search; 9..11
    // saving to flash.
    std::int8_t State = 0;
    std::uint32_t StateTick = 0;
    std::uint32_t LastSendTick = 0;
    bool Pending = false;  // a change of VFID or VSKIM waits to be sent
    // Raw-code levels of the last frame and the extremes since the last
    // reset; -1: none.
    std::int32_t LiveMin = -1, LiveMax = -1, LiveMean = -1, ExtMin = -1, ExtMax = -1;
    VCalib Calib;  // VFID is its VFid0, VSKIM its VSkim0
    std::unique_ptr<VFrame> Frame;
    int SearchRounds = 0;         // VSKIM steps of the current search
    bool RestartStream = false;   // the save stopped a running stream

    // From the camera window's dispatcher and tick, while visible.
    void ProcessTag(const byte* element);
    void TimerTick();

    void SetState(int state);
    void RefreshState();
    void ShowLevels();
    void ComputeLevels();

    void SkimAutoBtnClick();
    void SaveSettingsBtnClick();
    void StopBtnClick();
    void ExtResetBtnClick();
    void AnyEditExit(QLineEdit* edit);
    void AnyScrollBarChange(QScrollBar* bar);

protected:
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    void FormDestroy() override;
    bool WindowMessage(unsigned message, WPARAM wParam, LPARAM lParam) override;

private:
    void Connect(bool on);
    void SearchStep();
    // Gives up the search: the shutter opens and a box says why.
    void EndSearch(int reason);
    void StoreChanged(const VCalib& changed);
    // Reads a FRAME and its levels; false when it does not read.
    bool FrameReceived(const byte* element);
};

extern TSetFPAForm* SetFPAForm;
