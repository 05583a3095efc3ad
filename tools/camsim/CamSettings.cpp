/*
 * Holds the camera's user settings and a clock kept as a date plus the time it was set. The
 * constructor fills the settings from the profile, Get stamps the clock's current date into them
 * before writing them out, and Set replaces settings and clock together.
 */
#include "tools/camsim/CamSettings.h"

#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "platform/base/Clock.h"

namespace {

VArea Cursor(int x, int y)
{
    VArea a(AREA_POINT);
    a.Visible = true;
    a.Count = 2;
    a.Values[0] = x;
    a.Values[1] = y;
    return a;
}

void SetBytes(std::uint8_t* field, int a, int b, int c, int d)
{
    field[0] = std::uint8_t(a);
    field[1] = std::uint8_t(b);
    field[2] = std::uint8_t(c);
    field[3] = std::uint8_t(d);
}

}  // namespace

VCamSettings::VCamSettings(const VCamProfile& profile)
{
    VDeviceSettings& s = settings_;
    s.MeasureConfig.RangeIdx = s.MeasureConfig.LensIdx = s.MeasureConfig.Resolution = 0;
    s.MeasureSettings.NucPeriod = 300;
    s.MeasureParams.Emis = 0.97f;
    s.MeasureParams.Dist = 2.5f;
    s.ViewParams.PaletteId = 3;
    // The display range starts 10 degrees inside the first measuring range at both ends: -20..150
    // gives -10..140.
    s.ViewParams.SubRangeMin = profile.Params.Ranges[0].TMin + 10;
    s.ViewParams.SubRangeMax = profile.Params.Ranges[0].TMax - 10;
    s.ViewParams.LimitLow = profile.Params.Ranges[0].TMin;
    s.ViewParams.LimitHigh = profile.Params.Ranges[0].TMax;
    s.OSDSettings.Logo = false;
    s.OSDSettings.Extra = false;
    // A main cursor in the middle of the image and two more.
    const int w = profile.Width, h = profile.Height;
    // For a 320 x 240 image the cursors lie at (160, 120), (80, 60) and (240, 180).
    for (VArea a : {Cursor(w / 2, h / 2), Cursor(w / 4, h / 4), Cursor(3 * w / 4, 3 * h / 4)}) s.AreasList.Add(a, false);
    s.AlarmsConfig.LowLimit = 0;
    s.AlarmsConfig.HighLimit = 80;
    s.AlarmsConfig.HighType = 3;
    SetBytes(s.NetworkSettings.Address, 192, 168, 1, profile.Model);
    SetBytes(s.NetworkSettings.Gateway, 192, 168, 1, 1);
    s.SoundsSettings.Volume = 5;
}

TDateTime VCamSettings::Clock(std::uint32_t now)
{
    if (!clockRunning_) {
        clockRunning_ = true;
        clock_ = Now();
        clockSet_ = now;
    }
    // The date is computed from the moment of setting and not advanced call by call, so no
    // rounding adds up. The unsigned difference survives one wrap of now.
    return IncMilliSecond(clock_, now - clockSet_);
}

CamBytes VCamSettings::Get(std::uint32_t now)
{
    settings_.RTCSettings.DateTime = Clock(now);
    return CamElement(settings_);
}

CamBytes VCamSettings::Set(const std::uint8_t* element, std::uint32_t now)
{
    VDeviceSettings s;
    // Reading into a local object first means that a refused element changes neither the settings
    // nor the clock.
    if (!element || TagGetId(element) != Tag::DEVICESETTINGS || !s.ReadTag(element)) return {};
    settings_ = s;
    clockRunning_ = true;
    clock_ = s.RTCSettings.DateTime;
    clockSet_ = now;
    // The echo repeats the received bytes instead of writing settings_ again, so it matches the
    // order exactly.
    return CamBytes(element, element + TagGetLength(element));
}
