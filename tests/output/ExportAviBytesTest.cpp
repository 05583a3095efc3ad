// The bytes of an uncompressed export: the pictures, with the min/max
// markers of the window's statistics, as they were when every picture was
// converted twice and packed pixel by pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/records/TempConversion.h"
#include "tests/output/ExportAviSupport.h"

namespace {

std::uint64_t Fnv1a(const std::string& bytes)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : bytes) h = (h ^ std::uint8_t(c)) * 1099511628211ull;
    return h;
}

}  // namespace

// The markers follow the window's display type, its temperature filter and
// the selected area (none: the whole image; the sample's box; its line),
// while the picture is the record's temperatures.
TEST_F(ExportAviTest, TheUncompressedVideoKeepsItsBytes)
{
    VQuirnRecord* record = AddSelected(SequenceFixture(3));
    ASSERT_TRUE(record);
    ASSERT_EQ(record->Areas.Count, 3);
    struct Case {
        const char* what;
        byte displayType;
        VFilterType filter;
        int selected;
        std::uint64_t hash;
    } cases[] = {
        {"temperatures", dmTemp, fltNone, -1, 0xc88a97b83712edcdull},
        {"temperatures filtered", dmTemp, fltMedian3, -1, 0x33788d0b3613611dull},
        {"raw", dmRaw, fltNone, -1, 0x0aaf65598cdba419ull},
        {"raw filtered", dmRaw, fltAverage5, -1, 0xe905d2da0ee96a10ull},
        {"temperatures in the box", dmTemp, fltNone, 0, 0x6aedcc16d446864dull},
        {"temperatures filtered in the box", dmTemp, fltDilate, 0, 0x452baa1430d7b8cfull},
        {"temperatures on the line", dmTemp, fltNone, 2, 0xe811c390abe72ee8ull},
        {"raw on the line", dmRaw, fltNone, 2, 0x29c46f253b70538cull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->DisplayType = c.displayType;
        window->FilterSettings.TempFilter = c.filter;
        record->Areas.Selected = c.selected;
        const std::string file = std::string(c.what) + ".avi";
        Choose("DIB ", 1, dir.File(file));
        form->ExportBtnClick();
        ASSERT_TRUE(BoxTexts().empty());
        EXPECT_EQ(Fnv1a(dir.Read(file)), c.hash);
    }
}
