#pragma once
// The camera settings dialog: the user settings a camera keeps about itself
// (measurement, parameters, image, on-screen display, built-in display,
// mixing, illuminator, alarms, network, sounds and clock) on eleven tabs.
// It edits a settings object of its own: the camera window fills Settings
// and DeviceParams before it shows the dialog modally and takes Settings
// back on OK; Apply hands the settings to the camera window at once, and
// the camera's answer comes back through RefreshSettings. Settings also go
// to and come from *.vdevs files (the DEVICESETTINGS element alone).
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>

#include <cstdint>
#include <map>
#include <vector>

#include "core/device/CameraModels.h"
#include "core/device/DeviceParams.h"
#include "core/device/DeviceSettings.h"
#include "platform/base/DateTime.h"
#include "platform/forms/Form.h"
#include "platform/forms/Services.h"

class TCanvas;

class TDeviceSettingsForm : public TForm {
public:
    TDeviceSettingsForm();

    QTabWidget* PageControl;
    QWidget *MeasureSheet, *ParamsSheet, *ImageSheet, *OSDSheet, *DisplaySheet, *MixingSheet, *IlluminatorSheet,
        *AlarmsSheet, *NetworkSheet, *SoundsSheet, *ClockSheet;
    // Measurement.
    QComboBox *MeasureRangeComboBox, *MeasureLensComboBox, *MeasureImgResComboBox, *MeasureAveragingComboBox,
        *MeasureDigitalIOComboBox, *MeasureRemoteComboBox;
    QLineEdit* MeasureNucPeriodEdit;
    // Parameters.
    QLineEdit *ParamsEmissivityEdit, *ParamsDistanceEdit, *ParamsAmbientEdit, *ParamsAtmosphereEdit,
        *ParamsHummidityEdit;
    QLabel *ParamsDistanceUnitLabel, *ParamsAmbientUnitLabel, *ParamsAtmosphereUnitLabel;
    // Image.
    QComboBox *ImageSourceComboBox, *ImagePaletteComboBox, *ImageSubrangeAutoComboBox;
    QLineEdit *ImageSubrangeMinEdit, *ImageSubrangeMaxEdit;
    QLabel *ImageSubrangeMinUnitLabel, *ImageSubrangeMaxUnitLabel;
    QPushButton* ImageSubrangeButton;
    // On-screen display.
    QCheckBox *OSDMainCursorCheckBox, *OSDCursorsCheckBox, *OSDMinMaxCheckBox, *OSDPaletteCheckBox, *OSDIconsCheckBox,
        *OSDDateTimeCheckBox, *OSDLogoCheckBox, *OSDFileNameCheckBox;
    QPushButton* OSDCursorsButton;
    // Display.
    QComboBox *DisplayLanguageComboBox, *DisplayTVOutputComboBox, *DisplayTransparencyComboBox;
    QScrollBar* DisplayBrightnessScrollBar;
    QLabel* DisplayBrightnessPanel;
    // Mixing.
    QComboBox* MixingTypeComboBox;
    QScrollBar* MixingTransparencyScrollBar;
    QLabel* MixingTransparencyPanel;
    QLineEdit *MixingLimitLowEdit, *MixingLimitHighEdit;
    QLabel *MixingLimitLowUnitLabel, *MixingLimitHighUnitLabel;
    // Illuminator.
    QComboBox *IlluminatorLightComboBox, *IlluminatorAssistComboBox;
    QScrollBar* IlluminatorLevelScrollBar;
    QLabel* IlluminatorLevelPanel;
    // Alarms.
    QComboBox *AlarmsLowTypeComboBox, *AlarmsHighTypeComboBox;
    QLineEdit *AlarmsLowLimitEdit, *AlarmsHighLimitEdit;
    QLabel *AlarmsLowLimitUnitLabel, *AlarmsHighLimitUnitLabel;
    // Network.
    QComboBox* NetworkEthernetComboBox;
    QLineEdit* NetworkSocketEdit;
    QCheckBox* NetworkSocketCheckBox;
    QLineEdit *NetworkAddressEdits[4], *NetworkMaskEdits[4], *NetworkGatewayEdits[4];
    // Sounds.
    QScrollBar *SoundsVolumeScrollBar, *SoundsMicrophoneScrollBar;
    QLabel *SoundsVolumePanel, *SoundsMicrophonePanel;
    // Clock.
    QLineEdit *ClockYearEdit, *ClockDayEdit, *ClockHourEdit, *ClockMinEdit, *ClockSecEdit;
    QComboBox* ClockMonthComboBox;
    QPushButton* ClockSetCurrentButton;
    // Bottom row.
    QPushButton *ApplyBtn, *LoadBtn, *SaveBtn, *OkBtn, *CancelBtn;
    FileDialogOptions SettingsOpenDialog, SettingsSaveDialog;

