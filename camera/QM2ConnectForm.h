#pragma once
// The camera window: owns the one link to a camera (USB through dalvex, or
// TCP with frames optionally over UDP), its buffers and its state, and
// hands every element received to ProcessTag on the main thread. Transports
// and the window's own work reach it only as posted messages.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "camera/ExtSensThread.h"
#include "camera/LinkHandOvers.h"
#include "camera/LinkState.h"
#include "camera/LiveMeasurement.h"
#include "camera/StatusColour.h"
#include "camera/TcpStream.h"
#include "camera/UdpReassembly.h"
#include "core/device/Alarms.h"
#include "core/device/DeviceConfig.h"
#include "core/device/DeviceParams.h"
#include "core/device/DeviceSettings.h"
#include "core/device/MeasureConfig.h"
#include "core/device/NucData.h"
#include "core/records/QuirnRecord.h"
#include "core/records/SequenceFrames.h"
#include "core/thermal/TempBuffer.h"
#include "dalvex/dalvex.h"
#include "platform/forms/Form.h"
#include "platform/forms/PaintBox.h"
#include "platform/gfx/ImageList.h"
#include "view/MDIChild.h"
#include "view/draw/TemperatureIcons.h"
#include "platform/forms/Services.h"
#include "platform/sys/Socket.h"
#include "platform/sys/SocketWatcher.h"

class TQM2ConnectForm : public TForm {
public:
    TQM2ConnectForm();
    ~TQM2ConnectForm() override;

    // Components (CameraLayout.cpp places them).
    QWidget* MainPanel;
    QPushButton* ConnOpenBtn;
    QPushButton* ConnCloseBtn;
    QLabel* StatusLabel;      // the status line (StatePanel): a language text in its colour
    QLabel* RStatusLabel;     // last transport event
    QLabel* RFramesLabel;     // elements or read events received
    QLabel* SFramesLabel;     // elements sent
    QLabel* RLastFrameLabel;  // time and tag of the last element received
    QLabel* SLastFrameLabel;  // time and tag of the last element sent
    QLabel* RecInfo3VLabel;   // seconds to the capture's next image
    QToolButton* SpeedButton2;  // resets the statistics

