/*
 * Converts camera settings to and from nested tag elements. Reading resets an object to its
 * defaults and then overlays the leaves that are present, so a refused or sparse element still
 * leaves every field defined. Writing checks the room for the whole element, puts the header and
 * the leaves in a fixed order, and passes the expected size to Finish. The device-level object
 * works the same way one level up: one table of member pointers drives its clearing, reading,
 * sizing and writing, which keeps the element order and the size sum in step.
 */
#include "core/device/DeviceSettings.h"

#include <array>
#include <cstring>
#include <utility>

#include "core/tags/TagElement.h"
#include "core/tags/TagWriter.h"
#include "core/tags/Tags.h"
#include "platform/base/Numeric.h"

using namespace Tag;

namespace {

// Leaves that the tag list does not name.
constexpr std::uint32_t kOsdExtraLeaf = 0x05200800u;
constexpr std::uint32_t kRecordExtraLeaf = 0x05402500u;

// Takes the leaves of one sub-settings element into their fields; a missing
// leaf leaves its field alone.
class Leaves {
public:
    // Keeps only the pointer, so the element's bytes must outlive this object; each ReadTag holds
    // it as a local for that reason.
    explicit Leaves(const byte* element) : element_(element) {}

    void U32(std::uint32_t tag, std::uint32_t& field) const
    {
        if (const byte* e = Find(tag)) field = TagGetU32(e);
    }
    void Flag(std::uint32_t tag, bool& field) const
    {
        // The cast matters for words with the top bit set: 0xffffffff becomes -1 and reads as
        // clear, while 1 and 7 both read as set.
        if (const byte* e = Find(tag)) field = std::int32_t(TagGetU32(e)) > 0;
    }
    // The word times scale.
    void Real(std::uint32_t tag, float& field, double scale) const
    {
        // The word is signed and the product is formed in double before the one narrowing to
        // float: 1500 with scale 0.001 gives 1.5, and 0xfffffc18 (-1000) gives -1.0.
        if (const byte* e = Find(tag)) field = float(std::int32_t(TagGetU32(e)) * scale);
    }
    void Address(std::uint32_t tag, std::uint8_t (&field)[4]) const
    {
        const byte* e = Find(tag);
        // The length is tested first because memcpy reads four bytes whatever the leaf holds; of a
        // longer payload only the first four bytes are taken.
        if (e && TagGetPayloadLength(e) >= 4) std::memcpy(field, TagGetPayload(e), 4);
    }

private:
    const byte* Find(std::uint32_t tag) const { return TagFindChild(element_, tag, false); }
    const byte* element_;
};

void SetAddress(std::uint8_t (&field)[4], std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    field[0] = a;
    field[1] = b;
    field[2] = c;
    field[3] = d;
}

// The null test must stay on the left: it stops the evaluation before TagGetId is given a null
// element, and so lets every ReadTag that uses this refuse null.
bool IsElement(const byte* element, std::uint32_t tag) { return element != nullptr && TagGetId(element) == tag; }

}  // namespace

// ---- VMeasureSettings

void VMeasureSettings::Clear()
{
    // The constructor takes its initial values from here, since the fields have no initialisers of
    // their own. A new field needs a line here too, or it starts out indeterminate.
    Averaging = 0;
    NucPeriod = 120;
    DigitalIO = false;
    Remote = false;
}

bool VMeasureSettings::ReadTag(const byte* element)
{
    // Runs before the check, so that a refused element also leaves the defaults and not the values
    // of an earlier read.
    Clear();
    if (!IsElement(element, MEASURESETTINGS)) return false;
    const Leaves l(element);
    l.U32(MEAS_AVERAGING, Averaging);
    l.U32(MEAS_NUCPERIOD, NucPeriod);
    l.Flag(MEAS_DIGITALIO, DigitalIO);
    l.Flag(MEAS_REMOTE, Remote);
    return true;
}

// The size is an 8-byte header plus four 12-byte leaves, 8 + 4 x 12 = 56. A further leaf needs its
// 12 bytes in TagSize as well as its lines here and in ReadTag.
int VMeasureSettings::MakeTag(byte* dest, int room) const
{
    if (!TagRoomFor(dest, room, TagSize)) return 0;
    TagWriter w(dest, room);
    w.Header(MEASURESETTINGS, TagSize)
        .U32(MEAS_AVERAGING, Averaging)
        .U32(MEAS_NUCPERIOD, NucPeriod)
        .U32(MEAS_DIGITALIO, DigitalIO)
        .U32(MEAS_REMOTE, Remote);
    return w.Finish(TagSize, "ERROR: VMeasureSettings::MakeTag()");
}

