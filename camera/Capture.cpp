// The capture: single images and sequences taken from the camera into the
// project window chosen as output, as a step machine over the recording
// link states. Sequences go frame by frame into a temporary file that
// becomes one record when the sequence ends.
#include <QString>

#include <algorithm>
#include <cmath>
#include <memory>

#include "camera/FrameRates.h"
#include "camera/QM2ConnectForm.h"
#include "camera/SequenceFile.h"
#include "core/device/CameraModels.h"
#include "core/records/Area.h"
#include "core/settings/Preferences.h"
#include "core/text/Units.h"
#include "core/tags/Tags.h"
#include "core/text/Globals.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/NumberFormat.h"
#include "platform/base/Clock.h"
#include "platform/base/EventPacer.h"
#include "platform/base/Exception.h"
#include "platform/base/Files.h"
#include "platform/base/Stream.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/InputHold.h"
#include "platform/forms/Services.h"

using namespace Tag;

namespace {

constexpr std::uint32_t kNoStatusColour = 0x1FFFFFFF;
constexpr int TextFramesKept = 5511499;

bool TriggerOn(const ConnectionPrefs& p) { return p.TriggerLowOn || p.TriggerHighOn; }

bool SingleImages(const ConnectionPrefs& p, bool singleShot) { return p.RecordMode == 1 || singleShot; }

// "<text> 00042", cut to what a record name holds.
std::string RecordName(int textId, std::uint32_t number)
{
    std::string name = LanguageText(textId);
    name += ' ';
    name += IntToZeroPaddedStr(int(number), 5);
    if (name.size() > 255) name.resize(255);
    return name;
}

}  // namespace

void TQM2ConnectForm::StartRecording(bool single)
{
    RecImageCount = 0;
    RecSingleShot = single;
    RecPhotoMissing = false;
    LiveRecord.Foto.Clear();
    if (!single && Preferences.ConnectionPrefs.RecordMode == 0 && !CreateSequenceFile()) {
        EndCapture(5511059, StatusRed);
        return;
    }
    RecordStep(GetTickCount());
}

bool TQM2ConnectForm::IsTriggerMet() const
{
    if (!LiveRecord.GetCurrentFrame()) return false;
    const ConnectionPrefs& p = Preferences.ConnectionPrefs;
    if (!TriggerOn(p)) return true;
    // The limits are temperatures: codes meet none, and the trigger waits
    // until temperatures come back.
    if (LiveValueUnit() == tuCodes) return false;
    return (p.TriggerLowOn && Measurement.TMin < p.TriggerLow) || (p.TriggerHighOn && Measurement.TMax > p.TriggerHigh);
}

TLinkState TQM2ConnectForm::PreparationState() const
{
    const ConnectionPrefs& p = Preferences.ConnectionPrefs;
    if (p.MakeNuc) {
        const VFrame* frame = LiveRecord.GetCurrentFrame();
        return frame && frame->DataMode == fdmRaw ? lsRecShutterClose : lsRecWaitNuc;
    }
    return p.AddPhoto && HasPhotoCamera(byte(DeviceParams.DeviceType)) ? lsRecWaitPhoto : lsRecLamp;
}

TLinkState TQM2ConnectForm::AfterImage(std::uint32_t tick)
{
    const ConnectionPrefs& p = Preferences.ConnectionPrefs;
    if (RecSingleShot) return lsReady;
    if (p.LimitImageCount && std::int64_t(RecImageCount) >= std::int64_t(p.ImageCount)) return lsReady;
    if (p.RecordAtInterval) {
        const std::uint32_t base = RecImageCount == 1 ? tick : RecNextImageTime;
        RecNextImageTime = base + std::uint32_t(std::max(0.0, std::trunc(1000.0 * p.RecordInterval)));
        return lsRecRunning;
    }
    return TriggerOn(p) ? lsRecWaitTrigger : PreparationState();
}