    // What the dialog edits; kept between showings.
    VDeviceParams DeviceParams;
    VDeviceSettings Settings;
    // The running clock: the date latched and the tick count of that moment.
    TDateTime LatchedClock = 0;
    std::uint32_t LatchedTick = 0;
    // Set while a clock control has the focus: the clock stands still.
    bool ClockEditing = false;
    bool DefaultSocket = false;
    // The range chosen in the Measurement tab, degrees Celsius.
    float RangeMin = 0, RangeMax = 0;
    // The model capability tests that enable the guarded rows; no present
    // model has most of them, so they can be replaced to try those rows.
    struct CapabilityTests {
        bool (*Cursors)(byte) = HasCursors;
        bool (*Averaging)(byte) = HasAveraging;
        bool (*DigitalIO)(byte) = HasDigitalIO;
        bool (*RemoteControl)(byte) = HasRemoteControl;
        bool (*DisplaySettings)(byte) = HasDisplaySettings;
        bool (*ImageSource)(byte) = HasImageSource;
        bool (*Illuminator)(byte) = HasIlluminator;
        bool (*Alarms)(byte) = HasAlarms;
        bool (*Sounds)(byte) = HasSounds;
        bool (*Network)(byte) = HasNetwork;
    };
    CapabilityTests Capabilities;

    // Called by the camera window with the camera's answer already copied in.
    void RefreshSettings();
    // The global timer, while the dialog is visible: runs the clock.
    void TimerTick();
    void ApplyLanguage();
    void RefreshUnits();
    void RefreshMeasureLists();
    void RefreshControls();
    void RefreshClock();

    void AnyEditExit(QLineEdit* sender);
    void IPAddrEditExit(QLineEdit* sender);
    void AnyComboBoxChange(QComboBox* sender);
    void AnyCheckBoxClick(QCheckBox* sender);
    void AnyScrollBarChange(QScrollBar* sender);
    void ClockAnyEnter();
    void ClockEditExit(QWidget* sender);
    void ApplyClockEdit(QLineEdit* sender);
    void ClockMonthComboBoxChange();
    // False, after "Invalid date !", for a date that does not exist.
    bool SetClock(int year, int month, int day, int hour, int minute, int second);
    void ApplyBtnClick();
    void SaveBtnClick();
    void LoadBtnClick();
    void OSDCursorsButtonClick();
    void ImageSubrangeButtonClick();
    void ClockSetCurrentButtonClick();

protected:
    void FormCreate() override;
    void FormDestroy() override;
    void FormShow() override;

private:
    void BuildLayout();
    void Wire();
    // The palette list holds one item per palette.
    void FillPaletteList();
    // Enables a row: its label, control and unit label or value panel; a
    // disabled row shows nothing.
    void EnableRow(QWidget* control, bool enabled);
    bool refreshing_ = false;
    struct RowParts {
        QLabel* Label;
        QWidget* Unit;
    };
    std::map<QWidget*, RowParts> rows_;
    // What ApplyLanguage re-texts, gathered while the dialog is built.
    struct TextEntry {
        int Id;
        QWidget* Widget;
        int Kind;
    };
    struct ListTexts {
        QComboBox* List;
        int FirstId;  // item k has FirstId + 10 * k
    };
    std::vector<TextEntry> texts_;
    std::vector<ListTexts> listTexts_;
};

// Item index of the palette list drawn into rect: the palette with id
// index + 1 in a white frame, one column per colour step.
void DrawPaletteItem(TCanvas& canvas, int index, const TRect& rect);
// The alarm-signalling list ("None", "Sound", "Relay", "Sound + Relay")
// against the camera's alarm type (1 relay, 2 sound, 3 both).
int AlarmTypeToListPosition(int type);
int ListPositionToAlarmType(int position);

extern TDeviceSettingsForm* DeviceSettingsForm;
