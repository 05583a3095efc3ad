/*
 * Checks the palettes that come with the program and how they are put into the settings. Colours
 * are compared by brightness, and the grey ones exactly. The settings take the palettes only while
 * they hold none.
 */
#include <gtest/gtest.h>

#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"

namespace {

// Red sits in the low byte and blue in the third. The weights add up to 1000, so white gives
// 255000.
int Luma(TColor c) { return 299 * int(c & 0xFF) + 587 * int((c >> 8) & 0xFF) + 114 * int((c >> 16) & 0xFF); }

}  // namespace

TEST(BuiltinPalettes, ColoursRunFromColdToHot)
{
    ASSERT_GE(BuiltinPaletteCount, 6);
    EXPECT_EQ(BuiltinPaletteColours(-1), nullptr);
    EXPECT_EQ(BuiltinPaletteColours(BuiltinPaletteCount), nullptr);
    for (int p = 0; p < BuiltinPaletteCount; ++p) {
        const TColor* c = BuiltinPaletteColours(p);
        ASSERT_NE(c, nullptr);
        // The top byte of a colour is unused and must stay zero.
        for (int i = 0; i < 256; ++i) EXPECT_EQ(c[i] >> 24, 0u) << p << " " << i;
        if (p == 4) {
            EXPECT_GT(Luma(c[0]), Luma(c[255])) << "inverted grey";
        } else {
            EXPECT_LT(Luma(c[0]), Luma(c[255])) << "palette " << p << " ends brighter";
        }
    }
    // Iron: black to near white through red and yellow; grey exact.
    EXPECT_EQ(BuiltinPaletteColours(0)[0], 0x000000u);
    EXPECT_GT(Luma(BuiltinPaletteColours(0)[255]), 240000);
    for (TColor i = 0; i < 256; ++i) {
        EXPECT_EQ(BuiltinPaletteColours(3)[i], i | i << 8 | i << 16);
        // Multiplying by 0x010101 copies one grey level into all three channels: i = 255 gives
        // black.
        EXPECT_EQ(BuiltinPaletteColours(4)[i], (255 - i) * 0x010101u);
    }
}

TEST(BuiltinPalettes, FillSettingsOnlyWhenTheyHoldNone)
{
    TPreferences prefs;
    ASSERT_EQ(prefs.PaletteCount(), 0);
    EXPECT_EQ(AddBuiltinPalettes(prefs), BuiltinPaletteCount);
    ASSERT_EQ(prefs.PaletteCount(), BuiltinPaletteCount);
    for (int i = 0; i < BuiltinPaletteCount; ++i) {
        // Ids start at 1 while indexes start at 0.
        EXPECT_EQ(prefs.Palettes[std::size_t(i)].Id, i + 1);
        EXPECT_EQ(prefs.Palettes[std::size_t(i)].Colours[200], BuiltinPaletteColours(i)[200]);
    }
    // Without a language file the word comes from the program itself.
    EXPECT_STREQ(prefs.Palettes[2].Name, "Palette 3");
    EXPECT_EQ(AddBuiltinPalettes(prefs), 0);
    EXPECT_EQ(prefs.PaletteCount(), BuiltinPaletteCount);

    TPreferences own;
    const TColor grey[256] = {};
    own.AddPalette(grey, "Mine", 1000);
    // A single palette of the user's own is enough to keep the built-in ones out.
    EXPECT_EQ(AddBuiltinPalettes(own), 0);
    EXPECT_EQ(own.PaletteCount(), 1);
}
