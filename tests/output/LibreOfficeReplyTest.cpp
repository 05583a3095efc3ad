/*
 * Checks how a ReplyReader turns the bytes of a reply stream into ReplyEvents, one for each JSON
 * line. The tests pass bytes to Feed(), which returns the events of the lines that the call
 * completed, and then look at Error(). They cover single lines, good and bad, a stream cut at
 * every position, input after a bad line, and the limits on line and text length. A reader keeps
 * the unfinished line and the error between calls, so each case takes a new one.
 */
#include <gtest/gtest.h>

#include <string>

#include "output/report/LibreOfficeReply.h"

using report::ReplyEvent;
using report::ReplyReader;

namespace {

// For a refused line only "accepted" counts: the loop skips the fields after it.
struct LineCase {
    const char* line;
    bool accepted;
    ReplyEvent::Kind kind;
    int percent;
    const char* label;
    long long ms;
    const char* officeEnded = "";
};

}  // namespace

TEST(LibreOfficeReply, EachLineIsOneCheckedEvent)
{
    // Whole percentages out of range are clamped, 250 to 100 and -4 to 0, while 1.5, 1e300 and a
    // negative time are refused. An unknown key or a failure without its error text refuses the
    // whole line too.
    const LineCase cases[] = {
        {R"({"ok": true})", true, ReplyEvent::Kind::Done, 0, "", 0},
        {R"({"ok": false, "error": "template not found"})", true, ReplyEvent::Kind::Failed, 0, "template not found", 0},
        {R"j({"ok": false, "error": "LibreOffice ended, killed by signal 9 (SIGKILL)", "office_ended": "killed by signal 9 (SIGKILL)"})j",
         true, ReplyEvent::Kind::Failed, 0, "LibreOffice ended, killed by signal 9 (SIGKILL)", 0, "killed by signal 9 (SIGKILL)"},
        {R"({"ok": false, "error": "x", "office_ended": 9})", false, {}, 0, "", 0},
        {R"({"ok": false, "error": "x", "extra": "y"})", false, {}, 0, "", 0},
        {R"({"ok": true, "office_ended": "y"})", false, {}, 0, "", 0},
        {R"({"progress": 37})", true, ReplyEvent::Kind::Progress, 37, "", 0},
        {R"({"progress": 250})", true, ReplyEvent::Kind::Progress, 100, "", 0},
        {R"({"progress": -4})", true, ReplyEvent::Kind::Progress, 0, "", 0},
        {R"({"phase": "  Cut template: ", "ms": 1234})", true, ReplyEvent::Kind::Phase, 0, "  Cut template: ", 1234},
        {R"({"progress": 1.5})", false, {}, 0, "", 0},
        {R"({"progress": 1e300})", false, {}, 0, "", 0},
        {R"({"phase": "x", "ms": -1})", false, {}, 0, "", 0},
        {R"({"phase": 3, "ms": 1})", false, {}, 0, "", 0},
        {R"({"ok": false})", false, {}, 0, "", 0},
        {R"({"ok": "yes"})", false, {}, 0, "", 0},
        {R"({"ok": true, "extra": 1})", false, {}, 0, "", 0},
        {R"([{"ok": true}])", false, {}, 0, "", 0},
        {"Traceback (most recent call last):", false, {}, 0, "", 0},
        {"", false, {}, 0, "", 0},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        ReplyReader reader;
        const std::string bytes = std::string(c.line) + "\n";
        const auto events = reader.Feed(bytes.data(), bytes.size());
        if (!c.accepted) {
            EXPECT_TRUE(events.empty());
            EXPECT_FALSE(reader.Error().empty());
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(reader.Error(), "");
        EXPECT_EQ(events[0].Type, c.kind);
        EXPECT_EQ(events[0].Percent, c.percent);
        EXPECT_EQ(events[0].Label, c.label);
        EXPECT_EQ(events[0].Ms, c.ms);
        EXPECT_EQ(events[0].OfficeEnded, c.officeEnded);
    }
}

TEST(LibreOfficeReply, LinesSplitAnywhereGiveTheSameEventsAndErrorsStick)
{
    const std::string stream = "{\"progress\": 10}\n{\"phase\": \"a\", \"ms\": 5}\n{\"ok\": true}\n";
    // The cuts 0 and size() leave one of the two calls empty, and cut 17 falls right after the
    // first newline.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        ReplyReader reader;
        auto events = reader.Feed(stream.data(), cut);
        const auto rest = reader.Feed(stream.data() + cut, stream.size() - cut);
        events.insert(events.end(), rest.begin(), rest.end());
        ASSERT_EQ(events.size(), 3u) << cut;
        EXPECT_EQ(events[2].Type, ReplyEvent::Kind::Done);
    }
    // After a bad line nothing more is believed, not even a good answer.
    ReplyReader reader;
    const std::string bad = "garbage\n{\"ok\": true}\n";
    EXPECT_TRUE(reader.Feed(bad.data(), bad.size()).empty());
    EXPECT_TRUE(reader.Feed("{\"ok\": true}\n", 13).empty());
}

TEST(LibreOfficeReply, AnEndlessLineIsRefusedWithoutGrowingTheBuffer)
{
    ReplyReader reader;
    const std::string chunk(4096, 'a');
    std::size_t fed = 0;
    // The chunk that crosses the limit must already bring the refusal, so at most one chunk beyond
    // MaxLine is fed. The bound of 4 * MaxLine ends the loop if no error comes.
    while (reader.Error().empty() && fed < 4 * ReplyReader::MaxLine) {
        reader.Feed(chunk.data(), chunk.size());
        fed += chunk.size();
    }
    EXPECT_LE(fed, ReplyReader::MaxLine + chunk.size());
    EXPECT_EQ(reader.Error(), "reply line too long");
    // A long reason is cut at a character boundary.
    ReplyReader reasons;
    // Each character takes two bytes, 3000 in all, so the size check below needs a MaxText that is
    // even and at most 3000.
    std::string error;
    for (int i = 0; i < 1500; ++i) error += "\xC3\xA9";  // é
    const std::string line = "{\"ok\": false, \"error\": \"" + error + "\"}\n";
    const auto events = reasons.Feed(line.data(), line.size());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Label.size(), ReplyReader::MaxText);
    EXPECT_EQ(events[0].Label.substr(0, 4), "\xC3\xA9\xC3\xA9");
}
