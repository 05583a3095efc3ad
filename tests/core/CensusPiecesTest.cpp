// The census searches the file in pieces that the searches after a damaged
// element reuse: an item head across the border of two pieces is found
// wherever it lies.
#include <gtest/gtest.h>

#include <string>

#include "core/project/FileCensus.h"
#include "core/tags/TagElement.h"
#include "platform/base/Stream.h"
#include "tools/ManyItems.h"

TEST(CensusPieces, AHeadAcrossAPieceBorderIsFound)
{
    // A folder whose own tag was hit is found by the info after it, so the
    // search must hold both headers in one piece. Bytes of no element come
    // before it, so the search begins at the second byte of the file; the
    // folder lies at each place around the end of its first piece of 64 KiB.
    constexpr int kPiece = 64 << 10;
    for (int at = kPiece - 24; at <= kPiece + 4; ++at) {
        SCOPED_TRACE(at);
        std::string hit = ManyItems::TinyFolder();
        TagStoreU32(reinterpret_cast<byte*>(hit.data()), 0x55555555);
        const std::string bytes = std::string(std::size_t(at), '\x55') + hit + ManyItems::TinyFolder();
        TMemoryStream stream;
        ASSERT_EQ(stream.Write(bytes.data(), int(bytes.size())), int(bytes.size()));
        const VFileCensus census = TakeFileCensus(&stream, 0, {});
        const VCensusEntry* found = census.At(at);
        ASSERT_TRUE(found);
        EXPECT_FALSE(found->Frame);
        EXPECT_TRUE(census.At(at + std::int64_t(hit.size())));
    }
}
