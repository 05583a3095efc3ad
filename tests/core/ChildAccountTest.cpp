// The account of a container's children when its reader asks for its parts:
// a container read in the order it was written keeps no table of its
// children, and one read otherwise builds the table with what was asked
// before, so both tell the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/tags/LoadReport.h"
#include "core/tags/Tags.h"
#include "core/tags/TagWriter.h"

namespace {

// A RECORDINFO whose children are one-word leaves with the tags given.
std::vector<byte> Info(const std::vector<std::uint32_t>& tags)
{
    std::vector<byte> bytes(TagHeaderSize + 12 * tags.size());
    TagWriter w(bytes.data(), int(bytes.size()));
    w.Header(Tag::RECORDINFO, std::uint32_t(bytes.size()));
    for (std::size_t i = 0; i < tags.size(); ++i) w.U32(tags[i], std::uint32_t(i + 1));
    return bytes;
}

struct Told {
    int dropped = 0;
    std::vector<std::uint32_t> parts;
    std::vector<int> effects;
};

// Asks the info for the tags in turn, as a reader does, then accounts for
// its children; what the load's report was told. Each part found must be
// the first child of its tag.
Told Read(const std::vector<byte>& info, const std::vector<std::uint32_t>& asked)
{
    TLoadReport report(TLoadReport::File);
    StartElementRead();
    for (std::uint32_t tag : asked) {
        const byte* part = FindSalvagedPart(info.data(), tag);
        const byte* first = nullptr;
        for (std::size_t at = TagHeaderSize; at < info.size() && !first; at += 12)
            if (TagGetId(info.data() + at) == tag) first = info.data() + at;
        EXPECT_EQ(part, first) << std::hex << tag;
    }
    AccountForChildren(info.data());
    Told told;
    told.dropped = report.Dropped();
    for (const TLoadReport::DamagedPart& p : report.Parts()) {
        told.parts.push_back(p.Tag);
        told.effects.push_back(p.Effect);
    }
    return told;
}

using namespace Tag;

TEST(ChildAccountTest, PartsAskedInTheirOrderOrAgainOrMissingTellNothing)
{
    const std::vector<byte> info = Info({RI_TYPE, RI_LEVEL, RI_PARAMS});
    const std::vector<std::vector<std::uint32_t>> readings = {
        {RI_TYPE, RI_LEVEL, RI_PARAMS},
        // Asked again, as the record's kind is before its reader reads it.
        {RI_TYPE, RI_TYPE, RI_LEVEL, RI_TYPE, RI_PARAMS, RI_LEVEL},
        // An optional part that older files lack, first, between and last.
        {RI_NAME, RI_TYPE, RI_LEVEL, RI_PARAMS},
        {RI_TYPE, RI_LEVEL, RI_NAME, RI_PARAMS},
        {RI_TYPE, RI_LEVEL, RI_PARAMS, RI_NAME},
    };
    for (const auto& asked : readings) {
        SCOPED_TRACE(testing::PrintToString(asked));
        const Told told = Read(info, asked);
        EXPECT_EQ(told.dropped, 0);
        EXPECT_TRUE(told.parts.empty());
    }
}

TEST(ChildAccountTest, ElementsReadInOrderLackingOptionalPartsBuildNoTableAndWalkNothing)
{
    // A named info: its name leaf's bytes are text, which a swallowed part
    // could hide in.
    std::vector<byte> named(TagHeaderSize + 12 + 12 + 24);
    const char name[] = "Line 3, cabinet 12";
    TagWriter(named.data(), int(named.size()))
        .Header(RECORDINFO, std::uint32_t(named.size()))
        .U32(RI_TYPE, 9)
        .U32(RI_LEVEL, 1)
        .Blob(RI_NAME, name, 16);
    struct Case {
        std::vector<byte> info;
        std::vector<std::uint32_t> asked;
    };
    const std::vector<Case> cases = {
        // The smallest folder: its name, date and parameters all missing.
        {Info({RI_TYPE, RI_LEVEL}), {RI_TYPE, RI_LEVEL, RI_NAME, RI_DATETIME, RI_PARAMS}},
        {Info({RI_TYPE, RI_LEVEL, RI_PARAMS}), {RI_NAME, RI_TYPE, RI_LEVEL, RI_NAME, RI_DATETIME, RI_PARAMS}},
        {named, {RI_TYPE, RI_LEVEL, RI_NAME, RI_DATETIME, RI_PARAMS}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.asked));
        TLoadReport report(TLoadReport::File);
        StartElementRead();
        const std::uint64_t before = ChildWalks();
        for (std::uint32_t tag : c.asked) FindSalvagedPart(c.info.data(), tag);
        AccountForChildren(c.info.data());
        EXPECT_EQ(ChildWalks(), before);
        EXPECT_EQ(report.Dropped(), 0);
        EXPECT_EQ(report.Mended(), 0);
    }
    // The same info whose kind's length ran over its level: the level is
    // found by the walk over the kind's own length, and told mended.
    std::vector<byte> swallowed = Info({RI_TYPE, RI_LEVEL});
    TagStoreU32(swallowed.data() + TagHeaderSize + 4, 24);
    TLoadReport report(TLoadReport::File);
    StartElementRead();
    const std::uint64_t before = ChildWalks();
    EXPECT_TRUE(FindSalvagedPart(swallowed.data(), RI_TYPE));
    EXPECT_EQ(FindSalvagedPart(swallowed.data(), RI_LEVEL), swallowed.data() + TagHeaderSize + 12);
    AccountForChildren(swallowed.data());
    EXPECT_GT(ChildWalks(), before);
    EXPECT_EQ(report.Dropped(), 0);
    EXPECT_EQ(report.Mended(), 1);
}