TLinkState TQM2ConnectForm::AfterSequenceFrame(std::uint32_t tick)
{
    const ConnectionPrefs& p = Preferences.ConnectionPrefs;
    if (std::int64_t(RecImageCount) >= std::int64_t(p.SequenceLength)) return lsRecStopping;
    RecInfo1VLabel->setText(QString::number(RecImageCount));
    RecInfo2VLabel->setText(QString::number(std::int64_t(p.SequenceLength) - std::int64_t(RecImageCount)));
    const std::uint32_t base = RecImageCount == 1 ? tick : RecNextImageTime;
    // Whole milliseconds from the previous due time: 66 ms at 15 frames a
    // second, so late frames do not push the later ones back.
    const int index = std::clamp(int(p.FrameRateIndex), 0, CaptureFrameRateCount() - 1);
    RecNextImageTime = base + std::uint32_t(std::trunc(1000.0 / CaptureFrameRates[index]));
    return lsRecFrames;
}

void TQM2ConnectForm::RecordStep(std::uint32_t tick)
{
    const ConnectionPrefs& p = Preferences.ConnectionPrefs;
    const bool photo = p.AddPhoto && HasPhotoCamera(byte(DeviceParams.DeviceType));
    TLinkState next = lsReady;
    switch (LinkState) {
    case lsReady: next = !RecSingleShot && TriggerOn(p) ? lsRecWaitTrigger : PreparationState(); break;
    case lsRecWaitTrigger: next = PreparationState(); break;
    case lsRecWaitNuc:
    case lsRecShutterOpen: next = photo ? lsRecWaitPhoto : lsRecLamp; break;
    case lsRecWaitPhoto: next = lsRecLamp; break;
    case lsRecLamp: next = lsRecFrames; break;
    case lsRecFrames: next = SingleImages(p, RecSingleShot) ? AfterImage(tick) : AfterSequenceFrame(tick); break;
    case lsRecRunning: next = TriggerOn(p) ? lsRecWaitTrigger : PreparationState(); break;
    case lsRecShutterClose: next = lsRecDarkFrame; break;
    case lsRecDarkFrame: next = lsRecShutterOpen; break;
    default: next = lsReady; break;
    }
    EnterRecordState(next);
}

void TQM2ConnectForm::ShowStatus(const std::string& text, std::uint32_t colour)
{
    StatusLabel->setText(QString::fromStdString(text));
    SetFontColour(StatusLabel, colour);
    StatusId = 0;
    StatusColour = colour;
}

void TQM2ConnectForm::EndCapture(int textId, std::uint32_t colour)
{
    if (Streaming && !Preferences.ConnectionPrefs.LiveAfterConnect) StopStream();
    // A capture that stored its images without the photo asked for tells so.
    if (textId == 5510089 && RecPhotoMissing) textId = 5511439;
    SetLinkState(lsReady, textId, colour);
}

void TQM2ConnectForm::EnterRecordState(TLinkState state)
{
    const ConnectionPrefs& p = Preferences.ConnectionPrefs;
    switch (state) {
    case lsReady: EndCapture(5510089, StatusGreen); break;
    case lsRecWaitTrigger: SetLinkState(state, 5510189, StatusNavy); break;
    case lsRecWaitNuc:
        SendOrder(ORD_MAKENUC);
        SetLinkState(state, 5510159, StatusNavy);
        break;
    case lsRecWaitPhoto:
        SendOrder(ORD_GETPHOTO);
        SetLinkState(state, 5510169, StatusNavy);
        break;
    case lsRecLamp:
        SendLampControl();
        SetLinkState(state);
        ShowStatus("", kNoStatusColour);
        break;
    case lsRecFrames:
        if (LinkState == lsRecFrames) break;
        if (!Streaming) {
            if (SingleImages(p, RecSingleShot))
                SendOrder(ORD_GETFRAME);
            else
                StartStream();
        }
        SetLinkState(state, 5510179, StatusNavy);
        break;
    case lsRecRunning: SetLinkState(state, 5510069, StatusNavy); break;
    case lsRecShutterClose:
        SendOrder(ORD_SHUTTERCLOSE);
        SetLinkState(state);
        ShowStatus("Zamykanie", StatusNavy);
        break;
    case lsRecDarkFrame:
        if (LinkState == lsRecDarkFrame) break;
        SetLinkState(state);
        ShowStatus("Pobieranie", StatusNavy);
        break;
    case lsRecShutterOpen:
        SendOrder(ORD_SHUTTEROPEN);
        SetLinkState(state);
        ShowStatus("Otwieranie", StatusNavy);
        break;
    case lsRecStopping:
        if (Streaming && !p.LiveAfterConnect) StopStream();
        SetLinkState(state, 5510079, StatusNavy);
        Post(WM_USER + 16);
        break;
    default: break;
    }
}

