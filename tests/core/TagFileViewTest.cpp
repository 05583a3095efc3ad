/*
 * Checks the model behind a tree and dump display of a tagged file. The file's bytes are passed to
 * Load as a string; the tests then look at the node list, the labels of an element and the text
 * and layout of single dump cells. A file with the BRAQ signature gets one top container around
 * its records, while other files start with their own first element. Damaged files yield their
 * sound part, and both the depth and the number of nodes are limited.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tags/TagFileView.h"
#include "core/tags/Tags.h"
#include "tests/core/ElementBytes.h"

namespace {

// The range constructor keeps zero bytes, which these files are full of; a C string would stop at
// the first.
std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

// "level:name@offset" for every node, in tree order.
std::vector<std::string> Tree(const TagFileView& view)
{
    std::vector<std::string> lines;
    for (const TagFileNode& n : view.Nodes())
        lines.push_back(std::to_string(n.Level) + ":" + TagName(view.Tag(n.Offset)) + "@" + std::to_string(n.Offset));
    return lines;
}

// The texts of one dump row, grey cells as "#".
std::vector<std::string> Row(const Bytes& payload, int wordSize, int base, int row)
{
    std::vector<std::string> texts;
    for (int c = 0; c < TagFileColumnCount(wordSize); ++c) {
        TagFileCell cell = TagFileDumpCell(payload.data(), payload.size(), wordSize, base, c, row);
        texts.push_back(cell.Grey ? "#" : cell.Text);
    }
    return texts;
}

Bytes Payload(std::initializer_list<int> bytes)
{
    Bytes b;
    for (int v : bytes) b.push_back(std::uint8_t(v));
    return b;
}

}  // namespace

TEST(TagFileView, ProjectFileBecomesOneFileContainerOfItsRecords)
{
    // The first record takes 8 + 8 + 12 = 28 bytes, so the second starts at 8 + 28 = 36 and the
    // file is 44 bytes long.
    const Bytes record1 = Element(Tag::RECORD, {Element(Tag::RECORDINFO, {Leaf(Tag::RI_TYPE, 1)})});
    const Bytes record2 = Element(Tag::RECORD, {});
    Bytes file = Be32({0x42524151, 0x00010000});  // "BRAQ" and the rest of the signature
    file.insert(file.end(), record1.begin(), record1.end());
    file.insert(file.end(), record2.begin(), record2.end());

    TagFileView view;
    view.Load(Str(file));
    EXPECT_EQ(Tree(view),
              (std::vector<std::string>{"0:FILE@0", "1:RECORD@8", "2:RECORDINFO@16", "3:RI_TYPE@24", "1:RECORD@36"}));
    // The top length is the file size, not the word at offset 4: that belongs to the signature and
    // would give 65536.
    EXPECT_EQ(view.Length(0), file.size());
    const TagFileLabels top = TagFileElementLabels(view, 0);
    EXPECT_EQ(top.TagName, "FILE");
    EXPECT_EQ(top.TagId, "0x80000000");
    EXPECT_EQ(top.SizeHex, "0x0000002C");
    EXPECT_EQ(top.SizeDec, "44");
    EXPECT_EQ(top.OffsetHex, "0x00000000");
    const TagFileLabels first = TagFileElementLabels(view, 8);
    EXPECT_EQ(first.OffsetHex, "0x00000008");
    EXPECT_EQ(first.OffsetDec, "8");
    EXPECT_EQ(view.TreeText(), "FILE\n\tRECORD\n\t\tRECORDINFO\n\t\t\tRI_TYPE\n\tRECORD\n");
}

TEST(TagFileView, FileWithoutSignatureStartsWithItsOwnElement)
{
    const Bytes file = Element(Tag::DEVICESETTINGS, {Element(Tag::MEASURESETTINGS, {Leaf(0x12345678, 7)})});
    TagFileView view;
    view.Load(Str(file));
    EXPECT_EQ(Tree(view), (std::vector<std::string>{"0:DEVICESETTINGS@0", "1:MEASURESETTINGS@8", "2:(unknown)@16"}));
    EXPECT_EQ(TagFileElementLabels(view, 16).TagName, "(unknown)");
    EXPECT_EQ(view.PayloadShown(16), 4u);
}

// Word sizes 0, 1 and 2 stand for 1, 2 and 4 bytes per cell. Base 0 is hexadecimal, base 1 decimal
// and base 2 signed decimal; row 0 is the heading and data starts at row 1.
TEST(TagFileView, DumpCellsByWordSizeAndBase)
{
    // The later values sit around the edges of the printable range: 20 and 7E appear as themselves
    // in the text column, while 7F, 80 and FF become dots.
    const Bytes twelve = Payload({'Q', 'U', 'I', 'R', 'N', 0, 1, 0x7F, 0x20, 0x7E, 0xFF, 0x80});
    struct Case {
        Bytes payload;
        int wordSize, base, row;
        std::vector<std::string> texts;
    };
    // Whole 4-byte words are signed in base 1 too, so FFFFFFFE gives -2 there, but the 2-byte word
    // FFFE gives 65534, also when it is the cut end of a 4-byte cell. In base 2 the sign comes
    // from the top bit of the bytes present: FF FE 80 is 0xFFFE80 - 0x1000000 = -384.
    const Case cases[] = {
        {twelve,
         0,
         0,
         0,
         {"", "00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "0A", "0B", "0C", "0D", "0E", "0F", "text"}},
        {twelve,
         0,
         0,
         1,
         {"00000000", "51", "55", "49", "52", "4E", "00", "01", "7F", "20", "7E", "FF", "80", "#", "#", "#", "#",
          "QUIRN... ~..    "}},
        {twelve,
         0,
         1,
         1,
         {"00000000", "81", "85", "73", "82", "78", "0", "1", "127", "32", "126", "255", "128", "#", "#", "#", "#",
          "QUIRN... ~..    "}},
        {twelve,
         0,
         2,
         1,
         {"00000000", "81", "85", "73", "82", "78", "0", "1", "127", "32", "126", "-1", "-128", "#", "#", "#", "#",
          "QUIRN... ~..    "}},
        {twelve, 1, 0, 0, {"", "00", "02", "04", "06", "08", "0A", "0C", "0E", "text"}},
        {twelve, 2, 0, 0, {"", "00", "04", "08", "0C", "text"}},
        {Payload({0xFF, 0xFF, 0xFF, 0xFE}), 2, 0, 1, {"00000000", "FFFFFFFE", "#", "#", "#", "....            "}},
        {Payload({0xFF, 0xFF, 0xFF, 0xFE}), 2, 1, 1, {"00000000", "-2", "#", "#", "#", "....            "}},
        {Payload({0xFF, 0xFF, 0xFF, 0xFE}), 2, 2, 1, {"00000000", "-2", "#", "#", "#", "....            "}},
        {Payload({0x7F, 0xFF, 0xFF, 0xFF}), 2, 1, 1, {"00000000", "2147483647", "#", "#", "#", "....            "}},
        {Payload({0xFF, 0xFE}), 1, 0, 1, {"00000000", "FFFE", "#", "#", "#", "#", "#", "#", "#", "..              "}},
        {Payload({0xFF, 0xFE}), 1, 1, 1, {"00000000", "65534", "#", "#", "#", "#", "#", "#", "#", "..              "}},
        {Payload({0xFF, 0xFE}), 1, 2, 1, {"00000000", "-2", "#", "#", "#", "#", "#", "#", "#", "..              "}},
        // A word cut by the end of the payload is as wide as the bytes there.
        {Payload({1, 2, 3, 4, 0xFF, 0xFE}), 2, 0, 1, {"00000000", "01020304", "FFFE", "#", "#", "......          "}},
        {Payload({1, 2, 3, 4, 0xFF, 0xFE}), 2, 1, 1, {"00000000", "16909060", "65534", "#", "#", "......          "}},
        {Payload({1, 2, 3, 4, 0xFF, 0xFE, 0x80}),
         2,
         2,
         1,
         {"00000000", "16909060", "-384", "#", "#", ".......         "}},
        {Payload({0x41, 0x42, 0x43}),
         1,
         2,
         1,
         {"00000000", "16706", "67", "#", "#", "#", "#", "#", "#", "ABC             "}},
        // No payload: one empty, grey data row.
        {Bytes{},
         0,
         0,
         1,
         {"00000000", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#",
          "                "}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Row(c.payload, c.wordSize, c.base, c.row), c.texts)
            << "word size " << c.wordSize << ", base " << c.base << ", row " << c.row;

    Bytes rows(40, 0x41);
    EXPECT_EQ(Row(rows, 1, 0, 3)[0], "00000020");
    // One heading row plus the payload rounded up to whole rows of 16, with at least one data row:
    // 17 bytes need 1 + 2, and an empty payload still needs 1 + 1.
    EXPECT_EQ(TagFileRowCount(0), 2);
    EXPECT_EQ(TagFileRowCount(12), 2);
    EXPECT_EQ(TagFileRowCount(16), 2);
    EXPECT_EQ(TagFileRowCount(17), 3);
    EXPECT_EQ(TagFileRowCount(40), 4);
}

TEST(TagFileView, CellLayout)
{
    const Bytes payload = Payload({0x80, 0x81});
    TagFileCell hex = TagFileDumpCell(payload.data(), 2, 0, 0, 1, 1);
    TagFileCell dec = TagFileDumpCell(payload.data(), 2, 0, 2, 1, 1);
    TagFileCell wide = TagFileDumpCell(payload.data(), 2, 1, 2, 1, 1);
    EXPECT_EQ(hex.Align, TagFileAlign::Centre);
    EXPECT_FALSE(hex.Narrow);
    EXPECT_EQ(dec.Align, TagFileAlign::Right);
    EXPECT_TRUE(dec.Narrow);  // 8-bit decimal words only
    EXPECT_FALSE(wide.Narrow);
    EXPECT_EQ(TagFileDumpCell(payload.data(), 2, 0, 0, 17, 1).Align, TagFileAlign::Centre);

    struct Widths {
        int wordSize, count, first, inner, last;
    };
    // The columns are the offset, 16 bytes split into words, and the text: 1 + 16 / 2 + 1 = 10 for
    // 2-byte words. An inner column is 25 per byte less 1, so 2 * 25 - 1 = 49.
    for (const Widths w : {Widths{0, 18, 64, 24, 128}, Widths{1, 10, 64, 49, 128}, Widths{2, 6, 64, 99, 128}}) {
        EXPECT_EQ(TagFileColumnCount(w.wordSize), w.count);
        EXPECT_EQ(TagFileColumnWidth(w.wordSize, 0), w.first);
        EXPECT_EQ(TagFileColumnWidth(w.wordSize, 1), w.inner);
        EXPECT_EQ(TagFileColumnWidth(w.wordSize, w.count - 1), w.last);
    }
}

TEST(TagFileView, MalformedFilesShowWhatIsSoundAndStayInside)
{
    struct Case {
        const char* what;
        Bytes file;
        std::vector<std::string> tree;
        std::size_t topShown;
    };
    Bytes zeroChild = Element(Tag::RECORD, {Leaf(Tag::RI_TYPE, 1), Be32({Tag::RI_LEVEL, 0, 0})});
    Bytes pastParent = Element(Tag::RECORD, {Leaf(Tag::RI_TYPE, 1), Be32({Tag::RI_LEVEL, 400})});
    Bytes truncated = Element(Tag::RECORD, {Leaf(Tag::RI_TYPE, 1), Leaf(Tag::RI_LEVEL, 2)});
    truncated.resize(26);  // the second child is cut
    Bytes oddProject = Be32({0x42524151, 0x00010000});
    // 8 signature bytes, an 8-byte record and 3 loose bytes make 19; after the 8 taken as header,
    // 11 are shown, but the last 3 are too few for another node.
    for (const Bytes& part : {Element(Tag::RECORD, {}), Payload({1, 2, 3})})
        oddProject.insert(oddProject.end(), part.begin(), part.end());
    Bytes shortTop = Be32({Tag::RECORD, 5, 0});
    // The tree lists what is sound, while the payload shown is limited by what the file holds: the
    // truncated record claims 32 bytes, but 26 - 8 = 18 are shown. A top length of 5 is below its
    // own header, so the node stays and its payload is empty.
    const Case cases[] = {
        {"zero-length child", zeroChild, {"0:RECORD@0", "1:RI_TYPE@8"}, 24},
        {"child past its parent", pastParent, {"0:RECORD@0", "1:RI_TYPE@8"}, 20},
        {"truncated top element", truncated, {"0:RECORD@0", "1:RI_TYPE@8"}, 18},
        {"odd size", oddProject, {"0:FILE@0", "1:RECORD@8"}, 11},
        {"top shorter than its header", shortTop, {"0:RECORD@0"}, 0},
        {"fewer than 8 bytes", Payload({0x81, 0, 0, 0, 0, 0, 0}), {}, 0},
    };
    for (const Case& c : cases) {
        TagFileView view;
        view.Load(Str(c.file));
        EXPECT_EQ(Tree(view), c.tree) << c.what;
        EXPECT_EQ(view.PayloadShown(0), c.topShown) << c.what;
    }

    // The truncated top element keeps the length it claims on its labels.
    TagFileView view;
    view.Load(Str(truncated));
    EXPECT_EQ(view.Length(0), 32u);
    EXPECT_EQ(TagFileElementLabels(view, 0).SizeDec, "32");
}

TEST(TagFileView, DeepNestingStopsAtTheDepthLimit)
{
    const int levels = TagFileMaxDepth + 40;
    Bytes file(std::size_t(levels) * 8);
    for (int i = 0; i < levels; ++i) {
        TagStoreU32(file.data() + i * 8, Tag::RECORD);
        // Each header's length runs to the end of the file, so a container holds the whole rest of
        // the chain.
        TagStoreU32(file.data() + i * 8 + 4, std::uint32_t(file.size() - std::size_t(i) * 8));
    }
    TagFileView view;
    view.Load(Str(file));
    // Level numbers start at 0, so the limit admits TagFileMaxDepth + 1 nodes; the container on
    // the last level is listed but not entered.
    ASSERT_EQ(view.Nodes().size(), std::size_t(TagFileMaxDepth) + 1);
    EXPECT_EQ(view.Nodes().back().Level, TagFileMaxDepth);
}

TEST(TagFileView, TreeEndsAfterTheMostNodes)
{
    const std::size_t leaves = TagFileMaxNodes + 5;
    Bytes file(8 + leaves * 8);
    TagStoreU32(file.data(), Tag::RECORD);
    TagStoreU32(file.data() + 4, std::uint32_t(file.size()));
    for (std::size_t i = 0; i < leaves; ++i) {
        TagStoreU32(file.data() + 8 + i * 8, Tag::RI_TYPE);
        TagStoreU32(file.data() + 12 + i * 8, 8);
    }
    TagFileView view;
    view.Load(Str(file));
    ASSERT_EQ(view.Nodes().size(), TagFileMaxNodes);
    // The limit counts the top node too, which leaves TagFileMaxNodes - 1 leaves; the last has
    // index TagFileMaxNodes - 2.
    EXPECT_EQ(view.Nodes().back().Offset, 8 + (TagFileMaxNodes - 2) * 8);
}
