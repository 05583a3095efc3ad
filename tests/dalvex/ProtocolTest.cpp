// The module protocol's vocabulary and its record readers and writers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dalvex/DvxTagElement.h"
#include "dalvex/ProtocolRecords.h"
#include "dalvex/ProtocolTags.h"

using namespace dalvex;
using Bytes = std::vector<byte>;

namespace {

// Takes ints and narrows each one, so that the expected bytes below can be spelled as plain
// numbers such as 0xF0.
Bytes B(std::initializer_list<int> values)
{
    Bytes out;
    for (int v : values) out.push_back(byte(v));
    return out;
}

// Owns one encoded element returned by a Make function and frees it when the scope ends. Copy
// construction is deleted because two owners would free the same pointer.
struct Element {
    byte* p;
    explicit Element(byte* e) : p(e) {}
    ~Element() { TagFree(p); }
    Element(const Element&) = delete;
    // The size comes from the length field inside the element, so p must be a real element here.
    // Vector copies that many bytes, header included.
    std::size_t Size() const { return TagGetLength(p); }
    Bytes Vector() const { return Bytes(p, p + Size()); }
};

// A container built with the heap builders.
struct Builder {
    // The destructor frees whatever p holds last, which need not be the pointer that DvxTagCreate
    // returned.
    byte* p;
    explicit Builder(std::uint32_t tag) : p(DvxTagCreate(tag)) {}
    ~Builder() { TagFree(p); }
    Builder& U32(std::uint32_t tag, std::uint32_t value)
    {
        // The append returns the container to use from now on. Storing it back keeps later
        // appends, Size and the destructor on the current pointer.
        p = DvxTagAppendU32(p, tag, value);
        return *this;
    }
    Builder& Blob(std::uint32_t tag, const void* data, int n)
    {
        p = DvxTagAppendBlob(p, tag, data, n);
        return *this;
    }
    // The child builder keeps its own p and frees it in its destructor, so the container has to
    // carry a copy of the child's bytes. ImagesListAndStoredImage relies on this: it appends
    // temporary builders that are gone before the list is read.
    Builder& Child(Builder& child)
    {
        p = DvxTagAppend(p, child.p, false);
        return *this;
    }
    std::size_t Size() const { return TagGetLength(p); }
};

}  // namespace

// Looks names up by the full 32-bit id. An id that is not in the table gives the text "(unknown)"
// and not a null pointer, so the result can be printed directly.
TEST(DvxTagNames, Table)
{
    EXPECT_STREQ(DvxTagName(0x12345678), "(unknown)");
    EXPECT_STREQ(DvxTagName(0xFFF00000), "ACK");
    EXPECT_STREQ(DvxTagName(0x70100100), "DI_DEVICETYPE");
    EXPECT_STREQ(DvxTagName(0xFFFF2000), "DEVICE_ERROR");
    EXPECT_STREQ(DvxTagName(0x80000000), "CONTAINER");
    // The blank at the end belongs to the stored name. Trimming it in the table would fail this
    // comparison.
    EXPECT_STREQ(DvxTagName(0x70200900), "VP_CONTRASTLIMITS ");
    EXPECT_STREQ(DvxTagName(0xF0180100), "DS_TFPA");
    EXPECT_STREQ(DvxTagName(0x70180100), "(unknown)");  // bit 31 is part of the id
    EXPECT_STREQ(DvxTagName(0), "(unknown)");
    // Pins the number of entries, so adding or removing a tag means changing this figure too.
    EXPECT_EQ(DvxTagCount(), 197);
}