bool TQM2ConnectForm::TakeReferenceFrame()
{
    VFrame* live = LiveRecord.GetCurrentFrame();
    const VFrame* dark = ReferenceRecord.GetCurrentFrame();
    if (!live || !dark) return false;
    // Only a dark frame of the live frame's size can stand for its reference.
    if (dark->Samples.size() != live->Samples.size()) return false;
    live->RefSamples = dark->Samples;
    return true;
}

bool TQM2ConnectForm::StoreImage()
{
    const VFrame* frame = LiveRecord.GetCurrentFrame();
    if (!frame) return false;
    if (!OutputWindow) {
        // Images nobody keeps are not taken: the capture ends here.
        EndCapture(5511059, StatusRed);
        return false;
    }
    auto record = std::make_unique<VQuirnRecord>(LiveRecord);
    if (record->Areas.Count > 0) record->Areas.Delete(0);
    ++RecordNumber;
    record->Info.Name.Set(RecordName(5512019, RecordNumber));
    record->Info.DateTime = frame->DateTime;
    std::unique_ptr<VRecord> item = std::move(record);
    return OutputWindow->AddItem(item, true);
}

bool TQM2ConnectForm::CreateSequenceFile()
{
    SequenceFileName = MakeTempFileName();
    return StartSequenceFile(SequenceFileName) && AppendSequenceSettings(SequenceFileName, LiveRecord);
}

bool TQM2ConnectForm::AppendSequenceFrame(const byte* element)
{
    if (!element) return false;
    if (AppendSequenceElement(SequenceFileName, element, ExtSensorValues[0], ExtSensorValues[1])) return true;
    // A frame that cannot be kept ends the sequence; what is on file stays.
    EndCapture(5511059, StatusRed);
    return false;
}

TQM2ConnectForm::SequenceHandOver TQM2ConnectForm::HandOverSequence(bool cutShort, const SequenceReadStep& step)
{
    if (!OutputWindow || SequenceFileName.empty() || !FileExists(SequenceFileName)) return SequenceHandOver::NoOutput;
    auto record = std::make_unique<VQuirnRecord>(LiveRecord);
    if (record->Areas.Count > 0) record->Areas.Delete(0);
    record->Frames.Clear();
    bool read = false;
    try {
        TFileStream file(SequenceFileName, fmOpenRead);
        read = ReadSequenceFrames(file, Preferences.ConnectionPrefs.ExternalRecord != 0, record->Frames, step);
    } catch (const Exception&) {
        read = false;
    }
    // The file stays for a look at what went wrong.
    if (!read) return SequenceHandOver::ReadFailed;
    if (record->Frames.GetCount() < 1) {
        DeleteFile(SequenceFileName);
        SequenceFileName.clear();
        return SequenceHandOver::Empty;
    }
    ++RecordNumber;
    std::string name = RecordName(5512029, RecordNumber);
    if (cutShort) name = (name + " " + LanguageText(5512039)).substr(0, 255);
    record->Info.Name.Set(name);
    record->Frames.SetCurrentIndex(0);
    record->Info.DateTime = record->GetCurrentFrame()->DateTime;
    std::unique_ptr<VRecord> item = std::move(record);
    // The frames exist only in the file until a project holds them.
    if (!OutputWindow->AddItem(item, true)) return SequenceHandOver::Refused;
    DeleteFile(SequenceFileName);
    SequenceFileName.clear();
    return SequenceHandOver::Done;
}

