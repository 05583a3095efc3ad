/*
 * Checks the tag form of the plain text, rich text, file link, project and folder records byte by
 * byte. Expected elements are put together by hand from nested Element, Leaf and Blob calls and
 * compared with what Written gives for a record; the bytes then go back through ReadTag, or
 * through the record factory by way of Rebuilt. Record information carries a date, so the byte
 * comparisons hold only while the fixture keeps the clock still. Later tests cover elements with
 * missing parts, sizes out of range and buffers too small to write to.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/records/FileLinkRecord.h"
#include "core/records/ProjectRecord.h"
#include "core/records/RecordFactory.h"
#include "core/records/TextRecords.h"
#include "core/tags/Tags.h"
#include "platform/base/Clock.h"
#include "tests/core/ElementBytes.h"

using namespace Tag;

namespace {

class OtherRecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected information and the record under test are made at different moments, so
        // both must get the same time for their bytes to match.
        clock.now = EncodeDateTime(2022, 6, 1, 8, 15, 0, 0);
        SetClockSource(&clock);
    }
    // The clock is a member of the fixture, so the global source must let go of its address before
    // the fixture is destroyed.
    void TearDown() override { SetClockSource(nullptr); }
    ManualClock clock;
};

// The default name must match the "item" the tests give their records, or the expected bytes
// differ in the name.
Bytes InfoOfType(std::uint16_t type, const std::string& name = "item")
{
    VRecordInfo info;
    info.Type = type;
    info.Name.Set(name);
    return Written(info);
}

// Where whole elements are compared, the callers spell out the padding zeros as part of the bytes.
Bytes Blob(std::uint32_t tag, const std::string& bytes) { return Element(tag, {Bytes(bytes.begin(), bytes.end())}); }

// Through the factory and back: the bytes of the record rebuilt from them.
Bytes Rebuilt(const Bytes& element)
{
    std::uint16_t type = 0;
    std::unique_ptr<VRecord> record = CreateRecordFromTag(element.data(), &type);
    if (!record) return {};
    // The buffer has exactly the size the record announces, so a size that disagrees with the
    // bytes written shows up in the check below.
    Bytes again(std::size_t(GetRecordTagSize(record.get())));
    EXPECT_EQ(MakeRecordTag(record.get(), again.data(), int(again.size())), int(again.size()));
    return again;
}

}  // namespace

TEST_F(OtherRecordsTest, PlainTextIsStoredInWholeWordsWithoutAZeroWhenItFits)
{
    struct Case {
        std::string text;
        Bytes data;
    };
    // Data is padded with zeros to a multiple of 4: 3 characters take 4 bytes, 4 take 4 with no
    // zero after them, 5 take 8. An empty text is the bare 8-byte header. The explicit lengths
    // keep the zeros in the strings.
    const Case cases[] = {
        {"", Be32({PLAINTEXTDATA, 8})},
        {"abc", Blob(PLAINTEXTDATA, std::string("abc\0", 4))},
        {"abcd", Blob(PLAINTEXTDATA, "abcd")},
        {"abcde", Blob(PLAINTEXTDATA, std::string("abcde\0\0\0", 8))},
    };
    for (const Case& c : cases) {
        VPlainTextRecord record;
        record.Info.Name.Set("item");
        record.FontColor = 0x0000FF;
        record.Text.Set(c.text);
        const Bytes expected = Element(
            RECORD,
            {InfoOfType(rtPlainText),
             Element(PLAINTEXT, {Element(PLAINTEXTINFO, {Leaf(PTI_FONTCOLOR, 0x0000FF), Leaf(PTI_BACKCOLOR, 0xFFFFFF)}),
                                 c.data})});
        const Bytes written = Written(record);
        EXPECT_EQ(written, expected) << c.text;
        EXPECT_EQ(Rebuilt(written), written) << c.text;
        VPlainTextRecord back;
        ASSERT_TRUE(back.ReadTag(written.data()));
        EXPECT_EQ(back.Text.Text(), c.text);
    }

    // A text filling the whole field stores its first 65535 bytes.
    VPlainTextRecord full;
    full.Text.Set(std::string(PlainTextSize, 'x'));
    const Bytes written = Written(full);
    VPlainTextRecord back;
    ASSERT_TRUE(back.ReadTag(written.data()));
    EXPECT_EQ(back.Text.Length(), 65535u);
}

TEST_F(OtherRecordsTest, PlainTextReading)
{
    // Without colour leaves the read still succeeds and gives black text on white.
    const Bytes noColours = Element(
        RECORD, {InfoOfType(rtPlainText), Element(PLAINTEXT, {Element(PLAINTEXTINFO, {}), Blob(PLAINTEXTDATA, "hi")})});
    VPlainTextRecord record;
    ASSERT_TRUE(record.ReadTag(noColours.data()));
    EXPECT_EQ(record.FontColor, 0x000000u);
    EXPECT_EQ(record.BackColor, 0xFFFFFFu);
    EXPECT_EQ(record.Text.Text(), "hi");

    const Bytes noInfo = Element(RECORD, {InfoOfType(rtPlainText), Element(PLAINTEXT, {Blob(PLAINTEXTDATA, "hi")})});
    const Bytes noData = Element(RECORD, {InfoOfType(rtPlainText), Element(PLAINTEXT, {Element(PLAINTEXTINFO, {})})});
    const Bytes wrongType = Element(
        RECORD, {InfoOfType(rtRichText), Element(PLAINTEXT, {Element(PLAINTEXTINFO, {}), Blob(PLAINTEXTDATA, "hi")})});
    // The information, the text data and the right type are each required. The last element says
    // rtRichText, yet the refused read must leave the record's own type alone.
    for (const Bytes* e : {&noInfo, &noData, &wrongType}) {
        EXPECT_FALSE(record.ReadTag(e->data()));
        EXPECT_EQ(record.Info.Type, rtPlainText);
    }
}

TEST_F(OtherRecordsTest, RichTextSizeIsClampedSoNoWriterReadsPastTheData)
{
    // 104 is a multiple of 4, so the blob has no padding and its length is exactly the text's.
    const std::string document(104, 'r');
    auto element = [&](std::initializer_list<Bytes> info) {
        return Element(RECORD, {InfoOfType(rtRichText),
                                Element(RICHTEXT, {Element(RICHTEXTINFO, info), Blob(RICHTEXTDATA, document)})});
    };
    VRichTextRecord record;
    const Bytes hundred = element({Leaf(RTI_BACKCOLOR, 0x123456), Leaf(RTI_DATASIZE, 100)});
    ASSERT_TRUE(record.ReadTag(hundred.data()));
    EXPECT_EQ(record.DataSize, 100);
    EXPECT_EQ(record.GetData(), document.substr(0, 100));
    // The element had an 'r' at this place; the record ends the text with a zero at the declared
    // size.
    EXPECT_EQ(record.Data[100], 0);
    EXPECT_EQ(record.BackColor, 0x123456u);
    // Written back, the blob holds the 100 bytes only.
    const Bytes canonical = Element(
        RECORD, {InfoOfType(rtRichText),
                 Element(RICHTEXT, {Element(RICHTEXTINFO, {Leaf(RTI_BACKCOLOR, 0x123456), Leaf(RTI_DATASIZE, 100)}),
                                    Blob(RICHTEXTDATA, document.substr(0, 100))})});
    // The first pass drops the 4 bytes past the declared 100; a second pass changes nothing more.
    EXPECT_EQ(Rebuilt(hundred), canonical);
    EXPECT_EQ(Rebuilt(canonical), canonical);

    // A size missing, below 0 or past the data is the data's own length.
    for (const Bytes& e : {element({}), element({Leaf(RTI_DATASIZE, std::uint32_t(-5))}),
                           element({Leaf(RTI_DATASIZE, 70000)}), element({Leaf(RTI_DATASIZE, 105)})}) {
        ASSERT_TRUE(record.ReadTag(e.data()));
        EXPECT_EQ(record.DataSize, 104);
        EXPECT_EQ(record.GetData(), document);
    }

    // Sizes set by hand are clamped by the writers.
    for (std::int32_t size : {-100, 65537, 0x7FFFFFFF}) {
        // -100 is written as 0, and both large values as RichTextSize.
        record.DataSize = size;
        const Bytes written = Written(record);
        VRichTextRecord back;
        ASSERT_TRUE(back.ReadTag(written.data()));
        EXPECT_EQ(back.DataSize, size < 0 ? 0 : RichTextSize);
    }

    VRichTextRecord made;
    made.Info.Name.Set("item");
    made.SetData("{\\rtf1 x}");
    // RTI_DATASIZE keeps the true length of 9, while the blob is padded to 12.
    EXPECT_EQ(Written(made),
              Element(RECORD,
                      {InfoOfType(rtRichText),
                       Element(RICHTEXT, {Element(RICHTEXTINFO, {Leaf(RTI_BACKCOLOR, 0xFFFFFF), Leaf(RTI_DATASIZE, 9)}),
                                          Blob(RICHTEXTDATA, std::string("{\\rtf1 x}\0\0\0", 12))})}));
}

TEST_F(OtherRecordsTest, FileLinkStoresTheWholeNameField)
{
    VFileLinkRecord link;
    link.Info.Name.Set("item");
    link.FileName.Set("/home/user/report.pdf");
    std::string field(1024, '\0');
    field.replace(0, 21, "/home/user/report.pdf");
    const Bytes expected = Element(RECORD, {InfoOfType(rtFileLink), Element(LINK, {Blob(LNK_FILENAME, field)})});
    const Bytes written = Written(link);
    EXPECT_EQ(written, expected);
    // 1048 is the 1024-byte field plus the 8-byte headers of RECORD, LINK and LNK_FILENAME.
    EXPECT_EQ(int(written.size()), 1048 + link.Info.GetTagSize());
    EXPECT_EQ(Rebuilt(written), written);

    const Bytes noName = Element(RECORD, {InfoOfType(rtFileLink), Element(LINK, {})});
    VFileLinkRecord back;
    // An old name shows that reading a LINK without a name empties the field instead of leaving it
    // as it was.
    back.FileName.Set("old");
    ASSERT_TRUE(back.ReadTag(noName.data()));
    EXPECT_TRUE(back.FileName.Empty());
    EXPECT_FALSE(back.ReadTag(Element(RECORD, {InfoOfType(rtFileLink)}).data())) << "no LINK";
}

TEST_F(OtherRecordsTest, ProjectAndFolderAreTheirRecordInfo)
{
    const Bytes asProject = Element(RECORD, {InfoOfType(rtProject, "Site survey")});
    const Bytes asFolder = Element(RECORD, {InfoOfType(rtFolder, "Roof")});
    VProjectRecord project;
    VFolderRecord folder;
    // Each of the two kinds refuses the other's element, although the layout is the same and only
    // the type in the information differs.
    EXPECT_FALSE(folder.ReadTag(asProject.data()));
    EXPECT_EQ(folder.Info.Type, rtFolder);
    ASSERT_TRUE(project.ReadTag(asProject.data()));
    EXPECT_EQ(project.Info.Name.Text(), "Site survey");
    EXPECT_EQ(Written(project), asProject);
    EXPECT_FALSE(project.ReadTag(asFolder.data()));
    ASSERT_TRUE(folder.ReadTag(asFolder.data()));
    EXPECT_EQ(Written(folder), asFolder);
    EXPECT_EQ(Rebuilt(asProject), asProject);
    EXPECT_EQ(Rebuilt(asFolder), asFolder);
    // A bare RECORD header, with no information inside, is refused.
    EXPECT_FALSE(project.ReadTag(Be32({RECORD, 8}).data()));

    // Clear renews a project's info but keeps a folder's.
    const TDateTime then = clock.now;
    // Moving the clock tells a renewed date from a kept one.
    clock.now = then + 1;
    project.Clear();
    folder.Clear();
    EXPECT_TRUE(project.Info.Name.Empty());
    EXPECT_EQ(project.Info.DateTime, then + 1);
    EXPECT_EQ(folder.Info.Name.Text(), "Roof");
    EXPECT_EQ(folder.Info.DateTime, then);
}

TEST_F(OtherRecordsTest, MakeTagChecksItsRoom)
{
    VPlainTextRecord text;
    VRichTextRecord rich;
    VFileLinkRecord link;
    VProjectRecord project;
    VFolderRecord folder;
    // A null buffer or one a single byte short gives 0; exactly GetTagSize bytes are enough, and
    // that count is returned.
    for (VTagObject* object : std::initializer_list<VTagObject*>{&text, &rich, &link, &project, &folder}) {
        Bytes room(std::size_t(object->GetTagSize()));
        EXPECT_EQ(object->MakeTag(nullptr, int(room.size())), 0);
        EXPECT_EQ(object->MakeTag(room.data(), int(room.size()) - 1), 0);
        EXPECT_EQ(object->MakeTag(room.data(), int(room.size())), int(room.size()));
    }
}
