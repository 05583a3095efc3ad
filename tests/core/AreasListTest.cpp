/*
 * Checks the fixed-size list of areas: its byte form, reading of damaged lists, adding, deleting
 * and looking up. Nth makes areas that differ by their number, ListOf fills a list with them, and
 * Order reads the numbers back, so a test can state the expected contents as a row of integers.
 * The selection is an index kept beside the areas. Adding and deleting move it, it is not stored
 * in the element, and it may lie outside the list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/records/AreasList.h"
#include "core/tags/LoadReport.h"
#include "core/tags/Tags.h"
#include "tests/core/AreaTestSupport.h"

namespace {

using Bytes = std::vector<byte>;

// The number is kept in Values[0], where Order finds it. Different numbers give different areas,
// so Add does not refuse them as duplicates.
VArea Nth(int i) { return MakeArea(AREA_POINT, {i, i}); }

// Selected is set directly after the adds and without a range check, which lets tests start from
// -1 or from an index beyond the list. The count must not exceed 32, or the Add expectation fails.
VAreasList ListOf(int n, int selected)
{
    VAreasList list;
    for (int i = 0; i < n; ++i) {
        // Add can mark the area it is given as visible, so it gets a named object here and not a
        // temporary.
        VArea a = Nth(i);
        EXPECT_TRUE(list.Add(a, false));
    }
    list.Selected = selected;
    return list;
}

std::vector<int> Order(const VAreasList& list)
{
    std::vector<int> out;
    for (int i = 0; i < list.Count; ++i) out.push_back(list.Areas[i].Values[0]);
    return out;
}

Bytes Write(const VTagObject& o)
{
    Bytes out(size_t(o.GetTagSize()));
    EXPECT_EQ(o.MakeTag(out.data(), int(out.size())), int(out.size()));
    return out;
}

}  // namespace

TEST(AreasList, EmptyListWritesNothing)
{
    // An empty list produces no bytes at all, not even a header, so a result of 0 from MakeTag is
    // not a failure here.
    VAreasList list;
    EXPECT_EQ(list.Count, 0);
    EXPECT_EQ(list.Selected, 0);
    EXPECT_EQ(list.GetSelected(), nullptr);
    EXPECT_EQ(list.GetTagSize(), 0);
    byte buf[64] = {};
    EXPECT_EQ(list.MakeTag(buf, sizeof(buf)), 0);
    EXPECT_EQ(buf[0], 0);
}

TEST(AreasList, ElementBytes)
{
    VAreasList list;
    VArea point = MakeArea(AREA_POINT, {3, 4});
    VArea square = MakeArea(AREA_SQUARE, {1, 2, 5});
    square.Emissivity = 0.9f;
    ASSERT_TRUE(list.Add(point, false));
    // Selecting also sets Visible on the caller's square, which is why its AR_VISIBLE leaf below
    // holds 1.
    ASSERT_TRUE(list.Add(square, true));
    const Bytes expected = {
        0x81, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x6E,  // AREASLIST, 8 + 44 + 58
        0x81, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x01, 0x0B, 0x01, 0x00, 0x00, 0x00, 0x00, 0x0C,
        0x00, 0x00, 0x00, 0x00, 0x01, 0x0B, 0x02, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00,
        0x01, 0x0B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x03, 0x00, 0x04, 0x81, 0x0B, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x3A, 0x01, 0x0B, 0x01, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x03,
        0x01, 0x0B, 0x02, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x01,  // selected: visible
        0x01, 0x0B, 0x03, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x03, 0x84,  // 900
        0x01, 0x0B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x0E, 0x00, 0x01, 0x00, 0x02, 0x00, 0x05,
    };
    EXPECT_EQ(Write(list), expected);

    // One byte too few makes MakeTag refuse the whole list.
    Bytes small(expected.size() - 1);
    EXPECT_EQ(list.MakeTag(small.data(), int(small.size())), 0);

    // The list starts with three areas and the last one selected, so both the count and the
    // selection have to be replaced by the read.
    VAreasList back = ListOf(3, 2);
    ASSERT_TRUE(back.ReadTag(expected.data()));
    EXPECT_EQ(back.Count, 2);
    EXPECT_EQ(back.Selected, 0);
    EXPECT_TRUE(back.Areas[0] == point);
    EXPECT_TRUE(back.Areas[1] == square);
    EXPECT_TRUE(back.Areas[1].Visible);
    EXPECT_FLOAT_EQ(back.Areas[1].Emissivity, 0.9f);
}

TEST(AreasList, ReadingSkipsWhatItCannotKeep)
{
    // 34 distinct areas, one duplicate and a child of another tag.
    VAreasList big;
    // After the two inserts the order is area 0, area 0 again, the foreign child, then areas 1 to
    // 33. From child 3 on, an area's number is its child index minus 2.
    std::vector<Bytes> children;
    for (int i = 0; i < 34; ++i) children.push_back(Write(Nth(i)));
    children.insert(children.begin() + 1, Write(Nth(0)));
    Bytes other = Write(Nth(99));
    other[3] = 0x01;  // tag 0x810B0001
    children.insert(children.begin() + 2, other);
    // The last four bytes are room for the length, filled in below once the 36 children are in.
    Bytes element = {0x81, 0x0A, 0x00, 0x00, 0, 0, 0, 0};
    for (const Bytes& c : children) element.insert(element.end(), c.begin(), c.end());
    const std::uint32_t n = std::uint32_t(element.size());
    for (int i = 0; i < 4; ++i) element[4 + size_t(i)] = byte(n >> (24 - 8 * i));

    // The duplicate takes no slot, so areas 0 to 31 fill the list and areas 32 and 33 find no
    // room.
    ASSERT_TRUE(big.ReadTag(element.data()));
    EXPECT_EQ(big.Count, VAreasList::MaxAreas);
    std::vector<int> first32(32);
    for (int i = 0; i < 32; ++i) first32[size_t(i)] = i;
    EXPECT_EQ(Order(big), first32);

    // A child whose length runs past the list costs that child alone: the
    // areas after it are found again and the damage is reported. An area
    // whose own parts end where the next area begins is kept, its length
    // mended; the child of no known tag is lost. The buffer is exactly the
    // element (ASan).
    for (size_t damaged : {size_t(2), size_t(5)}) {
        Bytes cut = element;
        size_t at = 8;
        // Children here are points of 44 bytes each, so child 2 starts at 8 + 2 * 44 = 96.
        for (size_t i = 0; i < damaged; ++i) at += children[i].size();
        // This is the top byte of the child's length: 0x0000002C turns into 0x7F00002C, far past
        // the end of the list.
        cut[at + 4] = 0x7F;
        auto exact = std::make_unique<byte[]>(cut.size());
        std::copy(cut.begin(), cut.end(), exact.get());
        TLoadReport report;
        ASSERT_TRUE(big.ReadTag(exact.get()));
        EXPECT_GT(report.Dropped(), 0) << damaged;
        // Child 5 is area 3.
        EXPECT_EQ(report.Mended(), damaged == 5 ? 1 : 0);
        EXPECT_EQ(Order(big), first32) << damaged;
    }
    {
        // The child of another tag will not be written back either.
        TLoadReport foreign;
        ASSERT_TRUE(big.ReadTag(element.data()));
        // One drop in total: the duplicate and the two areas beyond the limit do not add to the
        // count.
        EXPECT_EQ(foreign.Dropped(), 1);
    }
    TLoadReport clean;
    // The temporary vector lives until the end of the full expression, so its data stays valid
    // during the read.
    ASSERT_TRUE(big.ReadTag(Write(ListOf(3, 1)).data()));
    EXPECT_EQ(big.Count, 3);
    EXPECT_EQ(clean.Dropped(), 0);

    VAreasList list;
    EXPECT_FALSE(list.ReadTag(nullptr));
    // A single area element is not a list, even though its bytes are well formed.
    EXPECT_FALSE(list.ReadTag(Write(Nth(1)).data()));
    EXPECT_EQ(list.Count, 0);
}

TEST(AreasList, AddRefusesDuplicatesAndTheThirtyThird)
{
    VAreasList list;
    VArea rect = MakeArea(AREA_RECTANGLE, {1, 2, 30, 40});
    EXPECT_TRUE(list.Add(rect, false));
    VArea again = rect;
    again.Visible = true;  // visibility does not make it another area
    // A refused Add changes neither the count nor the selection, although selecting was asked for.
    EXPECT_FALSE(list.Add(again, true));
    EXPECT_EQ(list.Count, 1);
    EXPECT_EQ(list.Selected, 0);

    for (int i = 0; i < 40; ++i) {
        VArea a = Nth(i);
        // The rectangle holds slot 0, so 31 points fit, numbers 0 to 30, and the last of them
        // lands in slot 31.
        EXPECT_EQ(list.Add(a, false), i < 31) << i;
    }
    EXPECT_EQ(list.Count, 32);
    EXPECT_EQ(list.Areas[31].Values[0], 30);
}

TEST(AreasList, AddWithSelectMarksTheNewAreaVisible)
{
    VAreasList list = ListOf(2, 0);
    VArea a = MakeArea(AREA_LINE, {1, 2, 3, 4});
    ASSERT_FALSE(a.Visible);
    ASSERT_TRUE(list.Add(a, true));
    EXPECT_TRUE(a.Visible);  // the caller's area too
    // The new area goes to the end, so with two areas present its index is 2.
    EXPECT_EQ(list.Selected, 2);
    ASSERT_NE(list.GetSelected(), nullptr);
    EXPECT_TRUE(list.GetSelected()->Visible);
    EXPECT_TRUE(*list.GetSelected() == a);
}

TEST(AreasList, DeleteFollowsTheSelection)
{
    struct Case {
        const char* what;
        int count, selected, index;
        bool ok;
        std::vector<int> order;
        int selectedAfter;
    };
    // The expected selections follow one rule. If the deleted index is at or before the selection,
    // the selection drops by one; if it is then negative, it becomes the last remaining index.
    // Deleting 0 of three while 0 is selected gives -1 and then 1. Deleting the only area gives
    // -1, since there is no last one. A refused index changes nothing.
    const Case cases[] = {
        {"delete before the selected", 3, 1, 0, true, {1, 2}, 0},
        {"delete after the selected", 3, 1, 2, true, {0, 1}, 1},
        {"delete the selected: the one before", 3, 1, 1, true, {0, 2}, 0},
        {"delete the selected first of two: the last", 2, 0, 0, true, {1}, 0},
        {"delete the selected first of three: the last", 3, 0, 0, true, {1, 2}, 1},
        {"delete the selected last", 3, 2, 2, true, {0, 1}, 1},
        {"delete the only area", 1, 0, 0, true, {}, -1},
        {"nothing selected: the last becomes selected", 3, -1, 0, true, {1, 2}, 1},
        {"selection beyond the list moves down", 3, 7, 1, true, {0, 2}, 6},
        {"index below range", 3, 1, -1, false, {0, 1, 2}, 1},
        {"index at count", 3, 1, 3, false, {0, 1, 2}, 1},
        {"empty list", 0, 0, 0, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VAreasList list = ListOf(c.count, c.selected);
        EXPECT_EQ(list.Delete(c.index), c.ok);
        EXPECT_EQ(Order(list), c.order);
        EXPECT_EQ(list.Selected, c.selectedAfter);
    }

    VAreasList one = ListOf(1, 0);
    EXPECT_TRUE(one.DeleteSelected());
    EXPECT_EQ(one.Count, 0);
    EXPECT_EQ(one.GetSelected(), nullptr);
    EXPECT_FALSE(one.DeleteSelected());
}

TEST(AreasList, FindAndAccess)
{
    VAreasList list = ListOf(3, 1);
    // The value -5 shows whether Find wrote to the index. It does so on a hit and leaves it alone
    // on a miss; the pointer may also be left out.
    int index = -5;
    EXPECT_TRUE(list.Find(Nth(2), &index));
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(list.Find(Nth(0)));
    index = -5;
    EXPECT_FALSE(list.Find(Nth(3), &index));
    EXPECT_EQ(index, -5);

    EXPECT_EQ(list.GetArea(-1), nullptr);
    EXPECT_EQ(list.GetArea(3), nullptr);
    ASSERT_NE(list.GetArea(2), nullptr);
    EXPECT_EQ(list.GetArea(2)->Values[0], 2);
    // Both calls return the address of the same slot inside the list, not a copy.
    EXPECT_EQ(list.GetSelected(), list.GetArea(1));
    // A selection equal to Count is allowed to stand, but GetSelected answers it with null.
    list.Selected = 3;
    EXPECT_EQ(list.GetSelected(), nullptr);

    // Slots out of use keep their contents but are not found.
    ASSERT_TRUE(list.Delete(2));
    EXPECT_FALSE(list.Find(Nth(2)));
    list.Clear();
    EXPECT_EQ(list.Count, 0);
    EXPECT_EQ(list.GetArea(0), nullptr);
    EXPECT_EQ(list.Areas[0].Values[0], 0);

    // A copy is a value of its own.
    VAreasList copy = ListOf(2, 1);
    VAreasList other = copy;
    // Changing one list must not show in the other, so the areas cannot be shared between copies.
    other.Areas[0].Values[0] = 50;
    EXPECT_EQ(copy.Areas[0].Values[0], 0);
}