// ---- VOSDSettings

void VOSDSettings::Clear() { MainCursor = Cursors = MinMax = Palette = Icons = DateTime = Logo = Extra = true; }

bool VOSDSettings::ReadTag(const byte* element)
{
    Clear();
    if (!IsElement(element, OSDSETTINGS)) return false;
    const Leaves l(element);
    l.Flag(OSDS_MAINCURSOR, MainCursor);
    l.Flag(OSDS_CURSORS, Cursors);
    l.Flag(OSDS_MINMAX, MinMax);
    l.Flag(OSDS_PALETTE, Palette);
    l.Flag(OSDS_ICONS, Icons);
    l.Flag(OSDS_DATETIME, DateTime);
    l.Flag(OSDS_LOGO, Logo);
    l.Flag(kOsdExtraLeaf, Extra);
    return true;
}

// Eight leaves make 8 + 8 x 12 = 104 bytes, the extra flag included; it is written even when it
// still has its default.
int VOSDSettings::MakeTag(byte* dest, int room) const
{
    if (!TagRoomFor(dest, room, TagSize)) return 0;
    TagWriter w(dest, room);
    w.Header(OSDSETTINGS, TagSize)
        .U32(OSDS_MAINCURSOR, MainCursor)
        .U32(OSDS_CURSORS, Cursors)
        .U32(OSDS_MINMAX, MinMax)
        .U32(OSDS_PALETTE, Palette)
        .U32(OSDS_ICONS, Icons)
        .U32(OSDS_DATETIME, DateTime)
        .U32(OSDS_LOGO, Logo)
        .U32(kOsdExtraLeaf, Extra);
    return w.Finish(TagSize, "ERROR: VOSDSettings::MakeTag()");
}

// ---- VDisplaySettings

void VDisplaySettings::Clear()
{
    Language = 0;
    Brightness = 4;
    TVOutput = true;
    Transparency = false;
}

// An element that holds only a brightness leaf of 7 gives Language 0, Brightness 7, TVOutput set
// and Transparency clear: whatever is absent comes from Clear.
bool VDisplaySettings::ReadTag(const byte* element)
{
    Clear();
    if (!IsElement(element, DISPLAYSETTINGS)) return false;
    const Leaves l(element);
    l.U32(DSPS_LANGUAGE, Language);
    l.U32(DSPS_BRIGHTNESS, Brightness);
    l.Flag(DSPS_TVOUTPUT, TVOutput);
    l.Flag(DSPS_TRANSPARENCY, Transparency);
    return true;
}

int VDisplaySettings::MakeTag(byte* dest, int room) const
{
    if (!TagRoomFor(dest, room, TagSize)) return 0;
    TagWriter w(dest, room);
    w.Header(DISPLAYSETTINGS, TagSize)
        .U32(DSPS_LANGUAGE, Language)
        .U32(DSPS_BRIGHTNESS, Brightness)
        .U32(DSPS_TVOUTPUT, TVOutput)
        .U32(DSPS_TRANSPARENCY, Transparency);
    return w.Finish(TagSize, "ERROR: VDisplaySettings::MakeTag()");
}

// ---- VRecordSettings

void VRecordSettings::Clear()
{
    Mode = 0;
    Fps = 20.0f;
    Photo = Voice = false;
    FileIndex = 1;
    Images = 1;
    Interval = 1.0f;
    Delay = 60.0f;
    MakeNuc = Active = Extra = false;
    Counter = 0;
}