    QGroupBox *ConnectionGroupBox, *DeviceGroupBox, *RecordingGroupBox, *MeasureGroupBox, *ParamsGroupBox,
        *CameraGroupBox, *LampsGroupBox, *ExternalGroupBox, *GroupBox1, *ServiceStateGroupBox, *ServiceParamsInfoBox,
        *ServiceCalibGroupBox, *ServiceModeGroupBox;
    QWidget *PalettePanel, *BatteryPanel;
    // Connection and device.
    QRadioButton *ConnTypeUSBRB, *ConnTypeNetworkRB;
    QLabel *ConnAddressLabel, *ConnPortLabel;
    QLineEdit *ConnAddr1Edit, *ConnAddr2Edit, *ConnAddr3Edit, *ConnAddr4Edit, *ConnPortEdit;
    QCheckBox *ConnDefPortCB, *ConnUseUDPCB, *ConnLiveCB;
    QPushButton* ConnServiceBtn;
    QLabel *DeviceTypeLabel, *DeviceTypePanel, *DeviceSerialLabel, *DeviceSerialPanel;
    QPushButton *DeviceSettingsBtn, *DeviceAutosaveBtn, *DeviceAlarmsBtn, *DeviceFilesBtn;
    // Recording.
    QRadioButton *RecSingleModeRB, *RecSequenceModeRB;
    QLabel *RecIntervalLabel, *RecIntervalUnitLabel, *RecImagesLabel;
    QCheckBox *RecIntervalCB, *RecImagesCB;
    QLineEdit *RecIntervalEdit, *RecImagesEdit;
    QLabel *RecFreqLabel, *RecLengthLabel, *RecLengthUnitLabel;
    QLineEdit* RecLengthEdit;
    QLabel *RecTriggerLabel, *RecTriggerLowUnitLabel, *RecTriggerHighUnitLabel;
    QCheckBox *RecTriggerLowCB, *RecTriggerHighCB;
    QLineEdit *RecTriggerLowEdit, *RecTriggerHighEdit;
    QStackedWidget* RecNotebook;
    QLabel* RecOutputLabel;
    QComboBox* RecOutputCB;
    QCheckBox *RecMakeNUCCB, *RecAddPhotoCB;
    QWidget* RecordingPanel;
    QLabel *RecInfo1DLabel, *RecInfo1VLabel, *RecInfo2DLabel, *RecInfo2VLabel, *RecInfo3DLabel;
    QPushButton *RecStartBtn, *RecStopBtn, *RecSingleBtn;
    // Measure.
    QLabel *MeasureTCursPanel, *MeasureTMinPanel, *MeasureTMaxPanel, *MeasureTAvgPanel, *MeasureXCursPanel,
        *MeasureYCursPanel;
    QLabel* MeasureUnitLabels[4];  // cursor, minimum, maximum, average
    QLabel* MeasureNoteLabel;      // in the raw data modes: codes, alarms paused
    QLabel* MeasureIcons[4];
    // Parameters.
    QLabel *ParamsEmisLabel, *ParamsDistLabel, *ParamsTAmbLabel, *ParamsTAtmLabel, *ParamsRHumLabel;
    QLineEdit *ParamsEmisEdit, *ParamsDistEdit, *ParamsTAmbEdit, *ParamsTAtmEdit, *ParamsRHumEdit;
    QLabel *ParamsDistUnitLabel, *ParamsTAmbUnitLabel, *ParamsTAtmUnitLabel, *ParamsRHumUnitLabel;
    // Camera and battery.
    QLabel *CameraRangeLabel, *CameraLensLabel, *CameraResLabel;
    QComboBox *CameraRangeCB, *CameraLensCB, *CameraImgResCB;
    QPushButton *CameraNUCBtn, *CameraLaserBtn;
    QLabel* CameraBatteryLabel;
    QWidget* CameraBatteryPanel;
    TPaintBox* CameraBatteryImage;
    // Lamps.
    QLabel *Lamp1ALabel, *Lamp1BLabel, *Lamp2ALabel, *Lamp2BLabel, *LampUseLabel, *LampOnTimeLabel, *LampDelayLabel,
        *LampSwitchLabel;
    QCheckBox *Lamp1UseCB, *Lamp2UseCB;
    QLineEdit *Lamp1OnTimeEdit, *Lamp2OnTimeEdit, *Lamp1DelayEdit, *Lamp2DelayEdit;
    QPushButton* Lamp1SwitchBtn;  // a switch: down while lamp 1 is on
    QPushButton* Lamp2SwitchBtn;  // fires lamp 2 once
    QLabel *Lamp1Shape, *Lamp2Shape;             // drawn from the colours below
    std::uint32_t LampShapePen = 0x808080;
    // External sensors.
    QLabel *ExternalTExtALabel, *ExternalTExtBLabel, *ExternalTExtAPanel, *ExternalTExtBPanel,
        *ExternalTExtAUnitLabel, *ExternalTExtBUnitLabel;
    QCheckBox* ExternalRecordCB;
    // Service tools.
    QPushButton *DeviceEditBtn, *CalibEditBtn, *ModeN2PBtn, *ModeN1PBtn, *ModeRAWBtn, *ShutterOpenBtn,
        *ShutterCloseBtn, *GetDeviceConfigBtn, *MakeNUC2PBtn, *SaveDeviceInfoBtn, *SaveNucInfoBtn, *SetFPABtn,
        *AutoCalibBtn, *UpgradeBtn;
    // A value panel of the service groups by its name ("VOprPanel"); null
    // for another name.
    QLabel* ServicePanel(const std::string& name) const;
    bool ServiceView = false;  // the service column is shown
    // The lamp states of the last frame read: red lit, grey dark.
    std::uint32_t Lamp1StateShape = 0x808080;
    std::uint32_t Lamp2StateShape = 0x808080;

    // The status line: the language text shown and its colour.
    int StatusId = 0;
    std::uint32_t StatusColour = StatusBlack;

