// The paged buffer: a large one hands the pages behind the reader back in
// steps of a few megabytes, reading as zeros after, and keeps those ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "platform/base/PagedBuffer.h"

TEST(PagedBuffer, HandsBackThePagesBehindTheReaderInSteps)
{
    constexpr std::size_t kMiB = 1 << 20;
    TPagedBuffer buffer;
    ASSERT_TRUE(buffer.Allocate(10 * kMiB + 100));
    std::uint8_t* data = buffer.Data();
    std::fill(data, data + buffer.Size(), std::uint8_t(7));
    const auto sevens = [&](std::size_t from, std::size_t to) {
        return std::all_of(data + from, data + to, [](std::uint8_t b) { return b == 7; });
    };
    const auto zeros = [&](std::size_t from, std::size_t to) {
        return std::all_of(data + from, data + to, [](std::uint8_t b) { return b == 0; });
    };

    buffer.Release(data + 3 * kMiB);
    EXPECT_TRUE(sevens(0, buffer.Size())) << "less than a step: nothing yet";
    buffer.Release(data + 5 * kMiB + 10);
    EXPECT_TRUE(zeros(0, 5 * kMiB));
    EXPECT_TRUE(sevens(5 * kMiB, buffer.Size())) << "the page the reader is in stays";
    std::fill(data, data + 5 * kMiB, std::uint8_t(7));
    buffer.Release(data + 6 * kMiB);
    EXPECT_TRUE(sevens(0, buffer.Size())) << "pages handed back are passed over";
    buffer.Release(data + buffer.Size());
    EXPECT_TRUE(sevens(0, 5 * kMiB));
    EXPECT_TRUE(zeros(5 * kMiB + 4096, 10 * kMiB)) << "at the end, all that is left";

    // A small buffer lives on the heap and keeps its pages.
    ASSERT_TRUE(buffer.Allocate(100));
    std::fill(buffer.Data(), buffer.Data() + 100, std::uint8_t(3));
    buffer.Release(buffer.Data() + 100);
    EXPECT_EQ(buffer.Data()[0], 3);
}