bool VRecordSettings::ReadTag(const byte* element)
{
    Clear();
    if (!IsElement(element, RECORDSETTINGS)) return false;
    const Leaves l(element);
    l.U32(RECS_MODE, Mode);
    l.Real(RECS_FPS, Fps, 1);
    l.Flag(RECS_PHOTO, Photo);
    l.Flag(RECS_VOICE, Voice);
    l.U32(RECS_FILEINDEX, FileIndex);
    l.U32(RECS_IMAGES, Images);
    // Milliseconds to seconds, the inverse of the factor 1000 in MakeTag; the two must change
    // together. A delay word of 60000 gives 60.0, which is also the default.
    l.Real(RECS_INTERVAL, Interval, 0.001);
    l.Real(RECS_DELAY, Delay, 0.001);
    l.Flag(RECS_MAKENUC, MakeNuc);
    l.Flag(RECS_ACTIVE, Active);
    l.Flag(kRecordExtraLeaf, Extra);
    l.U32(RECS_COUNTER, Counter);
    return true;
}

int VRecordSettings::MakeTag(byte* dest, int room) const
{
    if (!TagRoomFor(dest, room, TagSize)) return 0;
    TagWriter w(dest, room);
    // Twelve leaves, 8 + 12 x 12 = 152 bytes. A frame rate loses its fraction here, so 12.5 is
    // written as 12, while an interval of 1.5 seconds is scaled first and written as 1500.
    w.Header(RECORDSETTINGS, TagSize)
        .U32(RECS_MODE, Mode)
        .I32(RECS_FPS, TruncToInt(Fps))
        .U32(RECS_PHOTO, Photo)
        .U32(RECS_VOICE, Voice)
        .U32(RECS_FILEINDEX, FileIndex)
        .U32(RECS_IMAGES, Images)
        .I32(RECS_INTERVAL, TruncToInt(double(Interval) * 1000))
        .I32(RECS_DELAY, TruncToInt(double(Delay) * 1000))
        .U32(RECS_MAKENUC, MakeNuc)
        .U32(RECS_ACTIVE, Active)
        .U32(kRecordExtraLeaf, Extra)
        .U32(RECS_COUNTER, Counter);
    return w.Finish(TagSize, "ERROR: VRecordSettings::MakeTag()");
}

// ---- VIlluminatorSettings

void VIlluminatorSettings::Clear()
{
    Light = Assist = false;
    Level = 5;
}

bool VIlluminatorSettings::ReadTag(const byte* element)
{
    Clear();
    if (!IsElement(element, ILLUMINATORSETTINGS)) return false;
    const Leaves l(element);
    l.Flag(ILLS_LIGHT, Light);
    l.Flag(ILLS_ASSIST, Assist);
    l.U32(ILLS_LEVEL, Level);
    return true;
}

// Three leaves, 8 + 3 x 12 = 44 bytes.
int VIlluminatorSettings::MakeTag(byte* dest, int room) const
{
    if (!TagRoomFor(dest, room, TagSize)) return 0;
    TagWriter w(dest, room);
    w.Header(ILLUMINATORSETTINGS, TagSize).U32(ILLS_LIGHT, Light).U32(ILLS_ASSIST, Assist).U32(ILLS_LEVEL, Level);
    return w.Finish(TagSize, "ERROR: VIlluminatorSettings::MakeTag()");
}

// ---- VNetworkSettings

void VNetworkSettings::Clear()
{
    Enabled = true;
    Socket = DefaultSocket;
    SetAddress(Address, 192, 168, 0, 1);
    SetAddress(Mask, 255, 255, 255, 0);
    SetAddress(Gateway, 192, 168, 1, 255);
}

bool VNetworkSettings::ReadTag(const byte* element)
{
    Clear();
    if (!IsElement(element, NETWORKSETTINGS)) return false;
    const Leaves l(element);
    l.Flag(NETS_ENABLED, Enabled);
    l.U32(NETS_SOCKET, Socket);
    l.Address(NETS_ADDRESS, Address);
    l.Address(NETS_MASK, Mask);
    l.Address(NETS_GATEWAY, Gateway);
    return true;
}

int VNetworkSettings::MakeTag(byte* dest, int room) const
{
    if (!TagRoomFor(dest, room, TagSize)) return 0;
    TagWriter w(dest, room);
    // The addresses go out as four raw bytes in array order, the counterpart of the memcpy in
    // Leaves::Address. A four-byte blob fills the same 12 bytes as a word leaf, so the size is 8 +
    // 5 x 12 = 68.
    w.Header(NETWORKSETTINGS, TagSize)
        .U32(NETS_ENABLED, Enabled)
        .U32(NETS_SOCKET, Socket)
        .Blob(NETS_ADDRESS, Address, 4)
        .Blob(NETS_MASK, Mask, 4)
        .Blob(NETS_GATEWAY, Gateway, 4);
    return w.Finish(TagSize, "ERROR: VNetworkSettings::MakeTag()");
}