    // The link.
    DeviceContext* LibraryHandle = nullptr;
    bool SocketsReady = false;
    TSocket TcpSocket = InvalidSocket;
    TSocket UdpSocket = InvalidSocket;
    VTcpStream TcpStream;          // the TCP receive buffer and its count
    VUdpReassembly UdpReassembly;  // the UDP reassembly buffer
    std::unique_ptr<byte[]> UdpDatagram;
    std::unique_ptr<byte[]> TcpMessage;
    std::unique_ptr<byte[]> UdpMessage;
    TLinkState LinkState = lsClosed;
    std::uint32_t LinkStateTime = 0;
    std::uint32_t ResendCounter = 0;
    // Read events, shown in RFramesLabel: USB messages, TCP reads, UDP
    // datagrams (a frame over UDP is its head and fragments).
    std::uint32_t ReceivedCounter = 0;
    std::uint32_t SentCounter = 0;
    VDeviceParams DeviceParams;
    VMeasureConfig MeasureConfig;
    VAlarmsConfig AlarmsConfig;
    VAlarmsOutput AlarmsOutput;
    VRecordSettings RecordSettings;
    VDeviceSettings DeviceSettings;
    VNucData NucData;
    VQuirnRecord LiveRecord;
    VQuirnRecord ReferenceRecord;  // the capture's dark frame
    // The configuration read-out: what has been read so far, the range
    // being read and the indices requested from the camera.
    VDeviceConfig ReadoutConfig;
    VRangeConfig ReadoutRange;
    // The external sensors: the module's reader and its last readings,
    // channels A and B (FLT_MAX: none).
    std::unique_ptr<TExtSensThread> ExtSensThread;
    float ExtSensorValues[2];
    bool LaserOn = false;
    bool ShutdownRequest = false;
    bool Streaming = false;
    // The capture's progress (the capture fills and steps it).
    std::uint32_t RecImageCount = 0;
    std::uint32_t RecNextImageTime = 0;
    bool RecSingleShot = false;
    // A photo of this capture could not be read: its images have none.
    bool RecPhotoMissing = false;
    // The project window the capture hands its records to; it clears
    // itself when the window closes.
    QPointer<TMDIChild> OutputWindow;
    std::uint32_t RecordNumber = 0;  // names of the records made here
    std::string SequenceFileName;
    TLinkHandOvers HandOvers;

    // The live view (LiveView.cpp, LiveMeasurement.cpp).
    QWidget* PreviewPanel;
    TPaintBox* PreviewPaintBox;  // the live image, 640 x 480
    TPaintBox* PalettePaintBox;  // the palette bar beside it
    QToolButton* PalettePrevBtn;
    QToolButton* PaletteNextBtn;
    QToolButton* PaletteAutoBtn;
    QToolButton* ViewZoomX1Btn;  // zoom codes 0, 1, 2
    QToolButton* ViewZoomX2Btn;
    QToolButton* ViewZoomX4Btn;
    QToolButton* ViewFullScreenBtn;
    QToolButton* MeasureCursorsBtn;
    QLabel* PaletteIdxLabel;
    QComboBox* RecFPSCB;  // capture frame rates
    std::unique_ptr<VTempBuffer> TempBuffer;
    std::unique_ptr<TBitmap> PreviewBitmap;
    std::unique_ptr<TBitmap> ScaleBitmap;  // the palette bar's picture
    TPoint PreviewSize;
    byte ZoomCode = 0;
    byte PaletteMarker = 0;  // the part of the palette bar under the mouse
    VLiveMeasurement Measurement;
    std::int32_t CursorX = -1, CursorY = -1;  // image pixels
    float CursorValue;
    float PointValues[VAreasList::MaxAreas];
    // Image 0: what the live image shows without a frame.
    TImageList CameraImageList{96, 72};
    // The camera model's capability test for alarm outputs.
    bool (*CameraHasAlarms)(byte model);

    bool UpdateMeasurement();
    void RefreshLive();
    void RefreshPreview();
    void RefreshPaletteBar();
    void PreviewPaintBoxPaint();
    void PalettePaintBoxPaint();
    TPoint ImageToPreview(int x, int y) const;
    TPoint PreviewToImage(int x, int y) const;

    // Buttons.
    void ConnOpenBtnClick();
    void ConnCloseBtnClick();
    void DeviceEditBtnClick();
    // The settings dialog after the camera's settings arrived (WM_USER+24),
    // and the settings it hands back; a send that went out waits for the
    // camera's echo.
    void ShowDeviceSettings();
    // The SD-card browser once the stream stopped for it (WM_USER+32), and
    // the recording dialog once the camera's recording settings arrived
    // (WM_USER+40); each acts on how its dialog ended.
    void ShowSDFiles();
    void ShowRecordingSettings();
    void SendDeviceSettings(const VDeviceSettings& settings);
    // The live cursors in the cursors dialog.
    void MeasureCursorsBtnClick();
    // The detector bias window (modeless) and the automatic calibration (modal).
    void SetFPABtnClick();
    // The service windows leave the camera as they found it: the first to
    // open notes the live frame's data mode and whether the stream ran, the
    // last to close puts both back.
    void BeginServiceWindow();
    void EndServiceWindow();
    void AutoCalibBtnClick();

