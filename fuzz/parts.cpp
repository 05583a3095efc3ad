// Elements of a thermogram's parts and of the camera objects from anywhere:
// calibration, measurement and view parameters, photo, voice memo, measure
// configuration, alarms and clock. Whatever an object accepts it must write
// back at exactly the size it reports, and its queries must stay inside it.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/device/Alarms.h"
#include "core/device/MeasureConfig.h"
#include "core/device/RTCSettings.h"
#include "core/records/Audio.h"
#include "core/records/Foto.h"
#include "core/records/ViewParams.h"
#include "core/tags/TagElement.h"
#include "core/thermal/Calib.h"
#include "core/thermal/MeasureParams.h"

namespace {

void Rewrite(VTagObject& o)
{
    std::vector<byte> out(std::size_t(o.GetTagSize()));
    if (o.MakeTag(out.data(), int(out.size())) != int(out.size())) std::abort();
}

void Try(VTagObject& o, const byte* elem)
{
    if (o.ReadTag(elem)) Rewrite(o);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!TagFitsBuffer(data, size)) return 0;
    // The input's length field may be shorter than the input: only the
    // element it describes is handed on.
    std::vector<byte> elem(data, data + TagGetLength(data));

    VCalib calib;
    if (calib.ReadTag(elem.data())) {
        Rewrite(calib);
        for (int raw : {-1, 0, 255, 256, 30000, 65279, 65535, 65536}) calib.TempToRaw(calib.RawToTemp(raw));
        calib.GetMinSpan();
    }
    VFoto foto;
    if (foto.ReadTag(elem.data())) {
        Rewrite(foto);
        const int xs[] = {-1, 0, foto.Width / 2, foto.Width - 1, foto.Width};
        const int ys[] = {-1, 0, foto.Height / 2, foto.Height - 1, foto.Height};
        for (int y : ys)
            for (int x : xs) foto.GetPixel(x, y);
    }
    VAudio audio;
    Try(audio, elem.data());
    VMeasureParams measure;
    Try(measure, elem.data());
    VViewParams view;
    Try(view, elem.data());
    VMeasureConfig config;
    Try(config, elem.data());
    VAlarmsConfig alarms;
    Try(alarms, elem.data());
    VAlarmsOutput output;
    Try(output, elem.data());
    VRTCSettings clock;
    Try(clock, elem.data());
    return 0;
}
