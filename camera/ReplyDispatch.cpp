// The reply dispatcher: what each reply does in each link state, the live
// frames (painting only the newest), the capture's frames and the
// configuration read-out.
#include "camera/QM2ConnectForm.h"
#include "core/device/CameraModels.h"
#include "core/settings/Preferences.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "core/text/LanguageList.h"
#include "platform/base/Clock.h"
#include "platform/forms/Services.h"

using namespace Tag;

namespace {

constexpr std::uint32_t ORD_GETAREAS = 0x0F032800u;
// A frame older than this when it is dispatched is not painted.
constexpr std::uint32_t kFreshFrameMs = 200;

template <class F, class... A>
void Call(const F& hook, A&&... args)
{
    if (hook) hook(std::forward<A>(args)...);
}

template <class F, class... A>
bool Ask(const F& hook, A&&... args)
{
    return hook && hook(std::forward<A>(args)...);
}

bool IsStartAck(std::uint32_t tag) { return tag == ACK_USBSTART || tag == ACK_TCPSTART || tag == ACK_UDPSTART; }
bool IsStopAck(std::uint32_t tag) { return tag == ACK_USBSTOP || tag == ACK_TCPSTOP || tag == ACK_UDPSTOP; }

}  // namespace

void TQM2ConnectForm::Ready() { SetLinkState(lsReady, 5510059, StatusGreen); }

void TQM2ConnectForm::Post(unsigned message) { PostMessage(Handle(), message, 0, 0); }