    // The connection group (ConnectionCommands.cpp). Edits store on leaving
    // and on Enter; boxes store only a change.
    void ConnTypeRBClick(QRadioButton* sender);
    void ConnAddrEditExit(QLineEdit* sender);
    void ConnPortEditExit();
    void ConnDefPortCBClick();
    void ConnUseUDPCBClick();
    void ConnLiveCBClick();
    void ConnServiceBtnClick();
    // The device buttons and the service tools (DeviceCommands.cpp).
    void DeviceSettingsBtnClick();
    void DeviceAutosaveBtnClick();
    void DeviceFilesBtnClick();
    void DeviceAlarmsBtnClick();
    void DataModeBtnClick(QPushButton* sender);
    void ShutterAnyBtnClick(QPushButton* sender);
    void GetDeviceConfigBtnClick();
    void MakeNUC2PBtnClick();
    void SaveDeviceInfoBtnClick();
    void SaveNucInfoBtnClick();
    // The camera group and the measurement parameters (CameraCommands.cpp).
    void CameraRangeCBChange();
    void CameraLensCBChange();
    void CameraImgResCBChange();
    void CameraLaserBtnClick();
    void CameraNUCBtnClick();
    void ParamsAnyEditExit(QLineEdit* sender);
    // The palette bar, the view buttons and the mouse over the live image
    // (PaletteBarEdit.cpp).
    void PaletteAnyBtnClick(QToolButton* sender);
    void PreviewPaintBoxDblClick();
    void PreviewPaintBoxMouseMove(int x, int y);
    void PalettePaintBoxMouseMove(int x, int y);
    void PalettePaintBoxMouseDown(int x, int y);
    void PalettePaintBoxMouseUp();
    void PalettePaintBoxDblClick();
    byte DragMode = 0;  // 0 none, else the bar part the drag began on
    float DragStartLow = 0, DragStartHigh = 0;
    std::int32_t DragStartRow = 0;
    TPoint BarMouse;  // the last mouse position over the palette bar
    // The recording group and the lamps (RecordingCommands.cpp).
    void RecModeRBClick(QRadioButton* sender);
    void RecFPSCBChange();
    void RecLengthEditExit();
    void RecIntervalCBClick();
    void RecIntervalEditExit();
    void RecImagesCBClick();
    void RecImagesEditExit();
    void RecTriggerLowCBClick();
    void RecTriggerHighCBClick();
    void RecTriggerAnyEditExit(QLineEdit* sender);
    void RecAddPhotoCBClick();
    void RecMakeNUCCBClick();
    void ExternalRecordCBClick();
    void LampAnyUseCBClick(QCheckBox* sender);
    void LampAnyEditExit(QLineEdit* sender);
    void RecOutputCBChange();
    void RecAnyBtnClick(QPushButton* sender);
    void Lamp1SwitchBtnClick();
    void Lamp2SwitchBtnClick();
    // The lamp order of the switch buttons: on-times in milliseconds
    // (0xFFFFFFFF: on without limit), no delays.
    bool SendLampSwitch(std::uint32_t lamp1, std::uint32_t lamp2);
    // Open projects at or above this many bytes refuse a capture.
    static constexpr std::int64_t CaptureMemoryLimit = 838860800;

    // The capture (Capture.cpp).
    void StartRecording(bool single);
    void RecordStep(std::uint32_t tick);
    bool IsTriggerMet() const;
    // The unit of the live values: codes in the raw data modes, else the
    // settings' temperature unit. Whatever shows or compares a live value
    // asks here.
    byte LiveValueUnit() const;
    bool IsRecording() const { return LinkState >= lsRecWaitTrigger && LinkState <= lsRecStopping; }
    bool TakeReferenceFrame();
    bool StoreImage();
    bool CreateSequenceFile();
    bool AppendSequenceFrame(const byte* element);
    void WriteOutput();
    // A sequence running when the link closes: what its file holds becomes
    // a record marked as cut short, else the file is kept and the user told
    // where it is (WM_USER+17, ShowKeptSequence), as at the end of a
    // sequence that no project took.
    void SaveBrokenSequence();
    void ShowKeptSequence();
    // The sequence file last left for the user.
    std::string KeptSequenceFile;
    // Ends a recording at once: single images end here, a sequence keeps
    // the frames taken so far.
    void StopRecording();
    // The program is about to close: a recording ends now and a sequence's
    // frames go to its project (or their file is named), so that the
    // question to save the projects covers them.
    void EndRecordingForExit();
    // A click on the live image: a point area at the cursor.
    void PreviewPaintBoxClick();
    void SpeedButton2Click();
    // Edits the live range's calibration and sends it to the camera.
    void CalibEditBtnClick();

