/*
 * Checks that a list of file entries with name, size and date is read from big-endian tagged bytes
 * and written back. Helpers build one entry from its leaves; the tests wrap entries in a list
 * element, pass the bytes to ReadTag and look at the resulting files. The written form is then
 * compared with the input or read again. Header-only lists, refused elements and too little room
 * are covered too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/device/SDFilesList.h"
#include "core/tags/TagDateTime.h"
#include "core/tags/Tags.h"
#include "tests/core/ElementBytes.h"

using namespace Tag;

namespace {

// Pads the name with zeros to the field width; a longer name keeps its full length, which lets a
// test build a field wider than 16 bytes.
Bytes NameLeaf(const std::string& name, std::size_t field = 16)
{
    Bytes text(name.begin(), name.end());
    text.resize(std::max(field, text.size()), 0);
    return Element(SDFI_NAME, {text});
}

// An entry with a name of up to 16 characters takes 60 bytes: 8 for its header, 24 for the name
// leaf, 12 for the size and 16 for the date.
Bytes FileInfo(const std::string& name, std::uint32_t size, TDateTime t)
{
    Bytes date(16);
    TagPutDateTime(date.data(), 16, SDFI_DATETIME, t);
    return Element(SD_FILEINFO, {NameLeaf(name), Leaf(SDFI_SIZE, size), date});
}

}  // namespace

TEST(SDFilesList, ThreeFilesIn188Bytes)
{
    const TDateTime t1 = EncodeDateTime(2022, 6, 1, 9, 0, 0, 0);
    const TDateTime t2 = EncodeDateTime(2022, 6, 1, 9, 5, 30, 120);
    const TDateTime t3 = EncodeDateTime(2029, 12, 31, 23, 59, 59, 999);
    const Bytes element = Element(
        SD_FILESLIST,
        {FileInfo("IMG0001.QM2", 614400, t1), FileInfo("SEQ0002.QM2", 0xFFFFFFF0, t2), FileInfo("VOICE.WAV", 12, t3)});
    ASSERT_EQ(element.size(), 188u);
    // One SD_FILEINFO byte by byte: header, name field, size, date.
    const Bytes first = {0x86, 0x01, 0x00, 0x00, 0,    0,    0,   60,  0x06, 0x01, 0x10, 0x00, 0,    0,    0,
                         24,   'I',  'M',  'G',  '0',  '0',  '0', '1', '.',  'Q',  'M',  '2',  0,    0,    0,
                         0,    0,    0x06, 0x01, 0x20, 0x00, 0,   0,   0,    12,   0x00, 0x09, 0x60, 0x00, 0x06,
                         0x01, 0x30, 0x00, 0,    0,    0,    16,  0,   0,    0,    0,    9,    1,    5,    122};
    EXPECT_EQ(Bytes(element.begin() + 8, element.begin() + 68), first);

    VSDFilesList list;
    ASSERT_TRUE(list.ReadTag(element.data()));
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetFile(0)->Name.Text(), "IMG0001.QM2");
    EXPECT_EQ(list.GetFile(1)->Size, 0xFFFFFFF0u);
    // Dates are fractions of a day in floating point, so half a millisecond is allowed instead of
    // exact equality.
    EXPECT_NEAR(list.GetFile(1)->DateTime, t2, 0.5 / MSecsPerDay);
    EXPECT_EQ(list.GetFile(2)->Name.Text(), "VOICE.WAV");
    EXPECT_NEAR(list.GetFile(2)->DateTime, t3, 0.5 / MSecsPerDay);
    EXPECT_EQ(list.GetFile(3), nullptr);
    EXPECT_EQ(list.GetFile(-1), nullptr);
    EXPECT_EQ(list.GetTagSize(), 188);
    EXPECT_EQ(Written(list), element);

    Bytes room(188, 0xCD);
    // One byte short of the 188 needed: nothing may be written, not even the entries that would
    // fit.
    EXPECT_EQ(list.MakeTag(room.data(), 187), 0);
    EXPECT_EQ(room, Bytes(188, 0xCD));
}

TEST(SDFilesList, EntriesAsTheyCome)
{
    const Bytes twenty = Element(SD_FILEINFO, {NameLeaf("ABCDEFGHIJKLMNOPQRST")});
    // Bytes that are not UTF-8 stay as they are: the camera knows the file by them.
    const Bytes latin = Element(SD_FILEINFO, {NameLeaf(std::string("CAF\xC9.BMP"))});
    const Bytes bare = Be32({SD_FILEINFO, 8});
    // The SDFI_SIZE leaf and the nested list are not file entries, so five children give three
    // files and the indexes skip over them.
    const Bytes element = Element(SD_FILESLIST, {twenty, Leaf(SDFI_SIZE, 5), latin, Be32({SD_FILESLIST, 8}), bare});

    VSDFilesList list;
    ASSERT_TRUE(list.ReadTag(element.data()));
    ASSERT_EQ(list.GetCount(), 3);
    // The name is kept as at most 15 characters before the terminating zero, so these 20 are cut
    // after the O.
    EXPECT_EQ(std::string(list.GetFile(0)->Name.Data), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(std::string(list.GetFile(1)->Name.Data), "CAF\xC9.BMP");
    EXPECT_EQ(list.GetFile(1)->Name.Text(), "CAF\xC3\x89.BMP");
    // A file without leaves is listed empty.
    EXPECT_TRUE(list.GetFile(2)->Name.Empty());
    EXPECT_EQ(list.GetFile(2)->Size, 0u);
    EXPECT_EQ(list.GetFile(2)->DateTime, 0.0);

    const Bytes written = Written(list);
    VSDFilesList back;
    ASSERT_TRUE(back.ReadTag(written.data()));
    EXPECT_EQ(std::string(back.GetFile(1)->Name.Data), "CAF\xC9.BMP");
}

TEST(SDFilesList, EmptyAndRefused)
{
    VSDFilesList list;
    EXPECT_EQ(Written(list), Be32({SD_FILESLIST, 8}));
    ASSERT_TRUE(list.ReadTag(Element(SD_FILESLIST, {FileInfo("A", 1, 0)}).data()));
    ASSERT_TRUE(list.ReadTag(Be32({SD_FILESLIST, 8}).data()));
    EXPECT_EQ(list.GetCount(), 0);

    ASSERT_TRUE(list.ReadTag(Element(SD_FILESLIST, {FileInfo("A", 1, 0)}).data()));
    // A refused element also empties the list, so the file read just before must not survive.
    EXPECT_FALSE(list.ReadTag(Element(SD_FILEINFO, {NameLeaf("A")}).data()));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(list.ReadTag(nullptr));

    VSDFileInfo f;
    f.Size = 3;
    EXPECT_FALSE(f.ReadTag(Be32({SD_FILESLIST, 8}).data()));
    EXPECT_EQ(f.Size, 0u);
    EXPECT_FALSE(f.ReadTag(nullptr));
    Bytes room(60, 0xCD);
    EXPECT_EQ(f.MakeTag(room.data(), 59), 0);
    EXPECT_EQ(room, Bytes(60, 0xCD));
    EXPECT_EQ(f.MakeTag(room.data(), 60), 60);
    EXPECT_TRUE(list.Add(f));
    EXPECT_EQ(list.GetCount(), 1);
}