void TQM2ConnectForm::WriteOutput()
{
    if (LinkState != lsRecStopping) return;
    const SequenceHandOver result = HandOverSequence(false);
    if (result == SequenceHandOver::Done) {
        EndCapture(5510089, StatusGreen);
        return;
    }
    if (result == SequenceHandOver::ReadFailed)
        Services().Messages().MessageBox(LanguageText(5511389), "QUIRN", MB_OK | MB_ICONSTOP);
    KeepSequenceFile();
    EndCapture(KeptSequenceFile.empty() ? 5511059 : TextFramesKept, StatusRed);
}

void TQM2ConnectForm::KeepSequenceFile()
{
    if (SequenceFileName.empty() || !FileExists(SequenceFileName)) {
        SequenceFileName.clear();
        return;
    }
    // Frames that no project took stay in their file, and the user learns
    // where once the handler that found it has returned.
    KeptSequenceFile = SequenceFileName;
    SequenceFileName.clear();
    WriteLog("Capture: the frames of a sequence are kept in " + KeptSequenceFile);
    Post(WM_USER + 17);
}

void TQM2ConnectForm::SaveBrokenSequence()
{
    if (!IsRecording() || SingleImages(Preferences.ConnectionPrefs, RecSingleShot) || SequenceFileName.empty()) return;
    // A sequence that already ended (stopping) is whole; any other was cut
    // short by the link.
    const SequenceHandOver result = HandOverSequence(LinkState != lsRecStopping);
    if (result != SequenceHandOver::Done && result != SequenceHandOver::Empty) KeepSequenceFile();
}

void TQM2ConnectForm::ShowKeptSequence()
{
    if (KeptSequenceFile.empty()) return;
    Services().Messages().MessageBox(LanguageText(5511449) + "\n" + KeptSequenceFile, "QUIRN",
                                     MB_OK | MB_ICONEXCLAMATION);
}

void TQM2ConnectForm::EndRecordingForExit()
{
    if (!IsRecording()) return;
    const bool sequence = !SingleImages(Preferences.ConnectionPrefs, RecSingleShot) && !SequenceFileName.empty();
    const bool cutShort = LinkState != lsRecStopping;
    // The link adds nothing more to the sequence from here on, so its frames
    // can be read while the windows repaint.
    EndCapture(5510089, StatusGreen);
    if (!sequence) return;
    SequenceHandOver result;
    {
        // The question just answered leaves the screen and the reading shows
        // its progress; keys and clicks given meanwhile are not kept for the
        // question that comes next.
        TInputHold hold;
        THourglass hourglass;
        TEventPacer pacer;
        result = HandOverSequence(cutShort, [&](std::int64_t read, std::int64_t size) {
            if (!pacer.Due()) return;
            ShowProgress(int(read * 100 / std::max<std::int64_t>(size, 1)), 100);
            hold.Pass();
        });
        ShowProgress(0, 0);
    }
    // The frames went to the project, or their file stays for the user.
    if (result == SequenceHandOver::Done || result == SequenceHandOver::Empty) return;
    KeepSequenceFile();
    ShowStatusText(TextFramesKept, StatusRed);
}

void TQM2ConnectForm::StopRecording()
{
    if (!IsRecording()) return;
    if (SingleImages(Preferences.ConnectionPrefs, RecSingleShot))
        SetLinkState(lsReady, 5510089, StatusGreen);
    else
        EnterRecordState(lsRecStopping);
}

void TQM2ConnectForm::PreviewPaintBoxClick()
{
    if (LinkState != lsReady || LiveRecord.Areas.Count >= VAreasList::MaxAreas || CursorX < 0 || CursorY < 0) return;
    VArea point(AREA_POINT);
    point.Visible = true;
    point.Count = 2;
    point.Values[0] = CursorX;
    point.Values[1] = CursorY;
    LiveRecord.Areas.Add(point, true);
    if (HasCursors(byte(DeviceParams.DeviceType))) SendAreas(LiveRecord.Areas);
    UpdateMeasurement();
    RefreshLive();
}

void TQM2ConnectForm::SpeedButton2Click()
{
    ReceivedCounter = SentCounter = 0;
    for (QLabel* label : {RStatusLabel, RFramesLabel, RLastFrameLabel, SFramesLabel, SLastFrameLabel}) label->clear();
}
