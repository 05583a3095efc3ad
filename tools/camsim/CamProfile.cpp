/*
 * Turns a table of camera models into the profiles the simulator reports, and writes tagged
 * objects as byte vectors. CamProfileFor looks a model up in kSpecs and fills the caller's profile
 * from that row. CamElement, CamBareElement and CamSetSensorReadings keep no state and can be
 * called in any order.
 */
#include "tools/camsim/CamProfile.h"

#include "core/device/CameraModels.h"
#include "core/records/Frame.h"
#include "core/tags/TagElement.h"
#include "platform/base/DateTime.h"

namespace {

struct Spec {
    int model;
    int width, height;
    std::int32_t serial;
    // Firmware version numbers; models that share firmware files share the
    // version (0 with 50, 5 with 60), which CamWriteFirmwareFolder writes.
    std::int32_t softVer, deviceVer;
    std::vector<const char*> lenses;
    std::vector<VDeviceParams::RangeInfo> ranges;
};

const Spec kSpecs[] = {
    {cmNone, 160, 120, 1001, 2029000, 100, {"20 mm"}, {{0, 0, -20, 250}}},
    {cmQM6, 320, 240, 5017, 3012000, 200, {"13 mm"}, {{0, 0, -20, 150}, {1, 0, 100, 500}}},
    {cmQM2,
     320,
     240,
     50233,
     2029000,
     210,
     {"25 mm", "10 mm"},
     {{0, 0, -20, 150}, {1, 0, 100, 500}, {0, 1, -20, 150}, {1, 1, 100, 500}}},
    {cmQM3,
     384,
     288,
     60412,
     3012000,
     300,
     {"19 mm", "35 mm"},
     {{0, 0, -20, 120}, {1, 0, 0, 500}, {2, 0, 300, 1200}, {0, 1, -20, 120}}},
    {cmQM4,
     640,
     480,
     71088,
     4005000,
     400,
     {"25 mm", "12 mm", "50 mm"},
     {{0, 0, -40, 160}, {1, 0, 100, 650}, {0, 1, -40, 160}, {1, 1, 100, 650}, {0, 2, -40, 160}}},
};

}  // namespace

bool CamProfileFor(int model, VCamProfile* profile)
{
    // An unknown model leaves the caller's profile untouched.
    for (const Spec& s : kSpecs) {
        if (s.model != model) continue;
        profile->Model = std::uint8_t(model);
        VDeviceParams& p = profile->Params;
        // Clearing first keeps lenses or ranges of an earlier model out of a profile that is
        // filled again.
        p.Clear();
        p.DeviceType = std::int8_t(model);
        p.DeviceSerial = s.serial;
        p.FpaSerial = s.serial + 7000;
        p.SoftVer = s.softVer;
        p.DeviceVer = s.deviceVer;
        p.ManufactDate = EncodeDateTime(2024, 5, 17, 0, 0, 0, 0);
        p.CamX0 = s.width / 2;
        p.CamY0 = s.height / 2;
        p.ShutterTime = 120;
        // The counts come from the same lists as the entries copied below, so a lens or range
        // added to a kSpecs row needs no other change here.
        p.LensesCount = std::int32_t(s.lenses.size());
        for (std::size_t k = 0; k < s.lenses.size(); ++k) p.LensNames[k].Set(s.lenses[k]);
        p.RangesCount = std::int32_t(s.ranges.size());
        for (std::size_t k = 0; k < s.ranges.size(); ++k) p.Ranges[k] = s.ranges[k];
        // The full image and its half.
        p.ImgResCount = 2;
        p.ImgRes[0] = {s.width, s.height};
        p.ImgRes[1] = {s.width / 2, s.height / 2};
        profile->Width = s.width;
        profile->Height = s.height;
        return true;
    }
    return false;
}

CamBytes CamElement(const VTagObject& object)
{
    // The size is asked for first because MakeTag writes into a buffer that must already be large
    // enough.
    CamBytes out(std::size_t(object.GetTagSize()));
    // An object of size 0 gives an empty vector and is not written, as data() of an empty vector
    // may be null.
    if (!out.empty()) object.MakeTag(out.data(), int(out.size()));
    return out;
}

void CamSetSensorReadings(VFrame& frame)
{
    frame.TFpa = 30.0f;
    frame.TLen = frame.TOpt = frame.TSht = frame.TPcb = frame.TCas = frame.TRmt = 25.0f;
    frame.VFid = frame.VSkim = frame.VGsk = frame.VBus = 3.3f;
}

CamBytes CamBareElement(std::uint32_t tag)
{
    CamBytes out(8);
    // The length in the header counts the header itself, so an element without content announces
    // 8.
    TagPutHeader(out.data(), 8, tag, 8);
    return out;
}