// Compares the total length of what the writers produce. A header takes 8 bytes, four for the tag
// and four for the length, and a 32-bit child takes 12. DISPLAYMODE with two such children is
// therefore 8 + 12 + 12 = 32.
TEST(DvxProtocolWriters, Sizes)
{
    DeviceInfoRecord deviceInfo;
    DeviceStateRecord deviceState;
    InterfacesRecord interfaces;
    FpaParamsRecord fpa;
    PowerStateRecord power;
    ImageParamsRecord imageParams;
    ViewParamsRecord view;
    DisplayModeRecord display;
    FocusParamsRecord focus;
    NucParamsRecord nucParams;
    BadPixelsRecord badPixels;
    // Three pixels of two 32-bit coordinates make 24 bytes, and the headers of the container and
    // its one child add 16, which gives 40.
    badPixels.pixels.resize(3);
    // The element has its full size whatever the record holds: 614416 less 16 bytes of headers
    // leaves 614400, or 307200 values of two bytes.
    NucTableRecord nucTable;
    TextObjectRecord text;
    GraphicObjectRecord graphic;
    GraphicsRecord graphics;
    graphics.width = 10;
    graphics.height = 3;  // 30 pixels: 3 bytes, sent as 4
    graphics.data.resize(3);
    ScreenRecord screen;
    // The 15 values of two bytes take 30 bytes and are not rounded up to a multiple of four, so
    // the element is 30 + 64 = 94 bytes long.
    screen.width = 5;
    screen.height = 3;
    screen.data.resize(15);
    PaletteRecord palette;
    WriteSettingsRecord writeSettings;
    RawImageRecord raw;
    raw.width = 4;
    raw.height = 2;
    raw.data.resize(8);
    SdSaveParamsRecord sd;

    const struct {
        const char* what;
        // Hides the different record types behind one signature. The lambdas hold references to
        // the records above and run in the loop below, so the records have to be filled in before
        // it and outlive it.
        std::function<byte*()> make;
        std::uint32_t tag;
        std::size_t size;
    } table[] = {
        {"DEVICEINFO", [&] { return MakeDeviceInfo(&deviceInfo); }, DvxTag::DEVICEINFO, 108},
        {"DEVICESTATE", [&] { return MakeDeviceState(&deviceState); }, DvxTag::DEVICESTATE, 236},
        {"INTERFACES", [&] { return MakeInterfaces(&interfaces); }, DvxTag::INTERFACES, 140},
        {"FPAPARAMS", [&] { return MakeFpaParams(&fpa); }, DvxTag::FPAPARAMS, 56},
        {"POWERSTATE", [&] { return MakePowerState(&power); }, DvxTag::POWERSTATE, 28},
        {"IMAGEPARAMS", [&] { return MakeImageParams(&imageParams); }, DvxTag::IMAGEPARAMS, 56},
        {"VIEWPARAMS", [&] { return MakeViewParams(&view); }, DvxTag::VIEWPARAMS, 140},
        {"DISPLAYMODE", [&] { return MakeDisplayMode(&display); }, DvxTag::DISPLAYMODE, 32},
        {"FOCUSPARAMS", [&] { return MakeFocusParams(&focus); }, DvxTag::FOCUSPARAMS, 56},
        {"NUCPARAMS", [&] { return MakeNucParams(&nucParams); }, DvxTag::NUCPARAMS, 32},
        {"BADPIXELS", [&] { return MakeBadPixels(&badPixels); }, DvxTag::BADPIXELS, 3 * 8 + 16},
        {"NUCTABLE", [&] { return MakeNucTable(&nucTable); }, DvxTag::NUCTABLE, 614416},
        {"TEXTOBJECT", [&] { return MakeTextObject(&text); }, DvxTag::TEXTOBJECT, 344},
        {"GRAPHICOBJECT", [&] { return MakeGraphicObject(&graphic); }, DvxTag::GRAPHICOBJECT, 68},
        {"GRAPHICS", [&] { return MakeGraphics(&graphics); }, DvxTag::GRAPHICS, 4 + 76},
        {"SCREEN", [&] { return MakeScreen(&screen); }, DvxTag::SCREEN, 15 * 2 + 64},
        {"PALETTE", [&] { return MakePalette(&palette); }, DvxTag::PALETTE, 796},
        {"WRITESETTINGS", [&] { return MakeWriteSettings(&writeSettings); }, DvxTag::WRITESETTINGS, 20},
        {"RAWIMAGE", [&] { return MakeRawImage(&raw); }, DvxTag::RAWIMAGE, 8 * 2 + 64},
        {"FIRMWARE", [&] { return MakeFirmware("12345", 5); }, DvxTag::FIRMWARE, 24},
        {"TID_SDSAVEPARAMS", [&] { return MakeSdSaveParams(&sd); }, DvxTag::TID_SDSAVEPARAMS, 32},
    };
    for (const auto& row : table) {
        Element e(row.make());
        // Stops the test on a null result, because the checks after it read the tag and the length
        // out of the element.
        ASSERT_NE(e.p, nullptr) << row.what;
        EXPECT_EQ(TagGetId(e.p), row.tag) << row.what;
        EXPECT_EQ(e.Size(), row.size) << row.what;
        if (row.tag != DvxTag::POWERSTATE) {  // its 8 zero bytes are no element
            EXPECT_TRUE(DvxTagValidate(e.p, e.Size())) << row.what;
        }
    }
}