    // Showing, refreshing and the texts of the window (CameraLayout.cpp,
    // CameraPanels.cpp).
    void FormShow() override;
    // At the first showing beside a main window: clear of its menus and
    // tool bars where the work area allows.
    void PlaceBesideMainBars();
    // Moves the window back into its screen's work area after it grew.
    void KeepInsideWorkArea();
    // Sized anew for its groups and its screen's work area, and kept inside
    // it: after a language change and a change of the work area.
    void FollowWorkArea();
    // Sizes the window for its panel's design size: narrower where the work
    // area is, with a scroll bar under the panel, scrolled to the service
    // column while that shows.
    void FitClientSize(const QSize& design);
    // The groups stand close together: a caption that fills its button or
    // reaches its group's frame reads as cut, so each keeps this much room
    // (SetCaptionMargin).
    static constexpr int CaptionMargin = 2;
    // The width the window's panel has in the work area that holds the
    // window, its frame left out.
    int ClientRoom() const;
    // Where the panel is wider than room (a longer language on a small
    // screen), the groups under the live image give up width they do not
    // need: the second group of each row comes back beside the first, the
    // external sensors group narrows to its controls, then the
    // camera group's lists narrow, and the battery ends with the image
    // again; the right column and the service column move over to just
    // beside the image and those groups. With room to
    // spare, each control has the geometry its layout and caption fit gave
    // it back.
    void FitWithin(int room);
    void RefreshAll();
    void UpdateOutputList();
    void ApplyLanguage();
    void RefreshConnection();
    void RefreshRecording();
    void RefreshParams();
    void RefreshCamera();
    void RefreshMeasure();
    void RefreshTriggerWait();
    void PaintBattery();
    void RefreshLamps();
    void RefreshExternal();
    void RefreshService();

    // State.
    void SetLinkState(TLinkState state, int textId = 0, std::uint32_t colour = StatusBlack);
    // The status line alone, the link state unchanged.
    void ShowStatusText(int textId, std::uint32_t colour);
    // The live stream and the sensors watched for going quiet
    // (StreamWatch.cpp): a frame arrived, the stream was started, and the
    // check on every tick.
    void FrameArrived(std::uint32_t now);
    void StreamStarted();
    void WatchStream(std::uint32_t now);
    bool StreamStalled() const { return streamStalled_; }
    void ClearLinkData();

    // Transports.
    bool SendTag(const byte* element);
    bool SendOrder(std::uint32_t order);
    // The order around the object's element, sent whole; false when the
    // object does not write as it measures or the send failed.
    bool SendObject(std::uint32_t order, const VTagObject& object);
    bool OpenTcpLink();
    void CloseTcpLink();
    bool OpenUdpSocket();
    void CloseUdpSocket();
    bool OpenUsbLink(int index);
    void CloseUsbLink();
    bool CloseLink();
    void SocketMessage(unsigned message, WPARAM wParam, LPARAM lParam);
    // Opens and configures the external sensors' module with the settings of
    // this moment; the link goes on without them when that fails.
    void StartExtSensors();
    // The readings of the external sensors (count values, A first).
    void SetExternalValues(const float* values, int count);
    void UsbMessage(unsigned message, WPARAM wParam, LPARAM lParam);

    // Senders of a data object: sent only when the object fills exactly the
    // size it announces.
    bool SendMeasureParams(const VMeasureParams& object);
    bool SendMeasureConfig(const VMeasureConfig& object);
    bool SendAlarmsConfig(const VAlarmsConfig& object);
    bool SendAlarmsOutput(const VAlarmsOutput& object);
    bool SendViewParams(const VViewParams& object);
    bool SendAreas(const VAreasList& object);
    bool SendCalib(const VCalib& object);
    bool SendDeviceParams(const VDeviceParams& object);
    bool SendDeviceSettingsTag(const VDeviceSettings& object);
    // Senders with a fixed layout.
    bool SendDataMode(std::uint32_t mode);
    // The DATAMODE element holding the mode itself, not the DM_MODE form
    // above: how the device dialogs put the camera back into a mode.
    bool SendPlainDataMode(std::uint32_t mode);
    bool SendRTC();
    bool SendLampControl();
    bool StartStream();
    bool StopStream();

