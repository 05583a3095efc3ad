/*
 * Checks how the record factory picks a record from a stored type, what it reports when it cannot,
 * and when a record has a stored size at all. The elements are built by hand from nested tags, so
 * that wrong types and misplaced children can be tried. A small record class that stores just its
 * RECORDINFO stands in for the real kinds, so reading, sizing and writing are seen without the
 * parts of a larger record.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "core/records/ChartRecords.h"
#include "core/records/RecordFactory.h"
#include "core/tags/TagWriter.h"
#include "core/tags/Tags.h"
#include "platform/base/Exception.h"

namespace {

using Bytes = std::vector<byte>;

// Wraps a payload in an 8-byte header of tag and length, where the length counts the header too: a
// 4-byte word gives an element of 12.
Bytes Element(std::uint32_t tag, const Bytes& payload)
{
    Bytes b(8);
    TagStoreU32(b.data(), tag);
    TagStoreU32(b.data() + 4, std::uint32_t(8 + payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes Word(std::uint32_t v)
{
    Bytes b(4);
    TagStoreU32(b.data(), v);
    return b;
}

// Nests three elements around the type, with lengths of 12, 20 and 28 from the inside out.
Bytes RecordOfType(std::uint32_t type)
{
    return Element(Tag::RECORD, Element(Tag::RECORDINFO, Element(Tag::RI_TYPE, Word(type))));
}

// A stored kind in its simplest form: a RECORD holding its RECORDINFO.
class VInfoOnlyRecord : public VRecord {
public:
    VInfoOnlyRecord() { Info.Type = rtFolder; }
    void Clear() override { Info.Clear(); }
    bool ReadTag(const byte* element) override
    {
        // Clearing comes before the checks, so a refused element does not leave old contents
        // behind.
        Clear();
        if (!element || TagGetId(element) != Tag::RECORD) return false;
        // Thrown after the tag is accepted, so a wrong tag still gives plain false.
        if (throwOnRead) throw Exception("broken");
        return Info.ReadTag(TagFindChild(element, Tag::RECORDINFO, false));
    }
    int GetSize() const override { return int(sizeof(*this)); }
    int GetTagSize() const override { return 8 + Info.GetTagSize(); }
    int MakeTag(byte* dest, int room) const override
    {
        const int size = GetTagSize();
        // Room is checked before the writer starts, so a short or null destination gives 0 instead
        // of the exception of Finish.
        if (!TagRoomFor(dest, room, size)) return 0;
        TagWriter w(dest, room);
        w.Header(Tag::RECORD, std::uint32_t(size)).Object(Info);
        return w.Finish(size, "ERROR: VInfoOnlyRecord::MakeTag()");
    }
    // Static because ReadNewRecord creates the record itself and a test cannot reach it
    // beforehand. It is shared by all records of this class, so a test that sets it must set it
    // back.
    static inline bool throwOnRead = false;
};

}  // namespace

TEST(RecordFactory, TypeCodeReporting)
{
    struct Case {
        const char* what;
        Bytes element;
        std::uint16_t reported;  // 0x1234: left alone
    } cases[] = {
        {"unknown kind 7", RecordOfType(7), 7},
        {"type 0x10007 reads its low 16 bits", RecordOfType(0x10007), 7},
        {"memory-only kind 49", RecordOfType(49), 49},
        {"no RI_TYPE", Element(Tag::RECORD, Element(Tag::RECORDINFO, {})), 0x1234},
        {"no RECORDINFO", Element(Tag::RECORD, Element(Tag::RI_TYPE, Word(2))), 0x1234},
        {"RI_TYPE deeper than RECORDINFO's children",
         Element(Tag::RECORD, Element(Tag::RECORDINFO, Element(Tag::FILEINFO, Element(Tag::RI_TYPE, Word(2))))),
         0x1234},
        {"type 0xFFFF", RecordOfType(0xFFFF), 0x1234},
        {"not a RECORD", Element(Tag::RECORDINFO, Element(Tag::RI_TYPE, Word(2))), 0x1234},
    };
    for (const Case& c : cases) {
        // Starts from a value that no case stores, so a code that was left alone can be told from
        // one that was reported.
        std::uint16_t type = 0x1234;
        EXPECT_EQ(CreateRecordFromTag(c.element.data(), &type), nullptr) << c.what;
        EXPECT_EQ(type, c.reported) << c.what;
        // The place for the code is optional; without it the outcome is the same.
        EXPECT_EQ(CreateRecordFromTag(c.element.data(), nullptr), nullptr) << c.what;
    }
    std::uint16_t type = 0x1234;
    EXPECT_EQ(CreateRecordFromTag(nullptr, &type), nullptr);
    EXPECT_EQ(type, 0x1234);
}

TEST(RecordFactory, ReadNewRecordKeepsOnlyReadableRecords)
{
    // A fresh record can give the size for the named one, because the name is stored in a field of
    // fixed width.
    Bytes stored(std::size_t(VInfoOnlyRecord().GetTagSize()));
    VInfoOnlyRecord original;
    original.Info.Name.Set("Hall");
    ASSERT_EQ(original.MakeTag(stored.data(), int(stored.size())), int(stored.size()));

    std::unique_ptr<VRecord> record = ReadNewRecord<VInfoOnlyRecord>(stored.data());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Info.Name.Text(), "Hall");
    EXPECT_EQ(record->Info.Type, rtFolder);

    const Bytes wrongTag = Element(Tag::FILE, {});
    EXPECT_EQ(ReadNewRecord<VInfoOnlyRecord>(wrongTag.data()), nullptr);  // and nothing leaks
    VInfoOnlyRecord::throwOnRead = true;
    // An exception in ReadTag reaches the caller; it is not turned into a null result.
    EXPECT_THROW(ReadNewRecord<VInfoOnlyRecord>(stored.data()), Exception);
    VInfoOnlyRecord::throwOnRead = false;
}

TEST(RecordFactory, TagSizeFollowsTheStoredType)
{
    VInfoOnlyRecord record;
    struct Case {
        std::uint16_t type;
        bool stored;
    } cases[] = {{0, true},   {1, false},  {2, true},  {32, true},  {33, true},
                 {49, false}, {50, false}, {64, true}, {128, true}, {0xFFFF, false}};
    for (const Case& c : cases) {
        // Only the type changes between the cases, so the size of 0 for the kinds that are not
        // stored comes from the type alone.
        record.Info.Type = c.type;
        EXPECT_EQ(IsStoredRecordType(c.type), c.stored);
        // 332 bytes: the RECORD header and a RECORDINFO without parameters. The buffer of 400 is
        // larger, so a result of 0 is not for lack of room.
        const int expected = c.stored ? 8 + 324 : 0;
        EXPECT_EQ(GetRecordTagSize(&record), expected) << c.type;
        Bytes b(400);
        EXPECT_EQ(MakeRecordTag(&record, b.data(), int(b.size())), expected) << c.type;
    }
    // A memory-only kind whose type claims a stored kind writes nothing.
    VHistogramRecord memoryOnly;
    memoryOnly.Info.Type = rtQuirn;
    EXPECT_EQ(GetRecordTagSize(&memoryOnly), 0);
    Bytes b(400);
    EXPECT_EQ(MakeRecordTag(&memoryOnly, b.data(), 400), 0);
    EXPECT_EQ(GetRecordTagSize(nullptr), 0);
    EXPECT_EQ(MakeRecordTag(nullptr, b.data(), 400), 0);
}
