#pragma once
// The automatic black-body calibration: for every temperature of a list it
// sets the calibrator, waits until the black body has held the set-point
// for a chosen time, has the camera run its non-uniformity correction, takes
// the next frame and stores it as a thermogram named after the set-point in
// the project chosen at Start. An optional protector covers the radiator
// between images. Shown modally from the camera window, which hands it every
// element received and its tick while it is visible. Its texts are fixed
// English captions.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <cfloat>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "device/BlackBodyProtector.h"
#include "device/BlackBodyThread.h"
#include "platform/forms/Form.h"
#include "platform/gfx/Graphics.h"
#include "view/MDIChild.h"

class TAutoCalibForm : public TForm, public TBlackBodyOwner {
public:
    TAutoCalibForm();
    ~TAutoCalibForm() override;

    // Components.
    QComboBox *ComPortComboBox, *DeviceTypeComboBox, *ProtectorComPortComboBox;
    QPushButton *ConnectButton, *DisconnectButton, *InfoButton;
    QLabel *StableShape, *ReadoutShape;
    QLineEdit *CurrentEdit, *SetpointEdit, *TimeToStabilizeEdit;
    QLabel *CurrentUnitLabel, *SetpointUnitLabel;
    QCheckBox* ProtectorEnabledCheckBox;
    QPushButton *ProtectorConnectButton, *ProtectorDisconnectButton, *ProtectorOpenButton, *ProtectorCloseButton;
    QListWidget* PointsListBox;
    QPushButton *PointsUpButton, *PointsDownButton, *PointsAddButton, *PointsEditButton, *PointsRemoveButton,
        *PointsClearButton, *PointsLoadButton, *PointsSaveButton;
    QLabel* StatusPanel;
    QPushButton *StartBtn, *BreakBtn;

    std::string CalibratorPort;
    std::string ProtectorPort;
    int CalibratorType = 0;
    int TimeToStabilize = 120;  // seconds, 2..3600
    std::unique_ptr<TBlackBodyThread> BlackBodyThread;
    bool Connected = false;
    TBlackBodyProtector Protector;
    bool UseProtector = false;
    // °C; FLT_MAX: no value. The requested set-point has a value while the
    // window wants the calibrator there.
    float MeasuredTemp = FLT_MAX;
    float CalibratorSetpoint = FLT_MAX;
    float RequestedSetpoint = FLT_MAX;
    bool StabilityRunning = false;
    std::uint32_t StabilityStart = 0;  // tick count since the temperature is within tolerance
    bool Stable = false;
    // 0 ready, 1 setting the temperature, 2 waiting for it, 3 correction, 4 image.
    std::uint8_t State = 0;
    std::vector<float> Points;
    int SelectedPoint = -1;
    QPointer<TMDIChild> Output;  // not owned; clears itself when the project closes
    int PollCounter = 0;
    // The calibrator has answered nothing for longer than it may take
    // (SilenceLimitMs): the Current reading is stale and counts for no
    // stability until it answers again.
    bool CalibratorSilent = false;
    // How long the calibrator may leave a question unanswered: four times its
    // slowest answer so far, at least kMinSilenceMs.
    static constexpr std::uint32_t kMinSilenceMs = 5000;
    std::uint32_t SilenceLimitMs() const;
    // The shapes' colours (0x00BBGGRR).
    TColor StableColour = clRed;
    TColor ReadoutColour = clGray;

    // From the camera window's dispatcher and tick, while visible.
    void ProcessTag(const byte* element);
    void TimerTick();
    // A calibrator line without CR and LF, on the main thread.
    void ProcessReply(const char* text, int length) override;

    void QueryCalibrator(bool setpoint);
    void SendSetpoint(float celsius);
    void RefreshStability();
    void RefreshControls();
    void RefreshPoints();
    bool StoreImage(const byte* element);
    // Writes to the calibrator whose answers have not come yet.
    int Unanswered() const { return int(asked_.size()); }

    void ConnectButtonClick();
    void DisconnectButtonClick();
    void InfoButtonClick();
    void AnyComboBoxChange(QComboBox* box);
    void AnyEditExit(QLineEdit* edit);
    void ProtectorEnabledCheckBoxClick();
    void ProtectorConnectButtonClick();
    void ProtectorDisconnectButtonClick();
    void ProtectorOpenButtonClick();
    void ProtectorCloseButtonClick();
    void PointsListBoxClick();
    void PointsUpButtonClick();
    void PointsDownButtonClick();
    void PointsAddButtonClick();
    void PointsEditButtonClick();
    void PointsRemoveButtonClick();
    void PointsClearButtonClick();
    void PointsLoadButtonClick();
    void PointsSaveButtonClick();
    void StartBtnClick();
    void BreakBtnClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormDestroy() override;
    bool WindowMessage(unsigned message, WPARAM wParam, LPARAM lParam) override;

private:
    // What each write to the calibrator asks, so that its reply is known
    // for what it answers.
    enum class Asked {
        Temperature,
        Setpoint,
        SetCommand,
    };
    struct Question {
        Asked What;
        float Requested;       // a set command's set-point
        float SetpointBefore;  // the calibrator's set-point when it was sent
        std::uint32_t Sent = 0;  // tick count
    };
    void Write(const std::string& bytes, const Question& question);
    void SetState(std::uint8_t state);
    void Connect(bool on);
    void StopRun(const std::string& message);
    void ForgetTemperatures();
    bool PointsFull();
    void ShowShape(QLabel* shape, TColor colour);
    // Marks the calibrator silent once its silence has lasted too long and,
    // during a run, asks (from the event loop) whether to wait for it again.
    void CheckSilence();
    void AskAboutSilence(std::uint32_t silentMs);

    std::deque<Question> asked_;
    // Since when the oldest question still open has waited; none while all are answered.
    bool waiting_ = false;
    std::uint32_t waitingSince_ = 0;
    std::uint32_t slowestAnswerMs_ = 0;
    bool refreshing_ = false;
};

extern TAutoCalibForm* AutoCalibForm;