// A writer answers with a null pointer when its record is missing or when the record's sizes and
// data do not fit together.
TEST(DvxProtocolWriters, MissingRecordsAndSizesBeyondCapacity)
{
    EXPECT_EQ(MakeDeviceInfo(nullptr), nullptr);
    EXPECT_EQ(MakeViewParams(nullptr), nullptr);
    EXPECT_EQ(MakeRawImage(nullptr), nullptr);
    EXPECT_EQ(MakeFirmware(nullptr, 4), nullptr);

    RawImageRecord raw;
    // In 32 bits 65536 x 65536 comes out as 0, and an image of 0 pixels would need no data and
    // pass a check on the amount. The product has to be formed in a wider type.
    raw.width = 65536;
    raw.height = 65536;  // 2^32 pixels: must not wrap to 0
    EXPECT_EQ(MakeRawImage(&raw), nullptr);
    // The data for all 641 x 480 = 307680 pixels is present, so the refusal comes from the size of
    // the image and not from missing values.
    raw.width = 641;
    raw.height = 480;
    raw.data.resize(641 * 480);
    EXPECT_EQ(MakeRawImage(&raw), nullptr);
    raw.width = 4;
    raw.height = 4;
    raw.data.resize(15);  // fewer values than the image holds
    EXPECT_EQ(MakeRawImage(&raw), nullptr);

    ScreenRecord screen;
    // The same product of 2^32 as for the raw image, here for the screen's writer.
    screen.width = 0x10000;
    screen.height = 0x10000;
    EXPECT_EQ(MakeScreen(&screen), nullptr);
    GraphicsRecord graphics;
    // One bit per pixel: 16 x 16 / 8 = 32 bytes are needed and 31 are given.
    graphics.width = 16;
    graphics.height = 16;
    graphics.data.resize(31);
    EXPECT_EQ(MakeGraphics(&graphics), nullptr);
    BadPixelsRecord bad;
    // One pixel more than the capacity makes the writer refuse the whole record. The reader
    // differs: it keeps the pixels that fit, as CapacitiesHoldAgainstHostileSizes checks.
    bad.pixels.resize(BadPixelsRecord::kCapacity + 1);
    EXPECT_EQ(MakeBadPixels(&bad), nullptr);
}

