/*
 * Receives firmware uploads and writes the matching files on the program's side. Order recognises
 * three orders, keeps the upload as it came and its payload apart, and leaves any other order to
 * the caller by returning false. CamWriteFirmwareFolder takes each version from the simulated
 * profile of the same model, so the files and the simulator agree.
 */
#include "tools/camsim/CamFirmware.h"

#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "platform/base/Files.h"

using namespace Tag;

namespace {

// The first child's payload when the child fits its parent.
bool TakeData(const std::uint8_t* element, std::uint32_t length, CamBytes& data)
{
    const std::uint8_t* child = TagFirstChild(element);
    // The length is checked before the copy so that it stays within the order. On failure data
    // keeps what it held; a child of just a header gives empty data and counts as taken.
    if (!child || TagGetLength(child) < 8 || child + TagGetLength(child) > element + length) return false;
    data.assign(child + 8, child + TagGetLength(child));
    return true;
}

}  // namespace

bool VCamFirmware::Order(const std::uint8_t* e, std::uint32_t length, const std::function<void(CamBytes)>& reply)
{
    const std::uint32_t tag = TagGetId(e);
    if (tag == ORD_UPGRADEFIRMWARE || tag == QM4_ORD_SETFIRMWARE) Element.assign(e, e + length);
    if (tag == ORD_UPGRADEFIRMWARE) {
        ++Uploads;
        // An upload without a readable child is still counted and kept in Element, but gets no
        // answer.
        if (TakeData(e, length, Received)) reply(CamBareElement(ACK_UPGRADEFIRMWARE));
        return true;
    }
    if (tag == QM4_ORD_SETFIRMWARE) {
        ++Uploads;
        const std::uint8_t* firmware = TagFirstChild(e);
        // The data lies two levels deep, and the outer element must fit the order before its own
        // length can serve as the limit for the inner one.
        const bool taken = firmware && TagGetId(firmware) == QM4_FIRMWARE &&
                           firmware + TagGetLength(firmware) <= e + length &&
                           TakeData(firmware, TagGetLength(firmware), Received);
        // RefuseQM4 changes only the answer; Received already holds the data by then.
        reply(CamBareElement(taken && !RefuseQM4 ? QM4_ACK : QM4_NO_ACK));
        return true;
    }
    if (tag == QM4_ORD_UPGRADEFIRMWARE) {
        Upgraded = true;
        reply(CamBareElement(QM4_FIRMWAREUPGRADED));
        return true;
    }
    return false;
}

CamBytes CamFirmwareImage(int model)
{
    const std::string text = "camsim firmware image for model " + std::to_string(model) + "\n";
    return CamBytes(text.begin(), text.end());
}

bool CamWriteFirmwareFolder(const std::string& programFolder)
{
    // Version file, image file and the model whose version they carry.
    struct Files {
        const char* version;
        const char* image;
        int model;
    };
    const Files files[] = {
        {"image.ver", "image.bin", 50},
        {"braqcamqm3.ver", "braqcamqm3.ldr", 60},
        {"braqcamqm4.ver", "braqcamqm4.ldr", 71},
    };
    const std::string folder = IncludeTrailingPathDelimiter(programFolder) + "Firmware/";
    if (!ForceDirectories(folder)) return false;
    for (const Files& f : files) {
        VCamProfile profile;
        if (!CamProfileFor(f.model, &profile)) return false;
        const int v = profile.Params.SoftVer;
        // Three decimal digits go to each of the lower parts, without leading zeros: 2015007
        // becomes 2.15.7.
        const std::string version = std::to_string(v / 1000000) + "." + std::to_string(v / 1000 % 1000) + "." +
                                    std::to_string(v % 1000) + "\r\n";
        const CamBytes image = CamFirmwareImage(f.model);
        // The first failed write ends the work, and files written before it stay.
        if (!WriteFileReplacing(folder + f.version, version) ||
            !WriteFileReplacing(folder + f.image, std::string(image.begin(), image.end())))
            return false;
    }
    return true;
}
