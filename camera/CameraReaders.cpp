// The camera window's readers: each fills one of the link's objects from a
// reply. A reply is read into a fresh object first, so a malformed one
// changes nothing.
#include <cfloat>

#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"

namespace {

// A null element and a failed read both give false, so callers need no null test of their own;
// only the assignment at the end touches target.
template <class T>
bool ReadInto(T& target, const byte* element)
{
    if (!element) return false;
    T read;
    if (!read.ReadTag(element)) return false;
    target = read;
    return true;
}

// The null test stands before TagGetId, so the readers may pass on a null element and get false.
bool HasTag(const byte* element, std::uint32_t tag) { return element && TagGetId(element) == tag; }

// External readings that a frame may keep (degrees Celsius).
constexpr float kExternalMin = -32.0f;
constexpr float kExternalMax = 1800.0f;

// Both limits count as inside. A NaN fails both comparisons and is therefore refused.
bool ExternalInRange(float value) { return value >= kExternalMin && value <= kExternalMax; }

constexpr std::uint32_t kLampLit = 0x0000FF;
constexpr std::uint32_t kLampDark = 0x808080;

// A frame without a lamp reading shows the lamp dark.
std::uint32_t LampShape(std::int32_t state) { return state != 0 && state != FrameNoValue ? kLampLit : kLampDark; }

}  // namespace

bool TQM2ConnectForm::ReadDeviceParams(const byte* e)
{
    return HasTag(e, Tag::DEVICEPARAMS) && ReadInto(DeviceParams, e);
}

bool TQM2ConnectForm::ReadCalib(const byte* e)
{
    if (!HasTag(e, Tag::CALIB) || !ReadInto(LiveRecord.Calib, e)) return false;
    // The view range stays inside the calibration; a calibration without a
    // limit leaves that end alone.
    const VCalib& c = LiveRecord.Calib;
    VViewParams& v = LiveRecord.ViewParams;
    // FLT_MAX marks a missing limit; without that test a missing TMin would lift SubRangeMin to
    // FLT_MAX. With limits 0 and 500, a view range of -20 to 900 becomes 0 to 500.
    if (c.TMin != FLT_MAX && v.SubRangeMin < c.TMin) v.SubRangeMin = c.TMin;
    if (c.TMax != FLT_MAX && v.SubRangeMax > c.TMax) v.SubRangeMax = c.TMax;
    return true;
}

bool TQM2ConnectForm::ReadNucData(const byte* e)
{
    // True tells that the element had the NUC tag, not that NucData changed: the result of
    // ReadInto is not passed on.
    if (!HasTag(e, Tag::NUC)) return false;
    ReadInto(NucData, e);
    return true;
}

// No tag test here: whether the element fits is left to ReadTag of the object's type.
bool TQM2ConnectForm::ReadMeasureParams(const byte* e) { return ReadInto(LiveRecord.MeasureParams, e); }
bool TQM2ConnectForm::ReadMeasureConfig(const byte* e) { return ReadInto(MeasureConfig, e); }
bool TQM2ConnectForm::ReadAlarmsConfig(const byte* e) { return ReadInto(AlarmsConfig, e); }
bool TQM2ConnectForm::ReadAlarmsOutput(const byte* e) { return ReadInto(AlarmsOutput, e); }
bool TQM2ConnectForm::ReadViewParams(const byte* e) { return ReadInto(LiveRecord.ViewParams, e); }
bool TQM2ConnectForm::ReadAreas(const byte* e) { return ReadInto(LiveRecord.Areas, e); }
bool TQM2ConnectForm::ReadFoto(const byte* e) { return HasTag(e, Tag::FOTO) && ReadInto(LiveRecord.Foto, e); }
bool TQM2ConnectForm::ReadRecordSettings(const byte* e) { return ReadInto(RecordSettings, e); }

bool TQM2ConnectForm::ReadDeviceSettings(const byte* e)
{
    if (!HasTag(e, Tag::DEVICESETTINGS) || !ReadInto(DeviceSettings, e)) return false;
    // The settings hold their own copies of objects that other readers fill one by one, so these
    // are brought in line once the whole element has been read.
    MeasureConfig = DeviceSettings.MeasureConfig;
    AlarmsConfig = DeviceSettings.AlarmsConfig;
    LiveRecord.MeasureParams = DeviceSettings.MeasureParams;
    LiveRecord.ViewParams = DeviceSettings.ViewParams;
    LiveRecord.Areas = DeviceSettings.AreasList;
    return true;
}

bool TQM2ConnectForm::ReadFrame(const byte* e)
{
    if (!HasTag(e, Tag::FRAME)) return false;
    // The frame is read before Clear, so an unreadable one leaves the previous frame in place.
    VFrame frame;
    if (!frame.ReadTag(e)) return false;
    LiveRecord.Frames.Clear();
    if (Preferences.ConnectionPrefs.ExternalRecord) {
        // The readings go in before Add, so the stored frame has them. A reading of 2000 is out of
        // range and leaves TExtA as the element gave it.
        if (ExternalInRange(ExtSensorValues[0])) frame.TExtA = ExtSensorValues[0];
        if (ExternalInRange(ExtSensorValues[1])) frame.TExtB = ExtSensorValues[1];
    }
    if (LiveRecord.Frames.Add(frame) < 0) return false;
    Lamp1StateShape = LampShape(frame.Lamp1State);
    Lamp2StateShape = LampShape(frame.Lamp2State);
    return true;
}
