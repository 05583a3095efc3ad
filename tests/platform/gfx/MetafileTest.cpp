// Metafiles drawn into bitmaps: the two kinds LibreOffice wrote (see
// tests/fixtures/photo/make-photos.sh), and damaged or foreign bytes refused.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/Files.h"
#include "platform/gfx/Metafile.h"
#include "tests/platform/gfx/GuiTestEnvironment.h"

namespace {

std::string Fixture(const char* name)
{
    std::string bytes;
    EXPECT_TRUE(ReadFileToString(std::string(QUIRN_SOURCE_DIR) + "/tests/fixtures/photo/" + name, bytes)) << name;
    return bytes;
}

bool Decode(const std::string& bytes, TBmpImage& image)
{
    return DecodeMetafile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image);
}

}  // namespace

TEST(Metafile, BothKindsDrawTheirShapesOnWhite)
{
    for (const char* name : {"photo.emf", "photo.wmf"}) {
        SCOPED_TRACE(name);
        const std::string bytes = Fixture(name);
        TBmpImage image;
        ASSERT_TRUE(Decode(bytes, image));
        ASSERT_GT(image.Width, 32);
        ASSERT_GT(image.Height, 24);
        auto at = [&image](int x, int y) { return image.Pixel(image.Width * x / 64, image.Height * y / 48); };
        EXPECT_EQ(at(16, 24), 0xFF0000u);  // the rectangle
        EXPECT_EQ(at(48, 24), 0x0000FFu);  // the ellipse
        EXPECT_EQ(at(40, 3), 0xFFFFFFu);   // between them
        EXPECT_EQ(at(61, 45), 0xFFFFFFu);  // past the ellipse's corner
    }
}

TEST(Metafile, DamagedAndForeignBytesAreRefused)
{
    const std::string emf = Fixture("photo.emf"), wmf = Fixture("photo.wmf");
    std::string junkRecords = emf.substr(0, 200);
    for (int i = 0; i < 1200; ++i) junkRecords += char(i * 37 + 11);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"a bitmap", "BM" + std::string(100, '\0')},
        {"EMF cut in half", emf.substr(0, emf.size() / 2)},
        {"EMF header only", emf.substr(0, 108)},
        {"EMF with junk records", junkRecords},
        {"WMF cut in half", wmf.substr(0, wmf.size() / 2)},
        {"WMF placeable header only", wmf.substr(0, 40)},
    };
    for (const auto& c : cases) {
        TBmpImage image;
        EXPECT_FALSE(Decode(c.bytes, image)) << c.what;
        EXPECT_EQ(image.Width, 0) << c.what;
        EXPECT_TRUE(image.Pixels.empty()) << c.what;
    }
    TBmpImage image;
    EXPECT_FALSE(LoadMetafileFile("/nonexistent/photo.emf", image));
}
