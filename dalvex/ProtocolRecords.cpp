// Readers and writers of the module's parameter messages.
#include "dalvex/ProtocolRecords.h"

#include <algorithm>
#include <cstring>

#include "dalvex/ProtocolIO.h"
#include "dalvex/ProtocolTags.h"

namespace dalvex {

using namespace DvxTag;

namespace {

// A record made only of 32-bit children: reader and writer from one table.
template <class Record, std::size_t N>
int ReadSimple(Record* record, const byte* element, std::size_t size, std::uint32_t tag,
               const Field<Record> (&fields)[N])
{
    // This check comes before the record is dereferenced and before any field is changed, so a
    // rejected element leaves the record untouched.
    if (!CanRead(record, element, size, tag)) return 0;
    ReadFields(*record, element, fields);
    return 1;
}

// The element size follows from the table: 8 bytes of container header and 12 for each row, an
// 8-byte header and a 4-byte value. Four rows give 8 + 48 = 56, which is kFpaParamsSize. Adding a
// row therefore changes the size sent, and the matching constant in the header must change with
// it.
template <class Record, std::size_t N>
byte* MakeSimple(const Record* record, std::uint32_t tag, const Field<Record> (&fields)[N])
{
    if (!record) return nullptr;
    ElementWriter writer(tag, TagHeaderSize + 12 * N);
    writer.Fields(*record, fields);
    return writer.Finish();
}

using DI = DeviceInfoRecord;
// Seven rows take 84 bytes. With the container header (8) and the address child (8 + 8) they make
// up kDeviceInfoSize, 108.
const Field<DI> kDeviceInfoFields[] = {
    {DI_DEVICETYPE, &DI::deviceType},   {DI_DEVICESERIAL, &DI::deviceSerial}, {DI_FPASERIAL, &DI::fpaSerial},
    {DI_DEVICEVER, &DI::deviceVersion}, {DI_FPGAVER, &DI::fpgaVersion},       {DI_SOFTVER, &DI::softVersion},
    {DI_MANUFACT, &DI::manufacturer},
};

using DS = DeviceStateRecord;
// Rows are sent in this order, while reading goes by tag and accepts another order. The 19 rows
// give 8 + 19 x 12 = 236 bytes.
const Field<DS> kDeviceStateFields[] = {
    {DS_TFPA, &DS::tFpa},
    {DS_TSHT, &DS::tShutter},
    {DS_TFPAPCB, &DS::tFpaPcb},
    {DS_TDETPCB, &DS::tDetectorPcb},
    {DS_TCPUPCB, &DS::tCpuPcb},
    {DS_VSKIMCUR, &DS::vSkimCurrent},
    {DS_SCYCLES, &DS::shutterCycles},
    {DS_WORKTIME, &DS::workTime},
    {DS_PCOUNTER, &DS::powerCounter},
    {DS_TFPA_MIN, &DS::tFpaMin},
    {DS_TFPA_MAX, &DS::tFpaMax},
    {DS_TSHT_MIN, &DS::tShutterMin},
    {DS_TSHT_MAX, &DS::tShutterMax},
    {DS_TFPAPCB_MIN, &DS::tFpaPcbMin},
    {DS_TFPAPCB_MAX, &DS::tFpaPcbMax},
    {DS_TDETPCB_MIN, &DS::tDetectorPcbMin},
    {DS_TDETPCB_MAX, &DS::tDetectorPcbMax},
    {DS_TCPUPCB_MIN, &DS::tCpuPcbMin},
    {DS_TCPUPCB_MAX, &DS::tCpuPcbMax},
};

using IF = InterfacesRecord;
// The interface fields are split in two tables because the three address children, which are byte
// blobs, are written between them.
const Field<IF> kInterfacesHead[] = {
    {IF_VIDEO, &IF::video},
    {IF_SYNCMODE, &IF::syncMode},
    {IF_USBENABLED, nullptr, &IF::usbEnabled},
    {IF_ETHENABLED, nullptr, &IF::ethernetEnabled},
    {IF_DHCPON, nullptr, &IF::dhcpOn},
};
const Field<IF> kInterfacesTail[] = {
    {IF_IPPORT, &IF::ipPort},
    {IF_BAUDRATE, &IF::baudRate},
    {IF_FRAMERATE, &IF::frameRate},
};

using FP = FpaParamsRecord;
const Field<FP> kFpaParamsFields[] = {
    {FP_VFID, &FP::vFid}, {FP_VSKIM, &FP::vSkim}, {FP_ASKIM, &FP::aSkim}, {FP_MODE, &FP::mode}};

using IP = ImageParamsRecord;
const Field<IP> kImageParamsFields[] = {
    {IP_FLIP, &IP::flip}, {IP_ZOOM, &IP::zoom}, {IP_PALETTE, &IP::palette}, {IP_REVERSE, &IP::reverse}};

using VP = ViewParamsRecord;
// The region mask has no row here, which is what keeps it out of MakeViewParams: 11 rows give 8 +
// 132 = 140 bytes.
const Field<VP> kViewParamsFields[] = {
    {VP_GAIN, &VP::gain},
    {VP_OFFSET, &VP::offset},
    {VP_AUTO, &VP::autoMode},
    {VP_SHOWREGION, nullptr, &VP::showRegion},
    {VP_CONTRASTLIMITS, nullptr, &VP::contrastLimits},
    {VP_BINS, &VP::bins},
    {VP_CLMIN, &VP::clMin},
    {VP_CLMAX, &VP::clMax},
    {VP_TIMEFILTER, &VP::timeFilter},
    {VP_GAMMA, &VP::gamma},
    {VP_LIMIT, &VP::limit},
};

using DM = DisplayModeRecord;
const Field<DM> kDisplayModeFields[] = {{DM_TYPE, &DM::type}, {DM_INDEX, &DM::index}};

using FS = FocusParamsRecord;
const Field<FS> kFocusParamsFields[] = {
    {FSP_FOV, &FS::fov}, {FSP_NUC, &FS::nuc}, {FSP_TYPE, &FS::type}, {FSP_POSITION, &FS::position}};

using NP = NucParamsRecord;
const Field<NP> kNucParamsFields[] = {{NP_PERIOD, &NP::period}, {NP_METHOD, &NP::method}};

using TX = TextObjectRecord;
// A flag takes a full 12-byte child like a number, so these six rows count as 72 bytes in
// kTextObjectSize.
const Field<TX> kTextObjectFields[] = {
    {TX_INDEX, &TX::index}, {TX_X, &TX::x},         {TX_Y, &TX::y},
    {TX_FONT, &TX::font},   {TX_COLOR, &TX::color}, {TX_VISIBLE, nullptr, &TX::visible},
};

using GC = GraphicObjectRecord;
const Field<GC> kGraphicObjectFields[] = {
    {GC_INDEX, &GC::index}, {GC_X, &GC::x}, {GC_Y, &GC::y}, {GC_COLOR, &GC::color}, {GC_VISIBLE, nullptr, &GC::visible},
};

using PT = PaletteRecord;
const Field<PT> kPaletteFields[] = {{PT_INDEX, &PT::index}};

using WS = WriteSettingsRecord;
const Field<WS> kWriteSettingsFields[] = {{WS_SELECT, &WS::select}};

using SD = SdSaveParamsRecord;
// Only the reader uses this table; MakeSdSaveParams writes its children one by one because it
// changes the period on the way.
const Field<SD> kSdSaveParamsFields[] = {{TID_SDSP_COUNT, &SD::count}, {TID_SDSP_PERIOD, &SD::period}};

}  // namespace

int ReadDeviceInfo(DeviceInfoRecord* record, const byte* element, std::size_t size)
{
    if (!CanRead(record, element, size, DEVICEINFO)) return 0;
    ReadFields(*record, element, kDeviceInfoFields);
    // The result is ignored on purpose of the return rule: a missing address is no error and
    // leaves the array as it was. The capacity keeps a longer payload from running past the 8
    // bytes.
    CopyChildPayload(element, DI_MACADDRESS, record->macAddress, sizeof record->macAddress);
    return 1;
}

byte* MakeDeviceInfo(const DeviceInfoRecord* record)
{
    if (!record) return nullptr;
    ElementWriter writer(DEVICEINFO, kDeviceInfoSize);
    writer.Fields(*record, kDeviceInfoFields);
    writer.Blob(DI_MACADDRESS, record->macAddress, sizeof record->macAddress);
    return writer.Finish();
}

int ReadDeviceState(DeviceStateRecord* record, const byte* element, std::size_t size)
{
    return ReadSimple(record, element, size, DEVICESTATE, kDeviceStateFields);
}

byte* MakeDeviceState(const DeviceStateRecord* record) { return MakeSimple(record, DEVICESTATE, kDeviceStateFields); }

int ReadInterfaces(InterfacesRecord* record, const byte* element, std::size_t size)
{
    if (!CanRead(record, element, size, INTERFACES)) return 0;
    // Must stay ahead of ReadFields, which would otherwise have its received value wiped.
    record->syncMode = 0;  // older modules do not send it
    ReadFields(*record, element, kInterfacesHead);
    // Each address is limited to its 4 bytes, and one that is not sent keeps its former value
    // while the reader still returns 1.
    CopyChildPayload(element, IF_IPADDRESS, record->ipAddress, 4);
    CopyChildPayload(element, IF_IPMASK, record->ipMask, 4);
    CopyChildPayload(element, IF_IPGATEWAY, record->ipGateway, 4);
    ReadFields(*record, element, kInterfacesTail);
    return 1;
}

byte* MakeInterfaces(const InterfacesRecord* record)
{
    if (!record) return nullptr;
    // The size adds up as 8 for the container, 5 x 12 for the head, 3 x 12 for the addresses and 3
    // x 12 for the tail, 140 in all. Finish gives no buffer if a child is added without raising
    // it.
    ElementWriter writer(INTERFACES, kInterfacesSize);
    writer.Fields(*record, kInterfacesHead);
    writer.Blob(IF_IPADDRESS, record->ipAddress, 4);
    writer.Blob(IF_IPMASK, record->ipMask, 4);
    writer.Blob(IF_IPGATEWAY, record->ipGateway, 4);
    writer.Fields(*record, kInterfacesTail);
    return writer.Finish();
}

int ReadFpaParams(FpaParamsRecord* record, const byte* element, std::size_t size)
{
    return ReadSimple(record, element, size, FPAPARAMS, kFpaParamsFields);
}

byte* MakeFpaParams(const FpaParamsRecord* record) { return MakeSimple(record, FPAPARAMS, kFpaParamsFields); }

int ReadPowerState(PowerStateRecord* record, const byte* element, std::size_t size)
{
    if (!CanRead(record, element, size, POWERSTATE)) return 0;
    // No container bit, so the walkers do not look inside: take the first
    // child directly when it lies whole inside the element.
    const byte* child = TagChildAt(element, element + TagHeaderSize);
    // Only the first child is looked at. If it is absent or has another tag, mode stays as it was
    // and the result is still 1.
    if (child && TagGetId(child) == PS_MODE) record->mode = TagGetU32(child);
    return 1;
}

byte* MakePowerState(const PowerStateRecord* record)
{
    if (!record) return nullptr;
    ElementWriter writer(POWERSTATE, kPowerStateSize);
    // The mode must be written before the tail, since ReadPowerState looks for it only in first
    // place.
    writer.U32(PS_MODE, record->mode);
    // Eight zero bytes fill the element up to its fixed size: 8 + 12 + 8 = 28. They are set here
    // because Reserve leaves the filling to its caller.
    if (byte* tail = writer.Reserve(8)) std::memset(tail, 0, 8);
    return writer.Finish();
}

int ReadImageParams(ImageParamsRecord* record, const byte* element, std::size_t size)
{
    return ReadSimple(record, element, size, IMAGEPARAMS, kImageParamsFields);
}

byte* MakeImageParams(const ImageParamsRecord* record) { return MakeSimple(record, IMAGEPARAMS, kImageParamsFields); }

int ReadViewParams(ViewParamsRecord* record, const byte* element, std::size_t size)
{
    if (!CanRead(record, element, size, VIEWPARAMS)) return 0;
    ReadFields(*record, element, kViewParamsFields);
    if (const byte* mask = DvxTagFindChild(element, VIEW_REGIONMASK, 0)) {
        // A longer mask is cut to 131072 bytes. An empty payload clears the vector, whereas a
        // missing child keeps the former mask.
        const std::size_t n = std::min<std::size_t>(DvxTagGetPayloadLength(mask), VP::kRegionMaskCapacity);
        const byte* payload = TagGetPayload(mask);
        record->regionMask.assign(payload, payload + n);
    }
    return 1;
}

byte* MakeViewParams(const ViewParamsRecord* record) { return MakeSimple(record, VIEWPARAMS, kViewParamsFields); }

int ReadDisplayMode(DisplayModeRecord* record, const byte* element, std::size_t size)
{
    return ReadSimple(record, element, size, DISPLAYMODE, kDisplayModeFields);
}

byte* MakeDisplayMode(const DisplayModeRecord* record) { return MakeSimple(record, DISPLAYMODE, kDisplayModeFields); }

int ReadFocusParams(FocusParamsRecord* record, const byte* element, std::size_t size)
{
    return ReadSimple(record, element, size, FOCUSPARAMS, kFocusParamsFields);
}

byte* MakeFocusParams(const FocusParamsRecord* record) { return MakeSimple(record, FOCUSPARAMS, kFocusParamsFields); }

int ReadNucParams(NucParamsRecord* record, const byte* element, std::size_t size)
{
    return ReadSimple(record, element, size, NUCPARAMS, kNucParamsFields);
}

byte* MakeNucParams(const NucParamsRecord* record) { return MakeSimple(record, NUCPARAMS, kNucParamsFields); }

int ReadTextObject(TextObjectRecord* record, const byte* element, std::size_t size)
{
    if (!CanRead(record, element, size, TEXTOBJECT)) return 0;
    ReadFields(*record, element, kTextObjectFields);
    if (const byte* text = DvxTagFindChild(element, TX_STRING, 0)) {
        // One byte of the array is held back for the terminator, so at most 255 characters are
        // taken.
        const std::size_t room = std::min<std::size_t>(DvxTagGetPayloadLength(text), sizeof record->text - 1);
        const byte* payload = TagGetPayload(text);
        // The payload may end with or without a zero, so the search stays within room. With the
        // bytes 'A', 'B', 0, 0 the text length is 2; with 300 bytes and no zero it is 255.
        const void* end = std::memchr(payload, 0, room);
        const std::size_t n = end ? std::size_t(static_cast<const byte*>(end) - payload) : room;
        std::memcpy(record->text, payload, n);
        // n is at most 255, so this stays inside the array. An empty payload gives n = 0 and an
        // empty string.
        record->text[n] = '\0';
    }
    return 1;
}

byte* MakeTextObject(const TextObjectRecord* record)
{
    if (!record) return nullptr;
    ElementWriter writer(TEXTOBJECT, kTextObjectSize);
    writer.Fields(*record, kTextObjectFields);
    // The whole 256-byte array is sent whatever the text length, which keeps the element at 8 + 72
    // + 8 + 256 = 344 bytes.
    writer.Blob(TX_STRING, record->text, sizeof record->text);
    return writer.Finish();
}

int ReadGraphicObject(GraphicObjectRecord* record, const byte* element, std::size_t size)
{
    return ReadSimple(record, element, size, GRAPHICOBJECT, kGraphicObjectFields);
}

byte* MakeGraphicObject(const GraphicObjectRecord* record)
{
    return MakeSimple(record, GRAPHICOBJECT, kGraphicObjectFields);
}

int ReadPalette(PaletteRecord* record, const byte* element, std::size_t size)
{
    if (!CanRead(record, element, size, PALETTE)) return 0;
    ReadFields(*record, element, kPaletteFields);
    // At most 768 bytes are taken; without the child the colors stay unchanged and only the index
    // is updated.
    CopyChildPayload(element, PT_DATA, record->colors, sizeof record->colors);
    return 1;
}

byte* MakePalette(const PaletteRecord* record)
{
    if (!record) return nullptr;
    // The fixed size is 8 for the container, 12 for the index and 8 + 768 for the colors, 796 in
    // all.
    ElementWriter writer(PALETTE, kPaletteSize);
    writer.Fields(*record, kPaletteFields);
    writer.Blob(PT_DATA, record->colors, sizeof record->colors);
    return writer.Finish();
}

int ReadWriteSettings(WriteSettingsRecord* record, const byte* element, std::size_t size)
{
    return ReadSimple(record, element, size, WRITESETTINGS, kWriteSettingsFields);
}

byte* MakeWriteSettings(const WriteSettingsRecord* record)
{
    return MakeSimple(record, WRITESETTINGS, kWriteSettingsFields);
}

int ReadSdSaveParams(SdSaveParamsRecord* record, const byte* element, std::size_t size)
{
    return ReadSimple(record, element, size, TID_SDSAVEPARAMS, kSdSaveParamsFields);
}

// Not built with MakeSimple, which would send the period as it stands. The two children must still
// add up to 8 + 2 x 12 = 32 bytes.
byte* MakeSdSaveParams(const SdSaveParamsRecord* record)
{
    if (!record) return nullptr;
    ElementWriter writer(TID_SDSAVEPARAMS, kSdSaveParamsSize);
    writer.U32(TID_SDSP_COUNT, record->count);
    // The remainder is lost: 255 goes out as 25, and anything below 10 as 0. ReadSdSaveParams does
    // not multiply back, so a period of 250 that is sent, read and sent again goes out as 25 and
    // then as 2.
    writer.U32(TID_SDSP_PERIOD, record->period / 10);
    return writer.Finish();
}

}  // namespace dalvex
