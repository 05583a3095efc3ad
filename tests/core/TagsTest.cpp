#include <gtest/gtest.h>

#include <string>

#include "core/tags/Tags.h"

TEST(Tags, EveryConstantNamesItself)
{
    int count = 0;
#define CHECK_TAG(name, value)                                   \
    EXPECT_EQ(std::string(TagName(Tag::name)), #name) << #value; \
    ++count;
    QUIRN_TAG_LIST(CHECK_TAG)
#undef CHECK_TAG
    EXPECT_EQ(count, 355);
}

TEST(Tags, Lookup)
{
    struct Case {
        std::uint32_t tag;
        const char* name;
    } cases[] = {
        {0x81000000, "RECORD"},
        {0x01000000, "(unknown)"},
        {0x00000000, "(unknown)"},
        {0xFFFFFFFF, "(unknown)"},
        {0xFFFF0000, "QM4_NO_ACK"},
        {0x0F010010, "ORD_ACK_DISCONNECT"},
        {0x0F011010, "ACK_UDPSTART"},
        {0x00100100, "FII_VERSION"},
        {0x80000000, "FILE"},
        {0x01010300, "RI_DATETIME"},
        {0x85600000, "ILLUMINATORSETTINGS"},
        // Used by the camera and its settings, but without a name.
        {0x05200800, "(unknown)"},
        {0x05402500, "(unknown)"},
        {0x8F03A800, "(unknown)"},
    };
    for (const Case& c : cases) EXPECT_STREQ(TagName(c.tag), c.name) << std::hex << c.tag;
    static_assert(Tag::ACK_UDPSTART == Tag::ORD_UDPSTART + 0x10);
    static_assert(Tag::RECORDINFO == 0x81010000u && Tag::CALIBDATA == 0x01062000u);
}

// The vocabulary test agrees with the names: every tag and every tag one bit
// away from one, whose neighbours in the table's slots lie close together.
TEST(Tags, KnownExactlyWhenNamed)
{
    int known = 0;
    const auto check = [&known](std::uint32_t tag) {
        const bool named = std::string(TagName(tag)) != "(unknown)";
        EXPECT_EQ(TagIsKnown(tag), named) << std::hex << tag;
        known += named;
    };
#define CHECK_TAG(name, value)                                          \
    check(Tag::name);                                                   \
    for (int bit = 0; bit < 32; ++bit) check(Tag::name ^ (1u << bit));
    QUIRN_TAG_LIST(CHECK_TAG)
#undef CHECK_TAG
    for (std::uint32_t tag : {0u, 0xFFFFFFFFu, 0x01000000u, 0x05200800u}) check(tag);
    EXPECT_GE(known, 355);
}