// Spells out the exact bytes on the wire. Tags and lengths are big-endian, and a length counts its
// own 8-byte header as well as what follows.
TEST(DvxProtocolWriters, ByteVectors)
{
    Element firmware(MakeFirmware("\x01\x02\x03\x04\x05", 5));
    // The five bytes are filled up with zeros to eight, and the child's length of 16 counts that
    // filling: 8 + 8 = 16, and with the container's header 24. A reader cannot tell from the
    // element that five bytes were meant.
    EXPECT_EQ(firmware.Vector(), B({0xF0, 0xE8, 0,    0,    0, 0, 0, 24,  //
                                    0x70, 0xE8, 0x01, 0x00, 0, 0, 0, 16,  //
                                    1,    2,    3,    4,    5, 0, 0, 0}));

    // The length of 28 covers the container's header, one child of 12 bytes and 8 zero bytes at
    // the end. The container's tag starts with 0x70 here, where the other containers spelled out
    // in this test start with 0xF0.
    PowerStateRecord power{7};
    Element ps(MakePowerState(&power));
    EXPECT_EQ(ps.Vector(), B({0x70, 0x12, 0,    0,    0, 0, 0, 28,              //
                              0x70, 0x12, 0x01, 0x00, 0, 0, 0, 12, 0, 0, 0, 7,  //
                              0,    0,    0,    0,    0, 0, 0, 0}));

    // The period goes out divided by ten with the remainder dropped, so 1234 is sent as 123.
    SdSaveParamsRecord sd{3, 1234};
    Element sdElement(MakeSdSaveParams(&sd));
    EXPECT_EQ(sdElement.Vector(), B({0xF0, 0xDC, 0,    0,    0, 0, 0, 32,              //
                                     0x70, 0xDC, 0x01, 0x00, 0, 0, 0, 12, 0, 0, 0, 3,  //
                                     0x70, 0xDC, 0x02, 0x00, 0, 0, 0, 12, 0, 0, 0, 123}));

    // Four different bytes in the first value show their order, and the second shows that all 32
    // bits get through.
    DisplayModeRecord display{0x01020304, 0xFFFFFFFF};
    Element dm(MakeDisplayMode(&display));
    EXPECT_EQ(dm.Vector(), B({0xF0, 0x50, 0,    0,    0, 0, 0, 32,                       //
                              0x70, 0x50, 0x01, 0x00, 0, 0, 0, 12, 1,    2,    3,    4,  //
                              0x70, 0x50, 0x02, 0x00, 0, 0, 0, 12, 0xFF, 0xFF, 0xFF, 0xFF}));

    // Flags go out as 0 or 1; addresses as their four bytes; the raw image
    // big-endian; the screen in the record's own byte order.
    InterfacesRecord interfaces;
    interfaces.dhcpOn = true;
    interfaces.ipAddress[0] = 192;
    interfaces.ipAddress[3] = 7;
    Element ifs(MakeInterfaces(&interfaces));
    const byte* dhcp = DvxTagFindChild(ifs.p, DvxTag::IF_DHCPON, 0);
    // Stops here if the child was not found, because the next line reads from the pointer.
    ASSERT_NE(dhcp, nullptr);
    EXPECT_EQ(TagGetU32(dhcp), 1u);
    const byte* ip = DvxTagFindChild(ifs.p, DvxTag::IF_IPADDRESS, 0);
    ASSERT_NE(ip, nullptr);
    EXPECT_EQ(Bytes(ip, ip + 12), B({0x70, 0x70, 0x05, 0x00, 0, 0, 0, 12, 192, 0, 0, 7}));

    RawImageRecord raw;
    raw.width = 2;
    raw.height = 1;
    raw.data = {0x1234, 0xABCD};
    Element ri(MakeRawImage(&raw));
    const byte* data = DvxTagFindChild(ri.p, DvxTag::RI_DATA, 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Bytes(data, data + 12), B({0x70, 0xD0, 0x10, 0x00, 0, 0, 0, 12, 0x12, 0x34, 0xAB, 0xCD}));

    ScreenRecord screen;
    screen.width = 1;
    screen.height = 2;
    screen.data = {0x1234, 0xABCD};
    Element sn(MakeScreen(&screen));
    const byte* sdata = DvxTagFindChild(sn.p, DvxTag::SN_DATA, 0);
    ASSERT_NE(sdata, nullptr);
    // Compares with the record's own memory and not with literal bytes, so the check holds on a
    // host of either byte order. Two values of two bytes make the 4.
    EXPECT_EQ(std::memcmp(TagGetPayload(sdata), screen.data.data(), 4), 0);
}

