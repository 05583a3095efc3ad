// The page arena: blocks carved in order from one 2 MiB-aligned mapping
// marked for large pages, given back page by page without touching their
// neighbours, and the allocator that uses it while it has room.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/PageArena.h"

namespace {

// The VmFlags of the mapping that starts at `start`, as the kernel lists
// them in /proc/self/smaps; empty when no mapping starts there.
std::string MappingFlags(const void* start)
{
    std::ostringstream address;
    address << std::hex << reinterpret_cast<std::uintptr_t>(start) << '-';
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        if (line.rfind(address.str(), 0) == 0) inside = true;
        if (inside && line.rfind("VmFlags:", 0) == 0) return line;
    }
    return {};
}

using Plane = std::vector<std::uint16_t, TArenaAllocator<std::uint16_t>>;

}  // namespace

TEST(PageArena, CarvesAlignedBlocksInOrderFromOneLargePageMapping)
{
    TPageArena* arena = TPageArena::Create(3 << 20);
    ASSERT_NE(arena, nullptr);
    EXPECT_EQ(arena->Size(), std::size_t(4) << 20);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(arena->Base()) % TPageArena::kLargePage, 0u);
    EXPECT_NE(MappingFlags(arena->Base()).find(" hg"), std::string::npos) << MappingFlags(arena->Base());

    auto* a = static_cast<std::uint8_t*>(arena->Take(3, 1));
    auto* b = static_cast<std::uint8_t*>(arena->Take(8, 8));
    EXPECT_EQ(a, arena->Base());
    EXPECT_EQ(b, arena->Base() + 8) << "aligned past the block before";
    EXPECT_EQ(arena->Take(arena->Size() - 16 + 1, 1), nullptr) << "more than is left";
    EXPECT_EQ(arena->Take(arena->Size() - 16, 1), arena->Base() + 16) << "all that is left";
    EXPECT_EQ(arena->Take(1, 1), nullptr);
    EXPECT_TRUE(arena->Holds(b));
    EXPECT_FALSE(arena->Holds(arena->Base() + arena->Size()));
    arena->Let();

    EXPECT_EQ(TPageArena::Create(0), nullptr);
    EXPECT_EQ(TPageArena::Create(SIZE_MAX - 4096), nullptr);
}

// A block given back loses its own whole pages; the pages it shares with
// the blocks beside it keep their bytes.
TEST(PageArena, AGivenBlockLeavesItsNeighboursWhole)
{
    TPageArena* arena = TPageArena::Create(1);
    ASSERT_NE(arena, nullptr);
    const std::size_t sizes[] = {5000, 3 * 4096 + 100, 7000};
    std::uint8_t* blocks[3];
    for (int i = 0; i < 3; ++i) {
        blocks[i] = static_cast<std::uint8_t*>(arena->Take(sizes[i], 1));
        ASSERT_NE(blocks[i], nullptr);
        std::fill(blocks[i], blocks[i] + sizes[i], std::uint8_t(0x11 * (i + 1)));
    }
    arena->Give(blocks[1], sizes[1]);
    EXPECT_TRUE(std::all_of(blocks[0], blocks[0] + sizes[0], [](std::uint8_t v) { return v == 0x11; }));
    EXPECT_TRUE(std::all_of(blocks[2], blocks[2] + sizes[2], [](std::uint8_t v) { return v == 0x33; }));
    // The middle block's first bytes share a page with the first block.
    EXPECT_EQ(blocks[1][0], 0x22);
    EXPECT_EQ(blocks[1][sizes[1] - 1], 0x22);
    const int zeros = int(std::count(blocks[1], blocks[1] + sizes[1], 0));
    EXPECT_GE(zeros, 2 * 4096) << "whole pages handed back";
    arena->Let();
}

// The allocator takes from the arena while it has room, then from the
// heap; copies start on the heap; a move carries the arena along, which
// stays mapped as long as a container uses it.
TEST(PageArena, TheAllocatorUsesTheArenaWhileItHasRoom)
{
    Plane moved;
    {
        TPageArena* arena = TPageArena::Create(1);
        ASSERT_NE(arena, nullptr);
        const TArenaAllocator<std::uint16_t> planes(arena);
        arena->Let();

        Plane first(TPageArena::kLargePage / 2 - 8, 1, planes);
        EXPECT_TRUE(arena->Holds(first.data()));
        Plane second(100, 2, planes);
        EXPECT_FALSE(arena->Holds(second.data())) << "no room left: the heap";
        EXPECT_EQ(second.get_allocator().Arena(), arena);

        const Plane copy = first;
        EXPECT_EQ(copy.get_allocator().Arena(), nullptr);
        EXPECT_EQ(copy, first);

        moved = std::move(first);
        EXPECT_EQ(moved.get_allocator().Arena(), arena);
        EXPECT_TRUE(arena->Holds(moved.data()));
    }
    // The arena outlived the allocator it was made with.
    EXPECT_EQ(std::count(moved.begin(), moved.end(), 1), std::ptrdiff_t(moved.size()));
    moved = Plane(3, 4);
    EXPECT_EQ(moved.get_allocator().Arena(), nullptr);

    const Plane onHeap(10, 5);
    EXPECT_EQ(onHeap.get_allocator().Arena(), nullptr);
}