void TQM2ConnectForm::ProcessTag(const byte* element, std::uint32_t tick)
{
    if (!element) return;
    ++dispatchDepth_;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{dispatchDepth_};
    const unsigned serial = linkSerial_;
    const std::uint32_t tag = TagGetId(element);
    const std::uint32_t now = GetTickCount();
    const byte model = byte(DeviceParams.DeviceType);
    if (tag == ALARMSOUTPUT) ReadAlarmsOutput(element);
    if (tag == FRAME) FrameArrived(now);
    switch (LinkState) {
    case lsWaitDeviceParams:
        if (tag != DEVICEPARAMS) break;
        ReadDeviceParams(element);
        SetLinkState(lsFirmwareCheck);
        Post(WM_USER + 8);
        break;
    case lsFirmwareUpload:
    case lsQM4FirmwareUpgrade:
        if (tag != (LinkState == lsFirmwareUpload ? ACK_UPGRADEFIRMWARE : QM4_FIRMWAREUPGRADED)) break;
        CloseLink();
        SetLinkState(lsClosed, 5510019, StatusNavy);
        Services().Messages().MessageBox(LanguageText(5511349), "QUIRN", MB_OK | MB_ICONINFORMATION);
        break;
    case lsQM4FirmwareSet:
        if (tag != QM4_ACK) break;
        SendOrder(QM4_ORD_UPGRADEFIRMWARE);
        SetLinkState(lsQM4FirmwareUpgrade);
        break;
    case lsWaitRecordSettings:
        if (tag != RECORDSETTINGS) break;
        if (ReadRecordSettings(element) && RecordSettings.Active) {
            SetLinkState(lsRecordingDialog, 5511429, StatusGreen);
            Post(WM_USER + 40);
        } else {
            SendOrder(ORD_GETCALIB);
            SetLinkState(lsWaitCalib);
        }
        break;
    case lsWaitCalib:
        if (tag != CALIB) break;
        ReadCalib(element);
        SendOrder(ORD_GETMEASUREPARAMS);
        SetLinkState(lsWaitMeasureParams);
        break;
    case lsWaitMeasureParams:
        if (tag != MEASUREPARAMS) break;
        ReadMeasureParams(element);
        SendOrder(ORD_GETMEASURECONFIG);
        SetLinkState(lsWaitMeasureConfig);
        break;
    case lsWaitMeasureConfig:
        if (tag != MEASURECONFIG) break;
        ReadMeasureConfig(element);
        if (HasAlarms(model)) {
            SendOrder(ORD_GETALARMSCONFIG);
            SetLinkState(lsWaitAlarmsConfig);
        } else {
            SendOrder(ORD_GETVIEWPARAMS);
            SetLinkState(lsWaitViewParams);
        }
        break;
    case lsWaitAlarmsConfig:
        if (tag != ALARMSCONFIG) break;
        ReadAlarmsConfig(element);
        SendOrder(ORD_GETVIEWPARAMS);
        SetLinkState(lsWaitViewParams);
        break;
    case lsWaitViewParams:
        if (tag != VIEWPARAMS) break;
        ReadViewParams(element);
        SendOrder(ORD_GETAREAS);
        SetLinkState(lsWaitAreas);
        break;
    case lsWaitAreas:
        if (tag != AREASLIST) break;
        ReadAreas(element);
        AfterAreas();
        break;
    case lsWaitRTC:
        if (tag != RTCSETTINGS) break;
        SendOrder(ORD_GETFRAME);
        SetLinkState(lsWaitFirstFrame);
        break;
    case lsWaitFirstFrame:
        // A second frame while the stream start waits changes nothing.
        if (tag != FRAME || streamStartPending_) break;
        FirstFrame(element);
        break;
    case lsWaitStreamStart:
        if (IsStartAck(tag)) Ready();
        break;
    case lsReady:
    case lsRecRunning:
        if (tag == AREASLIST || tag == VIEWPARAMS) {
            if (tag == AREASLIST)
                ReadAreas(element);
            else
                ReadViewParams(element);
            Call(HandOvers.UpdateMeasurement);
            Call(HandOvers.RefreshLive);
        } else if (tag == FRAME) {
            LiveFrame(element);
        }
        break;
    case lsSetMeasureParams:
        if (tag != MEASUREPARAMS) break;
        ReadMeasureParams(element);
        Ready();
        break;
    case lsSetMeasureConfig:
        if (tag != MEASURECONFIG) break;
        ReadMeasureConfig(element);
        SendOrder(ORD_GETCALIB);
        SetLinkState(lsWaitRangeCalib);
        break;
    case lsWaitRangeCalib:
    case lsSetCalib:
        if (tag != CALIB) break;
        ReadCalib(element);
        Ready();
        break;
    case lsSetAlarmsConfig:
        if (tag != ALARMSCONFIG) break;
        ReadAlarmsConfig(element);
        Ready();
        break;
    case lsWaitNuc:
        if (tag == NUCDONE || tag == NUC) Ready();
        break;
    case lsRecWaitTrigger:
        if (tag != FRAME) break;
        ReadFrame(element);
        Call(HandOvers.UpdateMeasurement);
        if (IsTriggerMet())
            RecordStep(now);
        else
            Call(HandOvers.RefreshLive);
        break;
    case lsRecWaitNuc:
        if (tag == NUCDONE || tag == NUC) RecordStep(now);
        break;
    case lsRecWaitPhoto:
        if (tag != FOTO) break;
        // A photo that does not read holds nothing up: the images are
        // stored without one, and the end of the capture says so.
        if (!ReadFoto(element)) {
            LiveRecord.Foto.Clear();
            RecPhotoMissing = true;
        }
        RecordStep(now);
        break;
    case lsRecFrames:
        if (tag == FRAME) CaptureFrame(element, tick, now);
        break;
    case lsRecDarkFrame:
        if (tag != FRAME) break;
        ReadFrame(element);
        ReferenceRecord = LiveRecord;
        RecordStep(now);
        break;
    case lsStopForClose:
        if (!IsStopAck(tag)) break;
        CloseLink();
        SetLinkState(lsClosed, 5510019, StatusBlack);
        break;
    case lsStopForSDCard:
        if (!IsStopAck(tag)) break;
        SetLinkState(lsSDCard, 5511409, StatusGreen);
        Post(WM_USER + 32);
        break;
    case lsSDCard: Ask(HandOvers.SDFilesProcessTag, element); break;
    case lsWaitRecordSettingsDlg:
        if (tag != RECORDSETTINGS) break;
        ReadRecordSettings(element);
        if (Streaming) StopStream();
        // "Recording" only while the camera records; else the dialog's name.
        SetLinkState(lsRecordingDialog, RecordSettings.Active ? 5511429 : 5511479, StatusGreen);
        Post(WM_USER + 40);
        break;
    case lsRecordingDialog: Ask(HandOvers.RecordingProcessTag, element); break;
    case lsWaitDeviceSettings:
        if (tag != DEVICESETTINGS) break;
        ReadDeviceSettings(element);
        Ready();
        Post(WM_USER + 24);
        break;
    case lsSetDeviceSettings:
        if (tag != DEVICESETTINGS) break;
        ReadDeviceSettings(element);
        if (Ask(HandOvers.RefreshDeviceSettings, DeviceSettings)) {
            Ready();
        } else {
            SendOrder(ORD_SAVEDEVICESETTINGS);
            SetLinkState(lsSaveDeviceSettings);
        }
        break;
    case lsSaveDeviceSettings:
        if (tag == ACK_SAVEDEVICESETTINGS) Ready();
        break;
    case lsConfigDeviceParams:
        if (tag == DEVICEPARAMS) StartReadout(element);
        break;
    case lsConfigMeasureConfig:
        if (tag == MEASURECONFIG) ReadoutConfigReply(element);
        break;
    case lsConfigCalib:
        if (tag != CALIB) break;
        ReadoutRange.Calib.ReadTag(element);
        SendOrder(ORD_GETFRAME);
        SetLinkState(lsConfigFrame);
        break;
    case lsConfigFrame:
        if (tag != FRAME) break;
        SendOrder(ORD_GETNUC2P);
        SetLinkState(lsConfigNuc);
        break;
    case lsConfigNuc:
        if (tag == NUC) ReadoutNucReply(element);
        break;
    case lsSetDeviceParams:
        if (tag != DEVICEPARAMS) break;
        ReadDeviceParams(element);
        Ready();
        break;
    case lsWaitRawFrame:
        if (tag != FRAME) break;
        if (ReadFrame(element) && LiveRecord.GetCurrentFrame()->DataMode == fdmRaw) {
            SendOrder(ORD_GETNUC2P);
            SetLinkState(lsWaitNuc2P, 5510259, StatusNavy);
        }
        break;
    case lsWaitNuc2P:
        if (tag != NUC) break;
        ReadNucData(element);
        SetLinkState(lsNuc2PLive, 5510289, StatusGreen);
        if (HandOvers.ShowNuc2PEditor) {
            const VFrame* current = LiveRecord.GetCurrentFrame();
            const VFrame frame = current ? *current : VFrame();
            HandOvers.ShowNuc2PEditor(frame, NucData);
        }
        // The link may have closed while the editor was open.
        if (LinkState != lsNuc2PLive) break;
        Ready();
        EndServiceWindow();
        break;
    case lsNuc2PLive:
        if (tag != FRAME || ++nuc2pFrameCounter_ < 2) break;
        nuc2pFrameCounter_ = 0;
        if (ReadFrame(element) && HandOvers.Nuc2PProcessFrame)
            HandOvers.Nuc2PProcessFrame(*LiveRecord.GetCurrentFrame());
        break;
    case lsSaveDeviceInfo:
        if (tag == ACK_SAVEDEVICEINFO) Ready();
        break;
    case lsSaveNucInfo:
        if (tag == ACK_SAVENUCINFO) Ready();
        break;
    default:
        // The link is not open yet, or the state takes no reply.
        break;
    }
    // Followers see elements of an open link only: an element whose link
    // closed while it was dispatched is not theirs any more.
    if (linkSerial_ != serial) return;
    Call(HandOvers.SetFPAProcessTag, element);
    if (linkSerial_ != serial) return;
    Call(HandOvers.AutoCalibProcessTag, element);
    if (linkSerial_ != serial) return;
    // A follower may remove itself (or another) while it runs.
    const std::vector<Follower> followers = followers_;
    for (const Follower& f : followers)
        if (linkSerial_ == serial) f.call(element, tick);
}

