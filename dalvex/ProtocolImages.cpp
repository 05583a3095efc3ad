// Readers and writers of the module's bulk messages: pixel tables, images,
// overlay pictures and firmware.
#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "dalvex/ProtocolIO.h"
#include "dalvex/ProtocolRecords.h"
#include "dalvex/ProtocolTags.h"

namespace dalvex {

using namespace DvxTag;

namespace {

// width x height in 64 bits, so that no product wraps into a small one.
std::uint64_t Area(std::uint32_t width, std::uint32_t height) { return std::uint64_t(width) * height; }

// Rounds up by integer division: 5 gives 8 / 4 * 4 = 8, 8 gives 11 / 4 * 4 = 8, and 0 stays 0.
// Both callers bound n first, so the + 3 cannot wrap.
std::size_t PaddedTo4(std::size_t n) { return (n + 3) / 4 * 4; }

using GR = GraphicsRecord;
// Row order is the order in which MakeGraphics writes the children. The five rows take 5 x 12 = 60
// of the 76 bytes it adds to the data, so a new row needs that number raised by 12.
const Field<GR> kGraphicsFields[] = {
    {GCS_INDEX, &GR::index},     {GCS_WIDTH, &GR::width},     {GCS_HEIGHT, &GR::height},
    {GCS_ANCHORX, &GR::anchorX}, {GCS_ANCHORY, &GR::anchorY},
};

using SN = ScreenRecord;
// The SN_STARTUP row leaves value null and sets flag, so it is read as value != 0 and sent as 0 or
// 1. A row must set one of the two pointers, because flag is used unchecked when value is null.
const Field<SN> kScreenFields[] = {
    {SN_INDEX, &SN::index}, {SN_WIDTH, &SN::width}, {SN_HEIGHT, &SN::height}, {SN_STARTUP, nullptr, &SN::startup}};

using RI = RawImageRecord;
const Field<RI> kRawImageFields[] = {
    {RECT_LEFT, &RI::left}, {RECT_TOP, &RI::top}, {RECT_WIDTH, &RI::width}, {RECT_HEIGHT, &RI::height}};
// Kept apart from kRawImageFields because MakeRawImage writes that whole table and sizes its
// element for four children; the attribute is only read.
const Field<RI> kRawImageAttribute[] = {{IM_ATTRIBUTE, &RI::attribute}};

using IM = ImageRecord;
const Field<IM> kImageFields[] = {
    {IM_TYPE, &IM::type}, {IM_ATTRIBUTE, &IM::attribute}, {RECT_LEFT, &IM::left},
    {RECT_TOP, &IM::top}, {RECT_WIDTH, &IM::width},       {RECT_HEIGHT, &IM::height},
};

struct ImageInfo {
    std::uint32_t index = 0, dateTime = 0;
};
const Field<ImageInfo> kImageInfoFields[] = {{IMI_INDEX, &ImageInfo::index}, {IMI_DATETIME, &ImageInfo::dateTime}};

// The two image kinds differ only in their tags. A failed allocation leaves here as
// std::bad_alloc, which both callers turn into 0.
int ReadRawImageAs(RawImageRecord* record, const byte* element, std::size_t size, std::uint32_t tag,
                   std::uint32_t dataTag)
{
    if (!CanRead(record, element, size, tag)) return 0;
    // ReadFields skips missing children, so the defaults must go in first; otherwise a reused
    // record would keep the window of an earlier message.
    record->left = 0;
    record->top = 0;
    record->width = 640;
    record->height = 480;
    record->attribute = 0;
    ReadFields(*record, element, kRawImageFields);
    ReadFields(*record, element, kRawImageAttribute);
    if (const byte* data = DvxTagFindChild(element, dataTag, 0)) {
        // A payload of 7 bytes gives 3 samples and drops the odd byte. The count follows the
        // payload, not width x height, so users of the record must go by data.size().
        const std::size_t n = std::min<std::size_t>(DvxTagGetPayloadLength(data) / 2, RI::kCapacity);
        const byte* p = TagGetPayload(data);
        record->data.resize(n);
        for (std::size_t i = 0; i < n; ++i) record->data[i] = TagLoadU16(p + 2 * i);
    }
    return 1;
}

}  // namespace

// A message without a table still returns 1 and leaves the list as it was, while a table with an
// empty payload clears it.
int ReadBadPixels(BadPixelsRecord* record, const byte* element, std::size_t size)
{
    if (!CanRead(record, element, size, BADPIXELS)) return 0;
    const byte* table = DvxTagFindChild(element, BP_TABLE, 0);
    if (!table) return 1;
    try {
        // Each entry is two 32-bit numbers, x then y. The division drops a partial last entry: 20
        // bytes give 2 pixels.
        const std::size_t n = std::min<std::size_t>(DvxTagGetPayloadLength(table) / 8, BadPixelsRecord::kCapacity);
        const byte* p = TagGetPayload(table);
        record->pixels.resize(n);
        for (std::size_t i = 0; i < n; ++i) record->pixels[i] = {TagLoadU32(p + 8 * i), TagLoadU32(p + 8 * i + 4)};
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

byte* MakeBadPixels(const BadPixelsRecord* record)
{
    if (!record || record->pixels.size() > BadPixelsRecord::kCapacity) return nullptr;
    const std::size_t n = record->pixels.size();
    ElementWriter writer(BADPIXELS, n * 8 + 16);
    // The length counts the child's own 8-byte header. With 3 pixels the payload is 24 bytes, this
    // length 32 and the whole element 40.
    writer.Header(BP_TABLE, std::uint32_t(n * 8 + 8));
    if (byte* p = writer.Reserve(n * 8)) {
        for (const BadPixel& pixel : record->pixels) {
            TagStoreU32(p, pixel.x);
            TagStoreU32(p + 4, pixel.y);
            p += 8;
        }
    }
    return writer.Finish();
}

int ReadNucTable(NucTableRecord* record, const byte* element, std::size_t size)
{
    if (!CanRead(record, element, size, NUCTABLE)) return 0;
    const byte* data = DvxTagFindChild(element, NT_DATA, 0);
    if (!data) return 1;
    try {
        const std::size_t n = std::min<std::size_t>(DvxTagGetPayloadLength(data) / 2, NucTableRecord::kCapacity);
        const byte* p = TagGetPayload(data);
        record->values.resize(n);
        // The values are signed, hence the I16 load and store here and in MakeNucTable.
        for (std::size_t i = 0; i < n; ++i) record->values[i] = TagLoadI16(p + 2 * i);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

byte* MakeNucTable(const NucTableRecord* record)
{
    constexpr std::size_t n = NucTableRecord::kCapacity;
    if (!record || record->values.size() > n) return nullptr;
    // The size is fixed whatever the record holds: 307200 x 2 + 16 = 614416 bytes, the 16 being
    // the container and child headers.
    ElementWriter writer(NUCTABLE, kNucTableSize);
    writer.Header(NT_DATA, std::uint32_t(n * 2 + 8));
    if (byte* p = writer.Reserve(n * 2)) {
        // Zeroing first gives the places behind a short or empty values vector their 0.
        std::memset(p, 0, n * 2);
        for (std::size_t i = 0; i < record->values.size(); ++i) TagStoreI16(p + 2 * i, record->values[i]);
    }
    return writer.Finish();
}

int ReadGraphics(GraphicsRecord* record, const byte* element, std::size_t size)
{
    if (!CanRead(record, element, size, GRAPHICS)) return 0;
    ReadFields(*record, element, kGraphicsFields);
    if (const byte* data = DvxTagFindChild(element, GCS_IMAGEDATA, 0)) {
        // Width and height must already be read, as they limit the data: a 20 x 10 picture keeps
        // at most 200 / 8 = 25 bytes, however long the payload is.
        const std::uint64_t wanted = std::min<std::uint64_t>(Area(record->width, record->height) / 8, GR::kCapacity);
        const std::size_t n = std::size_t(std::min<std::uint64_t>(DvxTagGetPayloadLength(data), wanted));
        const byte* p = TagGetPayload(data);
        try {
            record->data.assign(p, p + n);
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    return 1;
}

byte* MakeGraphics(const GraphicsRecord* record)
{
    if (!record) return nullptr;
    const std::uint64_t n = Area(record->width, record->height) / 8;
    // Extra data bytes are allowed and not sent; too few would make Blob read past the vector.
    if (n > GR::kCapacity || record->data.size() < n) return nullptr;
    // The 76 bytes are the container header (8), five number children (60) and the data child's
    // header (8). A 20 x 10 picture has 25 data bytes, padded to 28, so 104 in all.
    ElementWriter writer(GRAPHICS, PaddedTo4(std::size_t(n)) + 76);
    writer.Fields(*record, kGraphicsFields);
    writer.Blob(GCS_IMAGEDATA, record->data.data(), std::size_t(n));
    return writer.Finish();
}

int ReadScreen(ScreenRecord* record, const byte* element, std::size_t size)
{
    if (!CanRead(record, element, size, SCREEN)) return 0;
    ReadFields(*record, element, kScreenFields);
    if (const byte* data = DvxTagFindChild(element, SN_DATA, 0)) {
        // The number of values comes from the payload alone; width and height are stored but not
        // compared with it.
        const std::size_t n = std::min<std::size_t>(DvxTagGetPayloadLength(data) / 2, SN::kCapacity);
        try {
            record->data.resize(n);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        // The module takes these values in the record's own byte order. An
        // empty plane has no storage to copy into.
        if (n > 0) std::memcpy(record->data.data(), TagGetPayload(data), n * 2);
    }
    return 1;
}

byte* MakeScreen(const ScreenRecord* record)
{
    if (!record) return nullptr;
    const std::uint64_t n = Area(record->width, record->height);
    // The 64-bit area is checked before it is narrowed to size_t and used for sizes. A zero width
    // or height passes and gives a screen without values.
    if (n > SN::kCapacity || record->data.size() < n) return nullptr;
    ElementWriter writer(SCREEN, std::size_t(n) * 2 + 64);
    writer.Fields(*record, kScreenFields);
    writer.Header(SN_DATA, std::uint32_t(n * 2 + 8));
    byte* p = writer.Reserve(std::size_t(n) * 2);
    if (p && n > 0) std::memcpy(p, record->data.data(), std::size_t(n) * 2);
    return writer.Finish();
}

int ReadRawImage(RawImageRecord* record, const byte* element, std::size_t size)
{
    try {
        return ReadRawImageAs(record, element, size, RAWIMAGE, RI_DATA);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int ReadNc2Image(RawImageRecord* record, const byte* element, std::size_t size)
{
    try {
        return ReadRawImageAs(record, element, size, NC2IMAGE, NI_DATA);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

byte* MakeRawImage(const RawImageRecord* record)
{
    if (!record) return nullptr;
    const std::uint64_t n = Area(record->width, record->height);
    if (n > RI::kCapacity || record->data.size() < n) return nullptr;
    // The 64 bytes are 8 for the container, 4 x 12 for the window and 8 for the data header.
    ElementWriter writer(RAWIMAGE, std::size_t(n) * 2 + 64);
    writer.Fields(*record, kRawImageFields);
    writer.Header(RI_DATA, std::uint32_t(n * 2 + 8));
    if (byte* p = writer.Reserve(std::size_t(n) * 2))
        for (std::size_t i = 0; i < n; ++i) TagStoreU16(p + 2 * i, record->data[i]);
    return writer.Finish();
}

int ReadImage(ImageRecord* record, const byte* element, std::size_t size)
{
    if (!CanRead(record, element, size, IMAGE)) return 0;
    // The type has no default here, so a missing IM_TYPE keeps the record's former value.
    record->attribute = 0;
    record->left = 0;
    record->top = 0;
    record->width = 640;
    record->height = 480;
    ReadFields(*record, element, kImageFields);
    if (const byte* data = DvxTagFindChild(element, IM_DATA, 0)) {
        // This payload is counted in bytes, not samples, up to 614400, and is kept undecoded.
        const std::size_t n = std::min<std::size_t>(DvxTagGetPayloadLength(data), IM::kCapacity);
        const byte* p = TagGetPayload(data);
        try {
            record->data.assign(p, p + n);
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    return 1;
}

int ReadImagesList(ImagesListRecord* record, const byte* element, std::size_t size)
{
    if (!CanRead(record, element, size, IMAGESLIST)) return 0;
    // Clearing first makes each place that the message does not name read as 0.
    std::fill(std::begin(record->dateTime), std::end(record->dateTime), 0u);
    for (const byte* child = DvxTagFirstChild(element); child; child = DvxTagNextChild(element, child)) {
        // An entry without an index is skipped, since the default index 0 would overwrite the
        // first place.
        if (TagGetId(child) != IMAGEINFO || !DvxTagFindChild(child, IMI_INDEX, 0)) continue;
        ImageInfo info;
        ReadFields(info, child, kImageInfoFields);
        // Indexes of 8 and above are dropped to stay inside the array. When an index comes twice,
        // the later entry wins.
        if (info.index < 8) record->dateTime[info.index] = info.dateTime;
    }
    return 1;
}

int ReadStoredImage(StoredImageRecord* record, const byte* element, std::size_t size)
{
    if (!CanRead(record, element, size, STOREDIMAGE)) return 0;
    if (const byte* infoElement = DvxTagFindChild(element, IMAGEINFO, 0)) {
        // Starting from the record's own values lets a missing child leave its field unchanged.
        ImageInfo info{record->index, record->dateTime};
        ReadFields(info, infoElement, kImageInfoFields);
        record->index = info.index;
        record->dateTime = info.dateTime;
    }
    // The nested image is a complete IMAGE element, so its own length serves as the size. If it
    // fails, the index and date-time read above stay changed.
    if (const byte* image = DvxTagFindChild(element, IMAGE, 0))
        if (!ReadImage(&record->image, image, TagGetLength(image))) return 0;
    return 1;
}

byte* MakeFirmware(const void* data, std::size_t length)
{
    // Null data is accepted only for length 0. The 32 bytes cover the 16 of headers and up to 3 of
    // padding, so the total stays below INT_MAX.
    if ((!data && length > 0) || length > std::size_t(INT_MAX) - 32) return nullptr;
    ElementWriter writer(FIRMWARE, PaddedTo4(length) + 16);
    writer.Blob(FW_DATA, data, length);
    return writer.Finish();
}

}  // namespace dalvex