// ---- VSoundsSettings

void VSoundsSettings::Clear()
{
    Volume = 8;
    Microphone = 8;
}

bool VSoundsSettings::ReadTag(const byte* element)
{
    Clear();
    if (!IsElement(element, SOUNDSSETTINGS)) return false;
    const Leaves l(element);
    l.U32(SNDS_VOLUME, Volume);
    l.U32(SNDS_MICROPHONE, Microphone);
    return true;
}

int VSoundsSettings::MakeTag(byte* dest, int room) const
{
    if (!TagRoomFor(dest, room, TagSize)) return 0;
    TagWriter w(dest, room);
    w.Header(SOUNDSSETTINGS, TagSize).U32(SNDS_VOLUME, Volume).U32(SNDS_MICROPHONE, Microphone);
    return w.Finish(TagSize, "ERROR: VSoundsSettings::MakeTag()");
}

// ---- VDeviceSettings

namespace {

// The members with their elements, in element order.
template <typename Settings, typename Object>
auto Members(Settings& s) -> std::array<std::pair<std::uint32_t, Object*>, 13>
{
    // The template parameters let const and non-const callers share this one table. The pointers
    // refer into s and are valid only while s lives. The array length must match the entries:
    // raising 13 without adding an entry leaves a null pointer at the end, which the loops would
    // dereference.
    return {{{MEASURECONFIG, &s.MeasureConfig},
             {MEASURESETTINGS, &s.MeasureSettings},
             {MEASUREPARAMS, &s.MeasureParams},
             {VIEWPARAMS, &s.ViewParams},
             {OSDSETTINGS, &s.OSDSettings},
             {AREASLIST, &s.AreasList},
             {DISPLAYSETTINGS, &s.DisplaySettings},
             {RECORDSETTINGS, &s.RecordSettings},
             {ILLUMINATORSETTINGS, &s.IlluminatorSettings},
             {ALARMSCONFIG, &s.AlarmsConfig},
             {NETWORKSETTINGS, &s.NetworkSettings},
             {SOUNDSSETTINGS, &s.SoundsSettings},
             {RTCSETTINGS, &s.RTCSettings}}};
}

}  // namespace

void VDeviceSettings::Clear()
{
    for (auto& [tag, member] : Members<VDeviceSettings, VTagObject>(*this)) member->Clear();
}

// The results of the members' own reads are not passed on, so true means only that the outer
// element had the right tag, not that each member was found or accepted.
bool VDeviceSettings::ReadTag(const byte* element)
{
    Clear();
    if (!IsElement(element, DEVICESETTINGS)) return false;
    for (auto& [tag, member] : Members<VDeviceSettings, VTagObject>(*this))
        if (const byte* e = TagFindChild(element, tag, false)) member->ReadTag(e);
    return true;
}

int VDeviceSettings::GetSize() const
{
    int size = int(sizeof(VDeviceSettings));
    for (auto& [tag, member] : Members<const VDeviceSettings, const VTagObject>(*this)) size += member->GetSize();
    return size;
}

int VDeviceSettings::GetTagSize() const
{
    // Starts with the 8 bytes of the outer header. A member that writes nothing adds 0, which
    // agrees with MakeTag leaving it out.
    int size = 8;
    for (auto& [tag, member] : Members<const VDeviceSettings, const VTagObject>(*this)) size += member->GetTagSize();
    return size;
}

int VDeviceSettings::MakeTag(byte* dest, int room) const
{
    // Taken once before anything is written, because the header carries the total size; the same
    // figure serves the room check and Finish.
    const int size = GetTagSize();
    if (!TagRoomFor(dest, room, size)) return 0;
    TagWriter w(dest, room);
    w.Header(DEVICESETTINGS, std::uint32_t(size));
    // The skip must use the same GetTagSize that the sum used, otherwise the bytes written and the
    // size in the header would differ.
    for (auto& [tag, member] : Members<const VDeviceSettings, const VTagObject>(*this))
        if (member->GetTagSize() > 0) w.Object(*member);
    return w.Finish(size, "ERROR: VDeviceSettings::MakeTag()");
}
