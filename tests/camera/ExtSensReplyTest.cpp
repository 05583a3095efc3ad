// The external sensors' module protocol without a port: the commands that
// configure it, the cutting of its bytes into lines and its replies.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "camera/ExtSensReply.h"

namespace {

TEST(ExtSensReply, RepliesGiveTwoValuesOrTheNoValueMark)
{
    struct Case {
        const char* line;
        bool reply;
        float a, b;
    };
    const Case cases[] = {
        {">+0025.3+0026.1\r", true, 25.3f, 26.1f},
        {">-012.50+100.00\r", true, -12.5f, 100.0f},
        {">+0025.3\r", true, 25.3f, FLT_MAX},
        {">-1799.9-0000.0\r", true, -1799.9f, 0.0f},
        // A letter, a missing point or a missing sign gives no value for
        // that field alone.
        {">+00x5.3+0026.1\r", true, FLT_MAX, 26.1f},
        {">+0025.3+00261.\r", true, 25.3f, FLT_MAX},
        {">+0025.3 0026.1\r", true, 25.3f, FLT_MAX},
        // A field cut short by the end of the line is not read past it.
        {">+0025.3+002", true, 25.3f, FLT_MAX},
        {">", true, FLT_MAX, FLT_MAX},
        {"!00\r", false, FLT_MAX, FLT_MAX},
        {"", false, FLT_MAX, FLT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        float values[2] = {1, 2};
        EXPECT_EQ(ParseExtSensReply(c.line, int(std::string(c.line).size()), values), c.reply);
        EXPECT_EQ(values[0], c.a);
        EXPECT_EQ(values[1], c.b);
    }
}

TEST(ExtSensReply, EachModuleKindHasItsCommandsAndPauses)
{
    ExternalSensorPrefs p;
    p.DeviceType = 0;
    p.SensorType4015 = 10;
    EXPECT_EQ(ExtSensConfigCommands(p),
              (std::vector<TExtSensCommand>{{0, "$007C0R2A"}, {100, "$007C1R2A"}, {100, "$00503"}, {4000, "#00"}}));
    p.DeviceType = 1;
    p.SensorType4018 = 6;
    EXPECT_EQ(ExtSensConfigCommands(p),
              (std::vector<TExtSensCommand>{{0, "%0000140680"}, {100, "$00503"}, {4000, "#00"}}));
    // A row outside a table from a damaged settings file takes the first.
    EXPECT_EQ(ExtSensRangeCode(0, 14), "20");
    EXPECT_EQ(ExtSensRangeCode(1, -1), "0E");
    EXPECT_EQ(ExtSensRangeCode(0, 13), "2D");
}

TEST(ExtSensReply, LinesEndAtCrAndAnOverlongOneIsDroppedWhole)
{
    TExtSensLine line;
    std::vector<std::string> lines;
    const auto feed = [&](const std::string& bytes) {
        for (unsigned char c : bytes)
            if (line.Add(c)) lines.emplace_back(line.Data(), std::size_t(line.Length()));
    };
    feed("!00\r>+0025.3");
    feed("+0026.1\r");
    // Exactly the buffer without a CR: dropped up to and with the next CR.
    feed(std::string(TExtSensLine::Capacity, '>') + ">+0099.0+0099.0\r");
    feed(std::string(TExtSensLine::Capacity - 1, '>') + "\r");
    feed(">+0001.0+0002.0\r");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "!00\r");
    EXPECT_EQ(lines[1], ">+0025.3+0026.1\r");
    EXPECT_EQ(lines[2].size(), std::size_t(TExtSensLine::Capacity));
    EXPECT_EQ(lines[3], ">+0001.0+0002.0\r");
}

}  // namespace