// Writes a record, reads it back into a fresh one and compares the fields. A reader returns 1 when
// it accepts the container and 0 when it does not.
TEST(DvxProtocolReaders, RoundTrips)
{
    DeviceInfoRecord info;
    info.deviceType = 71;
    info.deviceSerial = 123456;
    info.manufacturer = 0xFFFFFFFF;
    // The address begins with a zero byte, so it has to be copied by length and not as a string.
    std::memcpy(info.macAddress, "\x00\x11\x22\x33\x44\x55\x66\x77", 8);
    Element e(MakeDeviceInfo(&info));
    DeviceInfoRecord back;
    EXPECT_EQ(ReadDeviceInfo(&back, e.p, e.Size()), 1);
    EXPECT_EQ(back.deviceType, 71u);
    EXPECT_EQ(back.deviceSerial, 123456u);
    EXPECT_EQ(back.manufacturer, 0xFFFFFFFFu);
    EXPECT_EQ(std::memcmp(back.macAddress, info.macAddress, 8), 0);

    InterfacesRecord ifs;
    ifs.video = 2;
    ifs.syncMode = 1;
    ifs.usbEnabled = true;
    std::memcpy(ifs.ipMask, "\xFF\xFF\xFF\x00", 4);
    ifs.frameRate = 50;
    Element ie(MakeInterfaces(&ifs));
    InterfacesRecord ib;
    EXPECT_EQ(ReadInterfaces(&ib, ie.p, ie.Size()), 1);
    EXPECT_EQ(ib.video, 2u);
    EXPECT_EQ(ib.syncMode, 1u);
    EXPECT_TRUE(ib.usbEnabled);
    EXPECT_FALSE(ib.ethernetEnabled);
    EXPECT_EQ(std::memcmp(ib.ipMask, "\xFF\xFF\xFF\x00", 4), 0);
    EXPECT_EQ(ib.frameRate, 50u);

    TextObjectRecord text;
    text.x = 5;
    text.visible = true;
    std::strcpy(text.text, "Hello");
    Element te(MakeTextObject(&text));
    TextObjectRecord tb;
    EXPECT_EQ(ReadTextObject(&tb, te.p, te.Size()), 1);
    EXPECT_STREQ(tb.text, "Hello");
    EXPECT_TRUE(tb.visible);
    EXPECT_EQ(tb.x, 5u);

    BadPixelsRecord bad;
    // Coordinates are carried as plain 32-bit numbers. The pair with 0xFFFFFFFF lies outside any
    // real image and still comes back unchanged.
    bad.pixels = {{1, 2}, {639, 479}, {0xFFFFFFFF, 0}};
    Element be(MakeBadPixels(&bad));
    BadPixelsRecord bb;
    EXPECT_EQ(ReadBadPixels(&bb, be.p, be.Size()), 1);
    EXPECT_EQ(bb.pixels, bad.pixels);

    NucTableRecord nuc;
    // Covers both ends of the signed 16-bit range. Four values are far fewer than the table holds,
    // and the writer fills the remaining places with zeros.
    nuc.values = {-1, 32767, -32768, 5};
    Element ne(MakeNucTable(&nuc));
    auto nb = std::make_unique<NucTableRecord>();
    EXPECT_EQ(ReadNucTable(nb.get(), ne.p, ne.Size()), 1);
    ASSERT_EQ(nb->values.size(), NucTableRecord::kCapacity);
    EXPECT_EQ(nb->values[0], -1);
    EXPECT_EQ(nb->values[2], -32768);
    // Index 4 is the first place that the record did not supply.
    EXPECT_EQ(nb->values[4], 0);

    RawImageRecord raw;
    raw.left = 1;
    raw.width = 3;
    raw.height = 2;
    // The values 0x8000 and 0xFFFF would turn negative if pixels were handled as signed 16-bit
    // numbers.
    raw.data = {0, 1, 0x8000, 0xFFFF, 16383, 7};
    Element re(MakeRawImage(&raw));
    RawImageRecord rb;
    // Set beforehand so that the check below can tell a reader that resets the field from one that
    // leaves it alone.
    rb.attribute = 99;
    EXPECT_EQ(ReadRawImage(&rb, re.p, re.Size()), 1);
    EXPECT_EQ(rb.left, 1u);
    EXPECT_EQ(rb.width, 3u);
    EXPECT_EQ(rb.attribute, 0u);  // not sent: its default
    EXPECT_EQ(rb.data, raw.data);

    // The writer divides 1000 by ten and the reader does not multiply again, so a period of 1000
    // returns as 100. Writing back a record that was just read would divide it once more.
    SdSaveParamsRecord sd{4, 1000};
    Element se(MakeSdSaveParams(&sd));
    SdSaveParamsRecord sb;
    EXPECT_EQ(ReadSdSaveParams(&sb, se.p, se.Size()), 1);
    EXPECT_EQ(sb.period, 100u);  // stored as received

    // The 8 zero bytes at the end of this element do not keep the reader from finding the mode.
    PowerStateRecord power{3};
    Element pe(MakePowerState(&power));
    PowerStateRecord pb;
    EXPECT_EQ(ReadPowerState(&pb, pe.p, pe.Size()), 1);
    EXPECT_EQ(pb.mode, 3u);
}

