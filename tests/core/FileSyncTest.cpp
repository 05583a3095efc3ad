// The synchronisation number of found camera files: the first FRI_SYNC of
// the element tree behind the "BRAQ" header, read only from whole elements
// inside the file and never deeper than the search depth.
#include <gtest/gtest.h>

#include <string>

#include "core/project/FileSync.h"
#include "core/tags/Tags.h"
#include "tests/core/ElementBytes.h"
#include "tests/support/TempDir.h"

namespace {

// The length 8 is passed explicitly because headers may contain zero bytes, at which a plain C
// string would end. A head must therefore have at least 8 bytes.
std::string CameraFile(std::initializer_list<Bytes> elements, const char* head = "BRAQ\x01\x02\x03\x04")
{
    std::string file(head, 8);
    for (const Bytes& e : elements) file.append(e.begin(), e.end());
    return file;
}

// A frame takes 8 + 8 + 12 = 28 bytes.
Bytes Frame(std::uint32_t sync) { return Element(Tag::FRAME, {Element(Tag::FRAMEINFO, {Leaf(Tag::FRI_SYNC, sync)})}); }

// sync wrapped in `levels` containers.
Bytes Nested(int levels, std::uint32_t sync)
{
    Bytes e = Leaf(Tag::FRI_SYNC, sync);
    for (int i = 0; i < levels; ++i) e = Element(Tag::RECORD, {e});
    return e;
}

}  // namespace

TEST(FileSync, FirstSyncOfTheTreeOrNone)
{
    Bytes truncated = Frame(77);
    // The header still states 28 bytes while 26 are left, so the frame runs past the end of the
    // file and its number is not used.
    truncated.resize(truncated.size() - 2);
    // The leaf states just its own header as length. It still counts as the first sync found, with
    // the value 0, and not as none.
    const Bytes shortLeaf = Be32({Tag::FRI_SYNC, 8});
    const struct {
        const char* what;
        std::string bytes;
        std::int32_t sync;
    } cases[] = {
        {"nested in a record", CameraFile({Element(Tag::RECORD, {Element(Tag::FRAMESLIST, {Frame(1234), Frame(99)})})}),
         1234},
        {"depth first: the first subtree wins", CameraFile({Element(Tag::RECORD, {Frame(5)}), Frame(6)}), 5},
        {"zero is a value like any", CameraFile({Frame(0)}), 0},
        {"no FRI_SYNC", CameraFile({Element(Tag::RECORD, {Leaf(Tag::RI_TYPE, 2)})}), FileSyncNone},
        {"another header", CameraFile({Frame(1234)}, "BRAX\0\0\0\0"), FileSyncNone},
        {"the header alone", std::string("BRAQ\0\0\0\0", 8), FileSyncNone},
        {"5 bytes", "BRAQ\x01", FileSyncNone},
        {"an element cut short", CameraFile({truncated}), FileSyncNone},
        {"a leaf without its word", CameraFile({Element(Tag::RECORD, {shortLeaf, Leaf(Tag::RI_TYPE, 2)})}), 0},
        {"inside the search depth", CameraFile({Nested(TagMaxSearchDepth - 10, 42)}), 42},
        {"below the search depth", CameraFile({Nested(TagMaxSearchDepth + 40, 42)}), FileSyncNone},
    };
    TempDir dir;
    for (const auto& c : cases) {
        // The search gets its own copy, so the bytes written to disk below are the original ones
        // whatever the call does to its argument. Memory and file must give the same answer.
        std::string copy = c.bytes;
        EXPECT_EQ(FileSyncFromBytes(copy), c.sync) << c.what;
        dir.Write("f.qm3", c.bytes);
        EXPECT_EQ(ReadFileSync(dir.File("f.qm3")), c.sync) << c.what;
    }
    EXPECT_EQ(ReadFileSync(dir.File("missing.qm3")), FileSyncNone);
    EXPECT_EQ(ReadFileSync(dir.Path()), FileSyncNone) << "a folder";
}