void TQM2ConnectForm::AfterAreas()
{
    if (RequestsFrames(byte(DeviceParams.DeviceType))) {
        SendOrder(ORD_GETFRAME);
        SetLinkState(lsWaitFirstFrame);
    } else {
        SendRTC();
        SetLinkState(lsWaitRTC);
    }
}

void TQM2ConnectForm::FirstFrame(const byte* element)
{
    ReadFrame(element);
    Call(HandOvers.UpdateMeasurement);
    ConnectionPrefs& prefs = Preferences.ConnectionPrefs;
    if (!IsModelQM2(byte(DeviceParams.DeviceType))) prefs.UseUdp = 0;
    if (!prefs.LiveAfterConnect) {
        Ready();
        return;
    }
    // The camera needs a moment after the first frame; the window keeps
    // running meanwhile.
    streamStartPending_ = true;
    streamStartTimer_->SetEnabled(true);
}

void TQM2ConnectForm::StreamStartDue()
{
    streamStartTimer_->SetEnabled(false);
    if (!streamStartPending_) return;
    streamStartPending_ = false;
    if (LinkState != lsWaitFirstFrame) return;
    StartStream();
    SetLinkState(lsWaitStreamStart);
}

void TQM2ConnectForm::LiveFrame(const byte* element)
{
    // Only a frame that a newer complete frame has overtaken goes unpainted:
    // the window shows the newest instead of working through old ones, which
    // would hold up the camera's replies queued behind them. Over TCP the
    // newer frame waits in the stream. USB frames come as posted messages:
    // the frame is kept and painted by a message posted behind those already
    // queued, so a newer frame among them takes its place.
    if (newerFrameWaiting_) return;
    if (!LibraryHandle) {
        PaintLiveFrame(element);
        return;
    }
    pendingLiveFrame_.assign(element, element + TagGetLength(element));
    if (liveFramePosted_) return;
    liveFramePosted_ = true;
    Post(WM_USER + 6);
}