TEST(DvxProtocolReaders, AnEmptyScreenPlaneReadsAndWrites)
{
    // A screen of no pixels: nothing to copy either way, and no copy from
    // or into storage that an empty plane does not have.
    ScreenRecord none;
    // With no pixels the element is still 64 bytes long, the same fixed part that the Sizes test
    // adds to its 30 bytes of screen data.
    Element e(MakeScreen(&none));
    ASSERT_NE(e.p, nullptr);
    EXPECT_EQ(e.Size(), 64u);
    ScreenRecord back;
    // Two old values in the record show that reading an empty plane clears what was there before.
    back.data = {1, 2};
    EXPECT_EQ(ReadScreen(&back, e.p, e.Size()), 1);
    EXPECT_TRUE(back.data.empty());
}

// Pins what a field holds when its child is absent. This differs by record and by field: some keep
// their value, others go back to 0 or to a default.
TEST(DvxProtocolReaders, MissingChildrenAndWrongContainers)
{
    // DEVICEINFO without DI_FPASERIAL: that field keeps its value.
    Builder info(DvxTag::DEVICEINFO);
    info.U32(DvxTag::DI_DEVICETYPE, 5).U32(DvxTag::DI_DEVICESERIAL, 77);
    DeviceInfoRecord record;
    record.fpaSerial = 4242;
    EXPECT_EQ(ReadDeviceInfo(&record, info.p, info.Size()), 1);
    EXPECT_EQ(record.deviceType, 5u);
    EXPECT_EQ(record.deviceSerial, 77u);
    EXPECT_EQ(record.fpaSerial, 4242u);

    // A container of another tag, a missing record or element, an element
    // longer than the bytes given.
    Element image(MakeImageParams(std::make_unique<ImageParamsRecord>().get()));
    ViewParamsRecord view;
    EXPECT_EQ(ReadViewParams(&view, image.p, image.Size()), 0);
    EXPECT_EQ(ReadViewParams(nullptr, image.p, image.Size()), 0);
    EXPECT_EQ(ReadViewParams(&view, nullptr, 100), 0);
    ImageParamsRecord ip;
    // The length in the element's header is one more than the bytes offered, so it is refused
    // before any field is read. With the exact size the same element is accepted.
    EXPECT_EQ(ReadImageParams(&ip, image.p, image.Size() - 1), 0);
    EXPECT_EQ(ReadImageParams(&ip, image.p, image.Size()), 1);

    // INTERFACES without IF_SYNCMODE reads it as 0.
    Builder ifs(DvxTag::INTERFACES);
    ifs.U32(DvxTag::IF_VIDEO, 1);
    InterfacesRecord ir;
    // Both fields are absent from the element but end differently: syncMode goes from 9 to 0,
    // while baudRate keeps 115200.
    ir.syncMode = 9;
    ir.baudRate = 115200;
    EXPECT_EQ(ReadInterfaces(&ir, ifs.p, ifs.Size()), 1);
    EXPECT_EQ(ir.syncMode, 0u);
    EXPECT_EQ(ir.baudRate, 115200u);

    // RAWIMAGE without its window reads the defaults.
    Builder raw(DvxTag::RAWIMAGE);
    raw.U32(DvxTag::RECT_TOP, 3);
    RawImageRecord rr;
    // These leftovers must not survive. The left edge returns to 0 and the width to 640, while the
    // top edge comes from the element.
    rr.left = 9;
    rr.width = 9;
    EXPECT_EQ(ReadRawImage(&rr, raw.p, raw.Size()), 1);
    EXPECT_EQ(rr.left, 0u);
    EXPECT_EQ(rr.top, 3u);
    EXPECT_EQ(rr.width, 640u);
    EXPECT_EQ(rr.height, 480u);
    // The reader for the other image kind checks the tag and refuses a RAWIMAGE container.
    EXPECT_EQ(ReadNc2Image(&rr, raw.p, raw.Size()), 0);
}

