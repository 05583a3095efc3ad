// A pool of small objects: each place given once while its object lives,
// freed places given again, and every slab back to the heap once its last
// object goes, whatever the order of the frees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/base/SlabPool.h"

TEST(SlabPool, PlacesAreDistinctReusedAndEverySlabGoesWithItsLastObject)
{
    constexpr std::size_t kSize = 24;
    constexpr int kObjects = 20000;
    TSlabPool pool(kSize);
    struct Order {
        const char* name;
        bool reversed, shuffled;
    };
    for (const Order& order : {Order{"as made", false, false}, Order{"reversed", true, false},
                               Order{"shuffled", false, true}}) {
        SCOPED_TRACE(order.name);
        std::vector<char*> objects;
        for (int i = 0; i < kObjects; ++i) {
            auto* object = static_cast<char*>(pool.Allocate());
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(object) % 8, 0u);
            std::memset(object, i & 0xFF, kSize);
            objects.push_back(object);
        }
        // As many slabs as the objects' bytes fill, and one part-filled: no
        // room of its own for each object.
        EXPECT_EQ(pool.Slabs(), kObjects * kSize / TSlabPool::kSlabBytes + 1);
        std::vector<char*> sorted = objects;
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t i = 1; i < sorted.size(); ++i) ASSERT_GE(sorted[i] - sorted[i - 1], std::ptrdiff_t(kSize));
        for (int i = 0; i < kObjects; ++i) ASSERT_EQ(objects[i][kSize - 1], char(i & 0xFF)) << "object " << i;

        // A place freed is the next given.
        pool.Free(objects[kObjects / 2]);
        EXPECT_EQ(pool.Allocate(), objects[kObjects / 2]);

        if (order.reversed) std::reverse(objects.begin(), objects.end());
        if (order.shuffled) std::shuffle(objects.begin(), objects.end(), std::mt19937(7));
        for (std::size_t i = 0; i < objects.size(); ++i) {
            pool.Free(objects[i]);
            if (i + 1 == objects.size() / 2) EXPECT_GT(pool.Slabs(), 0u);
        }
        EXPECT_EQ(pool.Slabs(), 0u) << "every slab back to the heap";
    }
}