TEST(ChildAccountTest, ChildrenLeftOrOutOfTheirPlaceAreToldWhenAskedBeforeTheTableIsBuilt)
{
    constexpr int kReadElsewhere = 9924479;
    struct Case {
        std::vector<std::uint32_t> children, asked, told;
        int effect;
    };
    const std::vector<Case> cases = {
        // A child never asked for, after parts found in order and before
        // the next one asked.
        {{RI_TYPE, RI_LEVEL, RI_PARAMS}, {RI_TYPE, RI_PARAMS}, {RI_LEVEL}, 0},
        {{RI_TYPE, RI_LEVEL, RI_PARAMS}, {RI_TYPE, RI_LEVEL}, {RI_PARAMS}, 0},
        // A second child of a tag taken.
        {{RI_TYPE, RI_TYPE, RI_LEVEL}, {RI_TYPE, RI_LEVEL}, {RI_TYPE}, 0},
        // Two tags exchanged, found before and after the table is built.
        {{RI_LEVEL, RI_TYPE, RI_PARAMS}, {RI_TYPE, RI_LEVEL, RI_PARAMS}, {RI_LEVEL, RI_TYPE}, kReadElsewhere},
        {{RI_TYPE, RI_PARAMS, RI_LEVEL}, {RI_TYPE, RI_LEVEL, RI_PARAMS}, {RI_PARAMS, RI_LEVEL}, kReadElsewhere},
        // Parts missed before the table is built, which the children left
        // may stand for.
        {{RI_TYPE, RI_LEVEL, RI_PARAMS}, {RI_TYPE, RI_NAME, RI_PARAMS}, {RI_LEVEL, RI_NAME}, 0},
        {{RI_TYPE, RI_LEVEL, RI_PARAMS},
         {RI_TYPE, RI_LEVEL, RI_NAME, RI_DATETIME},
         {RI_PARAMS, RI_NAME, RI_DATETIME},
         0},
        // A second of a tag taken stands for a part missed before it.
        {{RI_TYPE, RI_LEVEL, RI_PARAMS, RI_PARAMS},
         {RI_TYPE, RI_NAME, RI_LEVEL, RI_DATETIME, RI_PARAMS},
         {RI_PARAMS, RI_DATETIME},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.children) + " asked " + testing::PrintToString(c.asked));
        const Told told = Read(Info(c.children), c.asked);
        EXPECT_EQ(told.dropped, int(c.told.size()));
        EXPECT_EQ(told.parts, c.told);
        for (int effect : told.effects) EXPECT_EQ(effect, c.effect);
    }
}

}  // namespace