// The sizes claimed inside an element are bounded by the bytes that are present and by what the
// record can hold. The readers shorten such data and still return 1.
TEST(DvxProtocolReaders, CapacitiesHoldAgainstHostileSizes)
{
    // GRAPHICS claiming a huge picture copies no more than the payload and
    // the record hold.
    const std::vector<byte> bits(100, 0x5A);
    Builder graphics(DvxTag::GRAPHICS);
    // The square of 0xFFFFFFFF cut to 32 bits is 1, and 1 / 8 would give no bytes at all. Getting
    // 100 back shows that the product is not cut short and that the payload sets the limit.
    graphics.U32(DvxTag::GCS_WIDTH, 0xFFFFFFFF).U32(DvxTag::GCS_HEIGHT, 0xFFFFFFFF);
    graphics.Blob(DvxTag::GCS_IMAGEDATA, bits.data(), int(bits.size()));
    GraphicsRecord gr;
    EXPECT_EQ(ReadGraphics(&gr, graphics.p, graphics.Size()), 1);
    EXPECT_EQ(gr.data.size(), 100u);
    // ... and no more than width x height / 8 when that is smaller.
    Builder small(DvxTag::GRAPHICS);
    // Here the picture sets the limit: 8 x 3 / 8 = 3 bytes out of the 100 sent. The record still
    // holds 100 from the read before and has to shrink.
    small.U32(DvxTag::GCS_WIDTH, 8).U32(DvxTag::GCS_HEIGHT, 3).Blob(DvxTag::GCS_IMAGEDATA, bits.data(), 100);
    EXPECT_EQ(ReadGraphics(&gr, small.p, small.Size()), 1);
    EXPECT_EQ(gr.data.size(), 3u);

    // More values than the tables hold: the first ones are kept.
    const std::vector<byte> big(NucTableRecord::kCapacity * 2 + 40, 0x01);
    Builder nuc(DvxTag::NUCTABLE);
    nuc.Blob(DvxTag::NT_DATA, big.data(), int(big.size()));
    NucTableRecord nr;
    EXPECT_EQ(ReadNucTable(&nr, nuc.p, nuc.Size()), 1);
    EXPECT_EQ(nr.values.size(), NucTableRecord::kCapacity);
    EXPECT_EQ(nr.values.back(), 0x0101);

    // Two pairs of 8 bytes more than the record holds. They are dropped here, where the writer
    // would have refused the record.
    const std::vector<byte> pairs((BadPixelsRecord::kCapacity + 2) * 8, 0);
    Builder bad(DvxTag::BADPIXELS);
    bad.Blob(DvxTag::BP_TABLE, pairs.data(), int(pairs.size()));
    BadPixelsRecord br;
    EXPECT_EQ(ReadBadPixels(&br, bad.p, bad.Size()), 1);
    EXPECT_EQ(br.pixels.size(), BadPixelsRecord::kCapacity);

    // Text without a terminator is cut to 255 characters.
    const std::string longText(300, 'x');
    Builder text(DvxTag::TEXTOBJECT);
    text.Blob(DvxTag::TX_STRING, longText.data(), int(longText.size()));
    TextObjectRecord tr;
    EXPECT_EQ(ReadTextObject(&tr, text.p, text.Size()), 1);
    // The terminator has to be written after the 255 characters, since strlen would otherwise run
    // on past them.
    EXPECT_EQ(std::strlen(tr.text), 255u);

    // A region mask longer than its field, a MAC address longer than 8 bytes,
    // a palette longer than 768.
    const std::vector<byte> mask(ViewParamsRecord::kRegionMaskCapacity + 100, 1);
    Builder view(DvxTag::VIEWPARAMS);
    view.Blob(DvxTag::VIEW_REGIONMASK, mask.data(), int(mask.size()));
    ViewParamsRecord vr;
    EXPECT_EQ(ReadViewParams(&vr, view.p, view.Size()), 1);
    EXPECT_EQ(vr.regionMask.size(), ViewParamsRecord::kRegionMaskCapacity);

    Builder info(DvxTag::DEVICEINFO);
    // Twelve bytes are offered and the first eight are kept.
    info.Blob(DvxTag::DI_MACADDRESS, "ABCDEFGHIJKL", 12);
    DeviceInfoRecord ir;
    EXPECT_EQ(ReadDeviceInfo(&ir, info.p, info.Size()), 1);
    EXPECT_EQ(std::memcmp(ir.macAddress, "ABCDEFGH", 8), 0);

    // A child running past its container is not read.
    Bytes broken = B({0xF0, 0x50, 0, 0, 0, 0, 0, 20, 0x70, 0x50, 0x01, 0x00, 0, 0, 0, 40, 0, 0, 0, 1});
    DisplayModeRecord dm{5, 6};
    EXPECT_EQ(ReadDisplayMode(&dm, broken.data(), broken.size()), 1);
    EXPECT_EQ(dm.type, 5u);
}

