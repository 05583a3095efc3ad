// Elements of the camera-side device objects from anywhere: correction data,
// device parameters and configuration, device settings and the SD-card file
// list. Whatever an object accepts it must write back at exactly the size it
// reports, and its lookups and edits must stay inside it.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/device/DeviceConfig.h"
#include "core/device/DeviceParams.h"
#include "core/device/DeviceSettings.h"
#include "core/device/NucData.h"
#include "core/device/SDFilesList.h"
#include "core/records/Frame.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"

namespace {

void Rewrite(const VTagObject& o)
{
    std::vector<byte> out(std::size_t(o.GetTagSize()));
    if (o.MakeTag(out.data(), int(out.size())) != int(out.size())) std::abort();
}

void Try(VTagObject& o, const byte* elem)
{
    if (o.ReadTag(elem)) Rewrite(o);
}

// The edits the configuration windows make on received correction data.
void EditNuc(VNucData& nuc)
{
    nuc.ResolveBadPixels();
    const int w = nuc.GetWidth();
    const int h = nuc.GetHeight();
    for (int v : {-1, 0, 1, h - 1, h}) nuc.AddBadRow(v, false);
    for (int v : {-1, 0, w - 1, w}) nuc.AddBadColumn(v, false);
    nuc.AddBadPixel(BadPixel{nuc.GetPixelCount() - 1, BadPixel::Unresolved}, true);
    nuc.DeleteBadPixel(nuc.GetBadPixelCount() - 1, true);
    nuc.DeleteBadPixel(0, false);
    Rewrite(nuc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!TagFitsBuffer(data, size)) return 0;
    std::vector<byte> elem(data, data + TagGetLength(data));
    const byte* e = elem.data();

    VNucData nuc;
    if (nuc.ReadTag(e)) {
        Rewrite(nuc);
        EditNuc(nuc);
    }
    VDeviceParams params;
    if (params.ReadTag(e)) {
        Rewrite(params);
        for (int i : {-1, 0, 15, 16}) {
            params.GetRangeInfo(i);
            params.GetImageResolution(i);
        }
    }
    VRangeConfig range;
    Try(range, e);
    VDeviceConfig config;
    if (config.ReadTag(e)) {
        Rewrite(config);
        for (int i = 0; i < config.GetRangeCount(); ++i) EditNuc(config.GetRange(i)->NucData);
        Rewrite(config);
    }
    VDeviceSettings settings;
    Try(settings, e);
    VMeasureSettings measure;
    Try(measure, e);
    VOSDSettings osd;
    Try(osd, e);
    VDisplaySettings display;
    Try(display, e);
    VRecordSettings record;
    Try(record, e);
    VIlluminatorSettings illuminator;
    Try(illuminator, e);
    VNetworkSettings network;
    Try(network, e);
    VSoundsSettings sounds;
    Try(sounds, e);
    VSDFilesList files;
    Try(files, e);

    // Gains from the first two frames among the children.
    VFrame frames[2];
    int read = 0;
    for (const byte* c = TagNextChild(e, nullptr); c && read < 2; c = TagNextChild(e, c))
        if (TagGetId(c) == Tag::FRAME && frames[read].ReadTag(c)) ++read;
    if (read == 2 && nuc.ComputeGains(&frames[0], &frames[1])) Rewrite(nuc);
    return 0;
}
