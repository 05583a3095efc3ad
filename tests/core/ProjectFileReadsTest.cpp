// How a project load reads its file: many small items cost no system call
// each, and a file that another program changes during the load ends it
// cleanly.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "core/project/ProjectDocument.h"
#include "core/project/RecordLoader.h"
#include "core/records/RecordInfo.h"
#include "core/tags/Tags.h"
#include "tests/support/ProjectBytes.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/SystemReads.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kItems = 2000;

// A text item; damaged, of a kind no item has, so that the load takes its
// kind from its text part in the census's read.
std::string Item(bool damaged)
{
    VPlainTextRecord text;
    text.Info.Name.Set("Note");
    text.Text.Set("A short note of an inspection.");
    std::string item = ProjectBytes::Element(text, 1);
    if (damaged) {
        byte* info = TagFindChild(reinterpret_cast<byte*>(item.data()), Tag::RECORDINFO, false);
        byte* type = info ? TagFindChild(info, Tag::RI_TYPE, false) : nullptr;
        EXPECT_TRUE(type);
        if (type) TagStoreU32(type + TagHeaderSize, rtNone);
    }
    return item;
}

std::string Items(int count, bool damaged = false)
{
    const std::string item = Item(damaged);
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += item;
    return bytes;
}

std::string ManyItemsFile(bool damaged)
{
    return ProjectBytes::Signature() + ProjectBytes::Root() + Items(kItems, damaged);
}

class CountingFileStream : public TFileStream {
public:
    using TFileStream::TFileStream;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override
    {
        ++seeks;
        return TFileStream::Seek(offset, origin);
    }
    int seeks = 0;
};

}  // namespace

// Whole items and damaged ones alike: the load reads the file a buffer at a
// time (a damaged one in a few passes), and a whole item's read asks its
// stream for no seek.
TEST(ProjectFileReads, ManySmallItemsCostNoSystemCallOfTheirOwn)
{
    ScriptedUi ui;
    TempDir dir;
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "whole");
        const std::string bytes = ManyItemsFile(damaged);
        dir.Write("p.vpr", bytes);
        const long before = SystemReadCalls();
        ASSERT_GE(before, 0);
        VProjectDocument document;
        const VProjectLoadResult result = document.Load(dir.File("p.vpr"), false);
        const long reads = SystemReadCalls() - before;
        EXPECT_TRUE(result.Ok);
        EXPECT_EQ(document.Totals().ItemCount, 1 + kItems);
        // A damaged file is read again from its damage on: its census,
        // then its items within their extents.
        const long passes = damaged ? 3 : 1;
        EXPECT_LE(reads, passes * long(bytes.size() / TFileStream::ReadAhead) + 16) << "for " << kItems << " items";
    }

    dir.Write("p.vpr", Items(kItems));
    CountingFileStream stream(dir.File("p.vpr"), fmOpenRead);
    int records = 0;
    while (stream.Position() < stream.Size() && records <= kItems) {
        const VRecordLoad load = LoadRecordFromStream(&stream, {}, VProjectDocument().ReadPartByPartFrom, true);
        ASSERT_TRUE(load.Record);
        ++records;
    }
    EXPECT_EQ(records, kItems);
    EXPECT_EQ(stream.seeks, 0);
}

// Another program cuts the file, inside what the load has read ahead or
// beyond it, or adds items to it, once the load has begun: the load ends,
// with the items that were wholly there (and no more than its buffer held)
// or, for a grown file, the items of the file it opened.
TEST(ProjectFileReads, AFileChangedDuringTheLoadEndsItCleanly)
{
    const std::string head = ProjectBytes::Signature() + ProjectBytes::Root();
    const std::size_t itemSize = Item(false).size();
    const std::string bytes = head + Items(kItems);
    ASSERT_GT(bytes.size() / 2, std::size_t(TFileStream::ReadAhead));
    // Items wholly within the file's first n bytes.
    const auto itemsIn = [&](std::size_t n) { return n < head.size() ? 0 : int((n - head.size()) / itemSize); };
    struct Case {
        const char* what;
        off_t cutTo;  // -1: grown instead
        int fewest, most;
    } cases[] = {
        {"cut beyond the read-ahead", off_t(bytes.size() / 2), itemsIn(bytes.size() / 2), itemsIn(bytes.size() / 2)},
        {"cut inside the read-ahead", 1000, itemsIn(1000), itemsIn(TFileStream::ReadAhead)},
        {"cut inside the root", 20, 0, itemsIn(TFileStream::ReadAhead)},
        {"grown", -1, kItems, kItems},
    };
    ScriptedUi ui;
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("p.vpr", bytes);
        const std::string name = dir.File("p.vpr");
        bool changed = false;
        ui.onPump = [&] {
            if (changed) return;
            changed = true;
            const int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            if (c.cutTo >= 0) {
                EXPECT_EQ(::ftruncate(fd, c.cutTo), 0);
            } else {
                const std::string more = Items(kItems);
                EXPECT_EQ(::write(fd, more.data(), more.size()), ssize_t(more.size()));
            }
            ::close(fd);
        };
        VProjectDocument document;
        const VProjectLoadResult result = document.Load(name, false);
        ui.onPump = nullptr;
        EXPECT_TRUE(changed) << "the load gave way to events";
        EXPECT_TRUE(result.Ok);
        const int items = document.Totals().ItemCount - 1;
        EXPECT_GE(items, c.fewest);
        EXPECT_LE(items, c.most);
    }
}