    // Readers: each fills its object from a reply and says whether it took it.
    bool ReadDeviceParams(const byte* element);
    bool ReadCalib(const byte* element);
    bool ReadNucData(const byte* element);
    bool ReadMeasureParams(const byte* element);
    bool ReadMeasureConfig(const byte* element);
    bool ReadAlarmsConfig(const byte* element);
    bool ReadAlarmsOutput(const byte* element);
    bool ReadViewParams(const byte* element);
    bool ReadAreas(const byte* element);
    bool ReadFoto(const byte* element);
    bool ReadRecordSettings(const byte* element);
    bool ReadDeviceSettings(const byte* element);
    bool ReadFrame(const byte* element);

    // Where the three receive paths meet; element is one whole element that
    // stays valid until the call returns, tick its arrival.
    void ProcessTag(const byte* element, std::uint32_t tick);
    // The sequencer and watchdog, on every tick of the global timer.
    void TimerTick();
    // The firmware step after the device parameters (WM_USER+8): the
    // camera's version against the firmware files of the program folder.
    void FirmwareStep();
    // The upgrade by hand, on a ready link only.
    void UpgradeBtnClick();
    // The image of a QM3 or QM4 camera sent over the link as one element;
    // false when it cannot be read (cause then names it) or sent.
    bool UploadFirmware(std::string& cause);
    // The image sent by FTP to the camera's address; false, with the cause
    // for the user (never the password), without an FTP password in the
    // environment, without the image, or when the transfer fails.
    bool UploadFirmwareFtp(std::string& cause);
    // Windows that follow every element received (each gets it after the
    // camera window's own dispatch); an id to remove the entry again.
    int AddTagFollower(std::function<void(const byte* element, std::uint32_t tick)> follower);
    void RemoveTagFollower(int id);

protected:
    void FormCreate() override;
    void FormDestroy() override;
    void BuildLiveView();
    void BuildLayout();
    // The device editor's button and the configuration window's hand-over.
    void ConnectDeviceWindows();
    // The settings and cursors dialogs' hand-overs and the cursors button.
    void ConnectSettingsWindows();
    void WireConnectionCommands();
    void WireDeviceCommands();
    void WireCameraCommands();
    void WirePaletteBar();
    void WireRecordingCommands();
    void CreateLiveView();
    bool WindowMessage(unsigned message, WPARAM wParam, LPARAM lParam) override;

private:
    void ReceiveTcp();
    // The complete elements received over TCP, for one time slice; what is
    // left comes back as WM_USER+3 (MoreTcpElements) on the next turn.
    void DispatchTcpElements();
    void MoreTcpElements(WPARAM key);
    void ReceiveUdp();
    void FlushTcpOutput();
    void LinkBroken(const char* what);
    void Dispatch(const byte* element, std::uint32_t length, std::uint32_t tick, byte* messageBuffer);
    void Ready();
    void UpgradeFirmware();
    // The start-up's request after the firmware check.
    void RequestAfterFirmware();
    void CloseOnTimeOut();
    void Post(unsigned message);
    void AfterAreas();
    void FirstFrame(const byte* element);
    void StreamStartDue();
    void LiveFrame(const byte* element);
    void PaintLiveFrame(const byte* element);
    // The live frame kept for painting (WM_USER+6).
    void PendingLiveFrame();
    void CaptureFrame(const byte* element, std::uint32_t tick, std::uint32_t now);
    void StartReadout(const byte* element);
    void ReadoutConfigReply(const byte* element);
    void ReadoutNucReply(const byte* element);
    bool NextReadoutIndices();
    void FinishReadout();
    void DefaultAreaAndGoOn();
    TLinkState PreparationState() const;
    TLinkState AfterImage(std::uint32_t tick);
    TLinkState AfterSequenceFrame(std::uint32_t tick);
    void EnterRecordState(TLinkState state);
    void ShowStatus(const std::string& text, std::uint32_t colour);
    void EndCapture(int textId, std::uint32_t colour);
    enum class SequenceHandOver {
        Done,
        NoOutput,
        ReadFailed,
        Empty,
        Refused
    };
    // The sequence file read into a record for the output window; the file
    // goes once a project holds its frames.
    SequenceHandOver HandOverSequence(bool cutShort, const SequenceReadStep& step = {});
    // A sequence file that no project took is left for the user, who is
    // told where it is (WM_USER+17).
    void KeepSequenceFile();
    // A command's order has gone: the link state that waits for its answer.
    // A failed send leaves the link closed in red and sets no waiting state.
    void AfterSend(bool sent, TLinkState state, int textId, std::uint32_t colour);
    // Commits of a number typed into an edit: false, the text refused
    // (RefuseText), when it is no number.
    bool TypedInt(QLineEdit* edit, int& value);
    bool TypedFloat(QLineEdit* edit, float& value);
    // Stores a box's or radio button's state when it changed; true then.
    static bool StoreChange(byte& setting, bool state);
    std::string TimeText() const;