TEST(DvxProtocolReaders, ImagesListAndStoredImage)
{
    // The builder is handed over in a unique_ptr because a copy of it would hold the same p and
    // free it a second time.
    auto info = [](std::uint32_t index, std::uint32_t dateTime) {
        auto b = std::make_unique<Builder>(DvxTag::IMAGEINFO);
        b->U32(DvxTag::IMI_INDEX, index).U32(DvxTag::IMI_DATETIME, dateTime);
        return b;
    };
    Builder list(DvxTag::IMAGESLIST);
    // The index picks the slot, not the order in the list. Index 8 lies just past the last of the
    // eight slots and its entry is dropped.
    list.Child(*info(2, 1000)).Child(*info(8, 5)).Child(*info(0, 7));
    // An IMAGE child is passed over even though it carries an index, so slot 5 stays 0.
    Builder other(DvxTag::IMAGE);
    other.U32(DvxTag::IMI_INDEX, 5);
    list.Child(other);
    // An entry without an index has no slot to go to, and its 99 must not turn up in slot 0.
    Builder noIndex(DvxTag::IMAGEINFO);
    noIndex.U32(DvxTag::IMI_DATETIME, 99);
    list.Child(noIndex);
    ImagesListRecord lr;
    // Filled with 55 so that the zeros expected below prove that the reader clears the unused
    // slots.
    std::fill(std::begin(lr.dateTime), std::end(lr.dateTime), 55u);
    EXPECT_EQ(ReadImagesList(&lr, list.p, list.Size()), 1);
    const std::uint32_t expected[8] = {7, 0, 1000, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(lr.dateTime[i], expected[i]) << i;

    Builder image(DvxTag::IMAGE);
    image.U32(DvxTag::IM_TYPE, 2).U32(DvxTag::IM_ATTRIBUTE, 4).U32(DvxTag::RECT_WIDTH, 320);
    // Nine bytes are filled up to twelve, which is why the data read back ends in three zeros.
    image.Blob(DvxTag::IM_DATA, "JPEGDATA!", 9);
    Builder stored(DvxTag::STOREDIMAGE);
    // The two children supply different parts of the record: IMAGEINFO the index and the time,
    // IMAGE the picture.
    stored.Child(*info(3, 2024)).Child(image);
    StoredImageRecord sr;
    EXPECT_EQ(ReadStoredImage(&sr, stored.p, stored.Size()), 1);
    EXPECT_EQ(sr.index, 3u);
    EXPECT_EQ(sr.dateTime, 2024u);
    EXPECT_EQ(sr.image.type, 2u);
    EXPECT_EQ(sr.image.attribute, 4u);
    EXPECT_EQ(sr.image.width, 320u);
    // No height was sent, so the default of 480 stands beside the width of 320 that was.
    EXPECT_EQ(sr.image.height, 480u);
    // The explicit length of 12 keeps the zeros in the expected string, which would otherwise end
    // at the first of them.
    EXPECT_EQ(std::string(sr.image.data.begin(), sr.image.data.end()), std::string("JPEGDATA!\0\0\0", 12));
}
