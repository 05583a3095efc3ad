// The firmware check after the device parameters, and the upgrade: one
// upload element over the link for QM3 and QM4 cameras, FTP for the others.
#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "camera/FtpUpload.h"
#include "camera/QM2ConnectForm.h"
#include "core/device/CameraModels.h"
#include "core/settings/Preferences.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "core/text/Globals.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "platform/base/Files.h"
#include "platform/forms/Hourglass.h"

using namespace Tag;

namespace {

// No camera takes a bigger image; a bigger file is not read at all.
constexpr std::int64_t kMaxImageBytes = std::int64_t(64) << 20;
// The oldest QM2 firmware that can be upgraded.
constexpr int kOldestQM2Firmware = 1006000;

int Box(int textId, unsigned flags)
{
    // Every box passes through here with its text looked up by number, so callers handle only ids
    // and button flags. The result is the button pressed, as FirmwareStep needs for its questions.
    return Services().Messages().MessageBox(LanguageText(textId), "QUIRN", flags);
}

// Runs work on a worker thread; the window keeps painting meanwhile but
// takes no input.
bool RunWhileWaiting(const std::function<bool()>& work)
{
    THourglass hourglass;
    // The worker sets done last and this thread polls it, so it must be atomic. The plain result
    // is read only after join, which makes the worker's write visible here.
    std::atomic<bool> done{false};
    bool result = false;
    std::thread worker([&] {
        result = work();
        done = true;
    });
    while (!done) {
        // Input events are held back, not discarded, and reach the window later. Timers and socket
        // events still run, so link handlers can be called during the wait.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    worker.join();
    return result;
}

}  // namespace

void TQM2ConnectForm::RequestAfterFirmware()
{
    // Each branch enters the state that waits for the reply to the order just sent, so order and
    // state must be changed in pairs.
    if (HasSDCard(byte(DeviceParams.DeviceType))) {
        SendOrder(ORD_GETRECORDSETTINGS);
        SetLinkState(lsWaitRecordSettings);
    } else {
        SendOrder(ORD_GETCALIB);
        SetLinkState(lsWaitCalib);
    }
}

// Compares the camera's version with the one in the firmware files. With files at 1008000, a cmQM2
// camera at 1005000 is refused as too old, one at 1007000 gets the upgrade question, one at
// 1008000 goes straight on and one at 1009000 is refused as newer than the files.
void TQM2ConnectForm::FirmwareStep()
{
    if (LinkState != lsFirmwareCheck) return;
    const byte model = byte(DeviceParams.DeviceType);
    const int files = GetFirmwareFileVersion(model);
    const int camera = DeviceParams.SoftVer;
    if (files == 0 || camera > files || (model == cmQM2 && camera < kOldestQM2Firmware)) {
        CloseLink();
        SetLinkState(lsClosed, 5511069, StatusRed);
        // Zero has to be tested first: a positive camera version is also greater than 0 and would
        // otherwise get the message for a camera newer than the files.
        if (files == 0)
            Services().Messages().MessageBox(LanguageText(5511359) + "\n" + FirmwareFileFault(model), "QUIRN",
                                             MB_OK | MB_ICONSTOP);
        else
            Box(camera > files ? 5511329 : 5511319, MB_OK | MB_ICONSTOP);
        return;
    }
    if (camera == files) {
        RequestAfterFirmware();
        return;
    }
    const bool upgrade = Box(5511339, MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
    // The link may have gone while the question was open.
    if (LinkState != lsFirmwareCheck) return;
    if (upgrade) {
        UpgradeFirmware();
        return;
    }
    // Declining the upgrade is not the end: OK here goes on with the old firmware, anything else
    // closes the link. This question leaves time for the link to go as well, hence the second
    // state check.
    const bool goOn = Box(5511379, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
    if (LinkState != lsFirmwareCheck) return;
    if (goOn) {
        RequestAfterFirmware();
    } else {
        CloseLink();
        SetLinkState(lsClosed, 5511069, StatusRed);
    }
}

void TQM2ConnectForm::UpgradeBtnClick()
{
    // Without a ready link there is no camera to upgrade.
    if (LinkState == lsReady) UpgradeFirmware();
}

void TQM2ConnectForm::UpgradeFirmware()
{
    const byte model = byte(DeviceParams.DeviceType);
    std::string cause;
    if (model == cmQM3 || model == cmQM4) {
        if (UploadFirmware(cause)) {
            // Success here only means that the element was handed to the link. The new state then
            // waits for the camera, up to 30 seconds by the sequencer's kLimits.
            SetLinkState(model == cmQM3 ? lsFirmwareUpload : lsQM4FirmwareSet, 5511089, StatusNavy);
            return;
        }
        CloseLink();
        SetLinkState(lsClosed, 5510019, StatusNavy);
        // The cause is empty when the send failed or memory ran out, so its line is added only
        // when there is one.
        Services().Messages().MessageBox(LanguageText(5511369) + (cause.empty() ? "" : "\n" + cause), "QUIRN",
                                         MB_OK | MB_ICONSTOP);
        return;
    }
    const bool sent = UploadFirmwareFtp(cause);
    // The FTP transfer has ended by now, and the link is closed after success as well as after
    // failure, before the message opens.
    CloseLink();
    SetLinkState(lsClosed, 5510019, StatusNavy);
    if (sent)
        Box(5511349, MB_OK | MB_ICONINFORMATION);
    else
        Services().Messages().MessageBox(LanguageText(5511369) + "\n" + cause, "QUIRN", MB_OK | MB_ICONSTOP);
}

bool TQM2ConnectForm::UploadFirmware(std::string& cause)
{
    const byte model = byte(DeviceParams.DeviceType);
    if (model != cmQM3 && model != cmQM4) return false;
    try {
        std::string image;
        const std::string name = FirmwareImageFile(model);
        // An empty image (a /proc file gives its size as 0 too) is no firmware.
        if (!ReadFileToString(name, image, kMaxImageBytes) || image.empty()) {
            cause = LanguageText(5511359) + "\n" + name;
            return false;
        }
        // Rounds up to a multiple of 4: 1001 bytes become 1004, 1000 stay 1000. The vector's zeros
        // fill the gap, and the size limit keeps the result within 32 bits.
        const std::uint32_t padded = std::uint32_t((image.size() + 3) & ~std::size_t(3));
        // Room for the nested 8-byte headers, two for cmQM3 and three for cmQM4; the image follows
        // directly behind them.
        const std::uint32_t head = model == cmQM3 ? 16 : 24;
        std::vector<byte> element(head + padded, 0);
        std::copy(image.begin(), image.end(), element.begin() + head);
        byte* p = element.data();
        const int room = int(element.size());
        if (model == cmQM3) {
            TagPutHeader(p, room, ORD_UPGRADEFIRMWARE, 16 + padded);
            TagPutHeader(p + 8, room - 8, FIRMWARE, 8 + padded);
        } else {
            // Each length counts its own header and all that it encloses. For 1004 padded bytes
            // the three lengths are 1028, 1020 and 1012.
            TagPutHeader(p, room, QM4_ORD_SETFIRMWARE, 24 + padded);
            TagPutHeader(p + 8, room - 8, QM4_FIRMWARE, 16 + padded);
            TagPutHeader(p + 16, room - 16, QM4_FW_DATA, 8 + padded);
        }
        // A send that fails is known now, not after the camera's time-out.
        return SendTag(p);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool TQM2ConnectForm::UploadFirmwareFtp(std::string& cause)
{
    FtpTarget target;
    if (!FtpAccountFromEnvironment(target)) {
        WriteLog("Firmware upload: no FTP password set (QUIRN_FTP_PASSWORD) or a bad QUIRN_FTP_PORT");
        cause = LanguageText(5511469);
        return false;
    }
    const byte* ip = Preferences.ConnectionPrefs.CameraIp;
    target.Host = std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
                  std::to_string(ip[3]);
    target.RemoteName = "image.bin";
    std::string image;
    const std::string name = ProgramFolder + "Firmware/image.bin";
    if (!ReadFileToString(name, image, kMaxImageBytes) || image.empty()) {
        WriteLog("Firmware upload: " + name + " cannot be read or is empty");
        cause = LanguageText(5511359) + "\n" + name;
        return false;
    }
    FtpInit();
    std::string error;
    // The lambda refers to locals of this method, which is sound because RunWhileWaiting joins the
    // worker before it returns.
    const bool sent = RunWhileWaiting([&] { return FtpUpload(target, image, error); });
    WriteLog("Firmware upload by FTP to " + target.Host + ":" + std::to_string(target.Port) + " as " + target.User +
             (sent ? ": done" : ": failed, " + error));
    // libcurl's text, which FtpUpload has cleared of the password.
    if (!sent) cause = error;
    return sent;
}
