// The work a damaged load does grows with its file, not with the square of
// its items: the shapes of damage that cost a load the most per byte, each
// many times over, bounded by the counts the load keeps. A sound file's
// load does none of the damaged file's searches.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/project/ProjectDocument.h"
#include "core/tags/LoadReport.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempDir.h"
#include "tools/ManyItems.h"

namespace {

using ManyItems::Damage;

struct Shape {
    Damage damage;
    const char* what;
    // Enough items that a loop over the items for each item shows.
    int count;
    // The items the project keeps besides its root.
    int kept;
};

}  // namespace

TEST(LoadWork, DamageManyTimesOverCostsWorkInProportionToTheFile)
{
    constexpr int kItems = 20000;
    const Shape shapes[] = {
        {Damage::InfoIntoNextItem, "infos running into the next item", kItems, kItems},
        // A claim of 1 MiB reaches past 65,536 items of 16 bytes: the file
        // holds items whose claims land on items and items whose claims run
        // past its end.
        {Damage::SmallItemsClaimingAMebibyte, "16-byte items claiming 1 MiB", 5 * kItems, 0},
        {Damage::LengthZeroBeforeWholeItems, "length 0 before whole items and a frame", kItems, kItems + 1},
        {Damage::InfoIntoOwnText, "infos running into their own text", kItems, kItems},
    };
    ScriptedUi ui;
    TempDir dir;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        const std::string bytes = ManyItems::DamagedBytes(shape.damage, shape.count);
        dir.Write("p.vpr", bytes);
        VProjectDocument document;
        const VProjectLoadResult result = document.Load(dir.File("p.vpr"), false);
        ASSERT_TRUE(result.Ok);
        if (shape.kept > 0) {
            EXPECT_EQ(document.Totals().ItemCount, 1 + shape.kept);
        }
        // The file is read a few times over (its census, its items within
        // their extents, the account), never a piece of the file for each
        // damaged item; the census takes the heads it looks at from the
        // bytes it has read, not from the file again.
        const std::int64_t size = std::int64_t(bytes.size()), elements = shape.count + 2;
        EXPECT_LE(result.Work.BytesRead, 3 * size + 64 * elements) << "file of " << size << " bytes";
        // Each census entry is looked at a few times, and each damage line
        // found among the others by halving.
        EXPECT_LE(result.Work.EntriesVisited, 4 * elements);
        EXPECT_LE(result.Work.LinesCompared, 4 * elements * std::int64_t(std::log2(double(elements)) + 1));
    }
}

TEST(LoadWork, SoundItemsLackingOptionalPartsTakeNoSearchForDamage)
{
    // The smallest folders (no name, date or parameters) between notes,
    // under a root: each item's parts are asked for in the order they were
    // written, the missing ones among them.
    constexpr int kItems = 200;
    std::string items;
    for (int i = 0; i < kItems; ++i) items += i % 2 ? ManyItems::NoteItem() : ManyItems::TinyFolder();
    ScriptedUi ui;
    TempDir dir;
    dir.Write("p.vpr", ManyItems::ProjectOf(items, 1));
    VProjectDocument document;
    const std::uint64_t before = ChildWalks();
    const VProjectLoadResult result = document.Load(dir.File("p.vpr"), false);
    ASSERT_TRUE(result.Ok);
    EXPECT_EQ(document.Totals().ItemCount, 1 + kItems);
    EXPECT_EQ(result.Dropped + result.Mended, 0);
    EXPECT_FALSE(result.Modified);
    EXPECT_EQ(ChildWalks(), before);
}