    std::unique_ptr<TSocketWatcher> watcher_;
    // Identifies the sockets of one link in their messages, so that events
    // of a link already closed are not taken for the current one.
    WPARAM tcpKey_ = 0, udpKey_ = 0;
    WPARAM nextKey_ = 0;
    // The camera's address: datagrams from any other sender are ignored.
    TSocketAddress peer_;
    // Set while the link closes: a failing send then closes nothing more.
    bool closing_ = false;
    // TCP bytes accepted by SendTag that the socket has not taken yet.
    std::vector<byte> tcpOutput_;
    // The rest of the received elements is announced (WM_USER+3).
    bool tcpMorePosted_ = false;
    // The length of the last frame taken from the TCP stream, which sizes
    // the reads.
    std::uint32_t tcpFrameLength_ = 0;
    // The TCP frame being dispatched has a newer one complete behind it.
    bool newerFrameWaiting_ = false;
    // The newest USB live frame not painted yet, and whether its painting
    // is posted.
    std::vector<byte> pendingLiveFrame_;
    bool liveFramePosted_ = false;
    int dispatchDepth_ = 0;
    // Counts the links closed, so a dispatch can tell that its element's link
    // closed under it.
    unsigned linkSerial_ = 0;
    int nuc2pFrameCounter_ = 0;
    // The stream starts a moment after the first frame, on this timer.
    std::unique_ptr<TickTimer> streamStartTimer_;
    bool streamStartPending_ = false;
    struct Follower {
        int id;
        std::function<void(const byte*, std::uint32_t)> call;
    };
    std::vector<Follower> followers_;
    int nextFollower_ = 1;
    // The min/max markers as last drawn and when: they move at most twice a second.
    VLiveMeasurement shownMeasurement_;
    std::uint32_t shownMeasurementTime_ = 0;
    bool previewPainted_ = false;
    TImageList tempIcons_{TemperatureIconWidth, TemperatureIconHeight};
    std::map<std::string, QLabel*> servicePanels_;
    // The main window's icons while it has not lent its own.
    TImageList mainIcons_{16, 16};
    bool refreshing_ = false;
    // The window was placed at its first showing; later it stays where the
    // user left it.
    bool placed_ = false;
    // Scrolls the panel across a window narrower than it; shown only then.
    QScrollBar* panelScroll_ = nullptr;
    // The panel size the window was last sized for.
    QSize fittedDesign_;
    // Controls FitWithin moved: the geometry they had and the one it set.
    struct Narrowed {
        QPointer<QWidget> Control;
        QRect Fitted, Set;
    };
    std::vector<Narrowed> narrowed_;
    // The stream watch: the last frame's arrival, the gap before it, and
    // whether the status shows the stream as quiet.
    std::uint32_t lastLiveFrame_ = 0;
    std::uint32_t liveFramePeriod_ = 0;
    bool haveLiveFrame_ = false;
    bool streamStalled_ = false;
    // The service windows open, and what the first of them found.
    int serviceWindows_ = 0;
    byte serviceDataMode_ = 0;
    bool serviceStreaming_ = false;
    // When the external sensors' readings last arrived.
    std::uint32_t extSensorsTime_ = 0;
    // An output was chosen; it stays so after its window closed until the
    // next list update finds it gone.
    bool outputChosen_ = false;
};

extern TQM2ConnectForm* QM2ConnectForm;