void TQM2ConnectForm::PaintLiveFrame(const byte* element)
{
    if (ReadFrame(element) && HandOvers.CalibPointProcessFrame)
        HandOvers.CalibPointProcessFrame(*LiveRecord.GetCurrentFrame());
    Call(HandOvers.UpdateMeasurement);
    Call(HandOvers.RefreshLive);
}

void TQM2ConnectForm::PendingLiveFrame()
{
    liveFramePosted_ = false;
    // A frame of a closed link was dropped with it; one whose link has left
    // the live states since is no live frame any more.
    if (pendingLiveFrame_.empty() || (LinkState != lsReady && LinkState != lsRecRunning)) {
        pendingLiveFrame_.clear();
        return;
    }
    std::vector<byte> frame;
    frame.swap(pendingLiveFrame_);
    PaintLiveFrame(frame.data());
    // The buffer is kept for the next frame unless one came meanwhile.
    if (pendingLiveFrame_.empty()) {
        frame.clear();
        pendingLiveFrame_.swap(frame);
    }
}

void TQM2ConnectForm::CaptureFrame(const byte* element, std::uint32_t tick, std::uint32_t now)
{
    const ConnectionPrefs& prefs = Preferences.ConnectionPrefs;
    if (prefs.RecordMode == 1 || RecSingleShot) {
        ReadFrame(element);
        Call(HandOvers.UpdateMeasurement);
        if (prefs.MakeNuc) TakeReferenceFrame();
        StoreImage();
        // Without an output the capture has ended under the hand-over.
        if (LinkState != lsRecFrames) return;
        ++RecImageCount;
        RecordStep(now);
        return;
    }
    if (prefs.RecordMode != 0) return;
    if (RecImageCount == 0 || std::int32_t(tick - RecNextImageTime) >= 0) {
        if (!AppendSequenceFrame(element)) return;
        ++RecImageCount;
        RecordStep(tick);
    }
    if (now - tick < kFreshFrameMs) {
        ReadFrame(element);
        Call(HandOvers.UpdateMeasurement);
        Call(HandOvers.RefreshLive);
    }
    LinkStateTime = now;
}
