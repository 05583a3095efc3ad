/*
 * Checks the RECORDINFO element that heads a stored record: its exact bytes, its defaults and
 * limits when read, and the name and parameter texts it carries. Helpers build elements by hand
 * for input that the writer itself would not produce, and Make gives the written form that is
 * compared after copies, moves and reads. Name and parameters share one store, so many checks
 * change one and look at the other. The last test covers the tag writer, which MakeTag relies on
 * to notice a wrong size.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/records/RecordInfo.h"
#include "core/tags/TagDateTime.h"
#include "core/tags/TagWriter.h"
#include "core/tags/Tags.h"
#include "platform/base/Clock.h"
#include "platform/base/Exception.h"

namespace {

using Bytes = std::vector<byte>;

// Also checks on every use that MakeTag writes exactly the number of bytes that GetTagSize
// promised.
Bytes Make(const VRecordInfo& info)
{
    Bytes b(std::size_t(info.GetTagSize()));
    EXPECT_EQ(info.MakeTag(b.data(), int(b.size())), int(b.size()));
    return b;
}

// The stored length includes the 8 bytes of the header, so an empty payload gives an element of
// length 8.
Bytes Element(std::uint32_t tag, const Bytes& payload)
{
    Bytes b(8);
    TagStoreU32(b.data(), tag);
    TagStoreU32(b.data() + 4, std::uint32_t(8 + payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A RECORDINFO holding only an RI_NAME with the given payload.
Bytes InfoWithName(const Bytes& namePayload) { return Element(Tag::RECORDINFO, Element(Tag::RI_NAME, namePayload)); }

// Holds the clock at one moment for as long as the object lives. The destructor takes the source
// back before the clock member is destroyed.
struct FixedClock {
    FixedClock()
    {
        clock.now = EncodeDateTime(2024, 5, 6, 7, 8, 9, 10);
        SetClockSource(&clock);
    }
    ~FixedClock() { SetClockSource(nullptr); }
    ManualClock clock;
};

}  // namespace

TEST(RecordInfo, WritesTheDocumentedLayout)
{
    VRecordInfo info;
    info.Type = rtQuirn;
    info.Level = 3;
    info.Name.Set("Ab");
    info.DateTime = EncodeDateTime(2016, 2, 16, 10, 20, 30, 456);
    ASSERT_EQ(info.GetTagSize(), 324);

    // The total of 324 is the 8-byte header, 12 each for type and level, 264 for the name, 16 for
    // the date and 12 for the parameters.
    Bytes expected{0x81, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x44,                          // RECORDINFO, 324
                   0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x02,  // RI_TYPE 2
                   0x01, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x03,  // RI_LEVEL 3
                   0x01, 0x01, 0x04, 0x00, 0x00, 0x00, 0x01, 0x08, 'A',  'b'};              // RI_NAME, 264
    // Fills the rest of the name field with zeros. The name element starts at 32 and takes 264
    // bytes: its header and a field of 256, however short the name is.
    expected.resize(32 + 264, 0);
    const Bytes dateTime{0x01, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x10,
                         0x01, 0xC8, 0x1E, 0x14, 0x0A, 0x10, 0x01, 0x74};
    expected.insert(expected.end(), dateTime.begin(), dateTime.end());
    const Bytes params{0x01, 0x01, 0x20, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00};  // RI_PARAMS, 4 zeros
    expected.insert(expected.end(), params.begin(), params.end());
    EXPECT_EQ(Make(info), expected);

    // A name cut to the field fills all but its last byte, which stays zero.
    info.Name.Set(std::string(300, 'n'));
    const Bytes longName = Make(info);
    Bytes field(255, 'n');
    field.push_back(0);
    // Offset 40 is the start of the name text: 32 bytes before the element and 8 for its header.
    EXPECT_EQ(Bytes(longName.begin() + 40, longName.begin() + 40 + 256), field);
    info.Name.Set("Ab");

    // Four characters of parameters take eight bytes: the text and four zeros.
    info.Params().Set("a=bc");
    ASSERT_EQ(info.GetTagSize(), 328);
    const Bytes made = Make(info);
    // The parameters come last, at 312, which is the 324 of the smallest element less their own
    // 12.
    EXPECT_EQ(Bytes(made.begin() + 312, made.end()),
              (Bytes{0x01, 0x01, 0x20, 0x00, 0x00, 0x00, 0x00, 0x10, 'a', '=', 'b', 'c', 0, 0, 0, 0}));
    EXPECT_EQ(TagGetLength(made.data()), 328u);

    // The text is padded with zeros to a multiple of four and keeps at least one zero. Thus 3
    // characters take 4 bytes, 4 and 7 take 8, and 8 take 12, each on top of the fixed 320.
    struct Case {
        std::size_t length;
        int size;
    } sizes[] = {{0, 324}, {3, 324}, {4, 328}, {7, 328}, {8, 332}, {10239, 320 + 10240}};
    for (const Case& c : sizes) {
        info.Params().Set(std::string(c.length, 'x'));
        EXPECT_EQ(info.GetTagSize(), c.size) << c.length;
        EXPECT_EQ(int(Make(info).size()), c.size);
    }
}

TEST(RecordInfo, MakeTagNeedsRoom)
{
    VRecordInfo info;
    // The filling shows that a refused write leaves the buffer untouched, with no half-written
    // header in it.
    Bytes b(400, 0xEE);
    EXPECT_EQ(info.MakeTag(b.data(), 323), 0);
    EXPECT_EQ(b, Bytes(400, 0xEE));
    EXPECT_EQ(info.MakeTag(nullptr, 400), 0);
    EXPECT_EQ(info.MakeTag(b.data(), 400), 324);
}

TEST(RecordInfo, RoundTrip)
{
    VRecordInfo info;
    info.Type = rtFolder;
    info.Level = 0xFFFFFFFF;
    info.Name.Set("Měření – hala 2");
    info.DateTime = EncodeDateTime(2030, 1, 2, 3, 4, 5, 6);
    info.AddParam("Objekt", "Kotel");
    // Set so that the read below can show that this flag is not stored: it comes back false.
    info.InReport = true;
    const Bytes made = Make(info);

    VRecordInfo back;
    ASSERT_TRUE(back.ReadTag(made.data()));
    EXPECT_EQ(back.Type, rtFolder);
    EXPECT_EQ(back.Level, 0xFFFFFFFFu);
    EXPECT_EQ(back.Name.Text(), "Měření – hala 2");
    EXPECT_EQ(back.DateTime, info.DateTime);
    // Each parameter is kept as a line of name, equals sign and value, with a carriage return and
    // line feed at its end.
    EXPECT_EQ(back.Params().Text(), "Objekt=Kotel\r\n");
    EXPECT_FALSE(back.InReport);
    EXPECT_EQ(Make(back), made);
}

TEST(RecordInfo, ReadTagDefaultsAndRejects)
{
    // With the clock at a real date, the zero DateTime below shows that a missing date is not
    // filled in from the current time.
    FixedClock fixed;
    VRecordInfo info;
    info.Type = 5;
    info.Name.Set("old");
    const Bytes empty = Element(Tag::RECORDINFO, {});
    ASSERT_TRUE(info.ReadTag(empty.data()));
    // An element without a type reads as 0xFFFF, not as 0, because 0 is a type in its own right
    // with an icon of its own.
    EXPECT_EQ(info.Type, 0xFFFF);
    EXPECT_EQ(info.Level, 0u);
    EXPECT_TRUE(info.Name.Empty());
    EXPECT_TRUE(info.Params().Empty());
    EXPECT_EQ(info.DateTime, 0.0);

    const Bytes other = Element(Tag::RECORD, {});
    EXPECT_FALSE(info.ReadTag(other.data()));
    EXPECT_FALSE(info.ReadTag(nullptr));

    // Type is the low 16 bits of the stored word.
    const Bytes wide = Element(Tag::RECORDINFO, Element(Tag::RI_TYPE, {0x00, 0x01, 0x00, 0x20}));
    ASSERT_TRUE(info.ReadTag(wide.data()));
    // The stored word is 0x00010020; its low half, 0x20, is 32.
    EXPECT_EQ(info.Type, 32);
}

TEST(RecordInfo, LongNamesAreCutWithoutSplittingACharacter)
{
    const std::string zUtf8 = "\xC5\xBE";  // ž
    std::string twoPlusZs = "ab";
    for (int i = 0; i < 149; ++i) twoPlusZs += zUtf8;  // 300 bytes
    std::string expectedCut = "ab";
    for (int i = 0; i < 126; ++i) expectedCut += zUtf8;  // 254 bytes: a 127th ž would need 256

    struct Case {
        const char* what;
        Bytes payload;
        std::string name;
    } cases[] = {
        {"300 ASCII characters", Text(std::string(300, 'n')), std::string(255, 'n')},
        {"no terminating zero", Text(std::string(256, 'n')), std::string(255, 'n')},
        {"stops at the first zero", Text(std::string("abc\0def", 7)), "abc"},
        {"UTF-8 over the field", Text(twoPlusZs), expectedCut},
        {"Windows-1250 over the field", Bytes(300, 0x9E),
         [&] {
             std::string s;
             // Each stored byte becomes two in UTF-8, so the cut is made on the converted text:
             // 127 characters give 254 bytes, and one more would need 256, over the limit of 255.
             for (int i = 0; i < 127; ++i) s += zUtf8;
             return s;
         }()},
        {"empty payload", {}, ""},
    };
    for (const Case& c : cases) {
        const Bytes element = InfoWithName(c.payload);
        VRecordInfo info;
        ASSERT_TRUE(info.ReadTag(element.data())) << c.what;
        EXPECT_EQ(info.Name.Text(), c.name) << c.what;
        EXPECT_LT(info.Name.Length(), std::size_t(RecordNameSize)) << c.what;
    }

    VRecordInfo info;
    // A name set by the program is cut by the same rule as one that was read.
    info.Name.Set(twoPlusZs);
    EXPECT_EQ(info.Name.Text(), expectedCut);
}

// Short names are kept in the store itself and longer ones on the heap:
// names on both sides of that bound read, copy, move and write alike.
TEST(RecordInfo, NamesOfEveryLengthSurviveCopiesAndMoves)
{
    std::vector<Bytes> payloads;
    // Lengths from 0 to 9 pass over the bound between the two ways of keeping a name, which lies
    // between 6 and 7 bytes.
    for (std::size_t n = 0; n <= 9; ++n) payloads.push_back(Text(std::string(n, 'n')));
    payloads.push_back(Text("abcd\xC5\xBE"));   // 6 bytes, a character at the bound
    payloads.push_back(Text("abcde\xC5\xBE"));  // 7 bytes
    payloads.push_back(Bytes{'a', 'b', 'c', 'd', 'e', 0x9E});  // Windows-1250: 7 bytes in UTF-8
    for (const Bytes& payload : payloads) {
        const std::string what(payload.begin(), payload.end());
        const Bytes element = InfoWithName(payload);
        VRecordInfo info;
        ASSERT_TRUE(info.ReadTag(element.data())) << what;
        const std::string name = info.Name.Text();
        // The length counts bytes, not characters, as the two-byte letters in the list show.
        EXPECT_EQ(info.Name.Length(), name.size()) << what;
        EXPECT_EQ(info.Name.Empty(), name.empty()) << what;
        // On its own in the heap, where a text without its end would be read
        // past the store.
        const auto alone = std::make_unique<decltype(info.Name)>(info.Name);
        // The text must end in a zero wherever it is kept, and strlen would run on if it did not.
        EXPECT_EQ(std::strlen(alone->Data()), name.size()) << what;

        VRecordInfo copy = info;
        EXPECT_EQ(copy.Name.Text(), name) << what;
        VRecordInfo moved = std::move(copy);
        EXPECT_EQ(moved.Name.Text(), name) << what;
        // The class promises more than the language does: a name that was moved from is empty, not
        // merely valid.
        EXPECT_TRUE(copy.Name.Empty()) << what;  // NOLINT(bugprone-use-after-move)
        // Sets the name from its own store. The old text must not be released or overwritten
        // before it has been taken over.
        moved.Name.Set(moved.Name.Data());
        EXPECT_EQ(moved.Name.Text(), name) << what;
        copy = moved;
        moved = std::move(info);
        // Compares the whole written element, so the type, level, date and parameters must have
        // come along too.
        EXPECT_EQ(Make(copy), Make(moved)) << what;

        VRecordInfo back;
        // A longer name is held first, so the read has to replace it fully, also when the new name
        // is short or empty.
        back.Name.Set("a name held before");
        const Bytes made = Make(moved);
        ASSERT_TRUE(back.ReadTag(made.data())) << what;
        EXPECT_EQ(back.Name.Text(), name) << what;
    }
}

// The parameters are kept behind the name in one word: a name or
// parameters at the bounds of that word's forms (empty, inline, a block),
// set in either order and changed apart, leave each other as they were.
TEST(RecordInfo, NameAndParametersShareAWordAndChangeApart)
{
    // Six bytes are the most kept in the word itself and seven are the least that need a block;
    // 255 is the longest name. The last one has six bytes but five characters.
    const std::string names[] = {"", "abcdef", "abcdefg", std::string(255, 'n'), "abcd\xC5\xBE"};
    // 10239 bytes are the most the parameters can hold, since their field of 10240 keeps a closing
    // zero.
    const std::string params[] = {"", "k=v\r\n", std::string(10239, 'p')};
    for (const std::string& name : names)
        for (const std::string& param : params) {
            const std::string what = std::to_string(name.size()) + "/" + std::to_string(param.size());
            VRecordInfo nameFirst, paramsFirst;
            // The two orders take different ways through the store: in one the parameters join a
            // name, in the other a name is put in front of parameters.
            nameFirst.Name.Set(name);
            nameFirst.Params().Set(param);
            paramsFirst.Params().Set(param);
            paramsFirst.Name.Set(name);
            // The records were made one after the other and may hold different times, which would
            // spoil the comparison of their bytes.
            paramsFirst.DateTime = nameFirst.DateTime;
            for (const VRecordInfo* info : {&nameFirst, &paramsFirst}) {
                EXPECT_EQ(info->Name.Text(), name) << what;
                EXPECT_EQ(info->Params().Text(), param) << what;
                EXPECT_EQ(info->Params().Length(), param.size()) << what;
            }
            EXPECT_EQ(Make(nameFirst), Make(paramsFirst)) << what;
            // Any parameters, or a name over six bytes, need a block with room for both texts and
            // at least one zero. For the name abcdefg with the five-byte parameters that is no
            // less than 7 + 5 + 1 = 13.
            EXPECT_GE(nameFirst.Name.HeapSize(), name.size() > 6 || !param.empty() ? name.size() + param.size() + 1 : 0)
                << what;

            // A copy and a move take both; a read gives both back.
            VRecordInfo copy = nameFirst;
            VRecordInfo moved = std::move(paramsFirst);
            VRecordInfo back;
            // Contents from before must not survive the read, above all where the new parameters
            // are empty.
            back.Params().Set("held before");
            const Bytes made = Make(nameFirst);
            ASSERT_TRUE(back.ReadTag(made.data())) << what;
            for (const VRecordInfo* info : {&copy, &moved, &back}) {
                EXPECT_EQ(info->Name.Text(), name) << what;
                EXPECT_EQ(info->Params().Text(), param) << what;
            }

            // Either changes alone.
            copy.Name.Set("another");
            EXPECT_EQ(copy.Params().Text(), param) << what;
            // An emptied name must not take the block with it while parameters are still kept
            // there.
            copy.Name.Clear();
            EXPECT_TRUE(copy.Name.Empty()) << what;
            EXPECT_EQ(copy.Params().Text(), param) << what;
            moved.Params().Set("a=b\r\n");
            EXPECT_EQ(moved.Name.Text(), name) << what;
            moved.ClearParams();
            EXPECT_EQ(moved.Name.Text(), name) << what;
            EXPECT_TRUE(moved.Params().Empty()) << what;
            // Without parameters the store shrinks back to what the name needs: nothing up to six
            // bytes, otherwise the name and its zero rounded up to eight. A name of 7 takes 8 and
            // one of 255 takes 256.
            EXPECT_EQ(moved.Name.HeapSize(), name.size() > 6 ? name.size() / 8 * 8 + 8 : 0) << what;
        }
    // Parameters in Windows-1250 are kept as UTF-8 behind the name.
    Bytes parts = Element(Tag::RI_NAME, Text("ab"));
    // The byte 0x9E is one letter in Windows-1250 and becomes two bytes in UTF-8. The zero after
    // it ends the text and is not counted in it.
    const Bytes stored = Element(Tag::RI_PARAMS, Bytes{'k', '=', 0x9E, 0});
    parts.insert(parts.end(), stored.begin(), stored.end());
    const Bytes element = Element(Tag::RECORDINFO, parts);
    VRecordInfo info;
    ASSERT_TRUE(info.ReadTag(element.data()));
    EXPECT_EQ(info.Name.Text(), "ab");
    EXPECT_EQ(info.Params().Text(), "k=\xC5\xBE");
}

// Being in the report changes the icon of type 2 from 1 to 10, while type 128 keeps its 9. The old
// type 1, the memory-only type 49 and the unset type have no icon and give -1.
TEST(RecordInfo, IconIndex)
{
    struct Case {
        std::uint16_t type;
        bool inReport;
        int icon;
    } cases[] = {
        {0, false, 0},   {2, false, 1},  {2, true, 10},   {33, false, 3},      {32, false, 4}, {64, false, 8},
        {128, false, 9}, {1, false, -1}, {49, false, -1}, {0xFFFF, false, -1}, {128, true, 9},
    };
    for (const Case& c : cases) {
        VRecordInfo info;
        info.Type = c.type;
        info.InReport = c.inReport;
        EXPECT_EQ(info.GetIconIndex(), c.icon) << c.type;
    }
}

TEST(RecordInfo, Parameters)
{
    VRecordInfo info;
    EXPECT_EQ(info.GetParamCount(), 0);
    // The result is the index of the new line, counted from 0.
    EXPECT_EQ(info.AddParam("Object", "Boiler"), 0);
    EXPECT_EQ(info.Params().Text(), "Object=Boiler\r\n");
    // Names are compared without regard to case.
    EXPECT_EQ(info.IndexOfParam("OBJECT"), 0);
    EXPECT_EQ(info.IndexOfParam("Missing"), -1);

    // A name that is already there is not replaced or refused; the new line goes to the end.
    EXPECT_EQ(info.AddParam("object", "Pipe"), 1);
    EXPECT_EQ(info.AddParam("", "no name"), 2);
    EXPECT_EQ(info.GetParamCount(), 3);
    EXPECT_EQ(info.GetParamName(1), "object");
    // The value belongs to the name: the second line reads the first one's.
    EXPECT_EQ(info.GetParamValue(1), "Boiler");
    // An empty name finds no value, although the line does hold text after its equals sign.
    EXPECT_EQ(info.GetParamValue(2), "");
    // An index outside the lines gives an empty text, so callers need not check it first.
    EXPECT_EQ(info.GetParamValue(3), "");
    EXPECT_EQ(info.GetParamName(-1), "");

    EXPECT_TRUE(info.SetParamValue(0, "Tank"));
    EXPECT_EQ(info.Params().Text(), "Object=Tank\r\nobject=Pipe\r\n=no name\r\n");
    EXPECT_FALSE(info.SetParamValue(3, "x"));
    EXPECT_TRUE(info.DeleteParam(0));
    // The deletion moved the later lines up by one, so two are left and index 2 is past the end.
    EXPECT_FALSE(info.DeleteParam(2));
    EXPECT_EQ(info.Params().Text(), "object=Pipe\r\n=no name\r\n");
    // With the earlier line of the same name gone, this one is now the first match and reads its
    // own value.
    EXPECT_EQ(info.GetParamValue(0), "Pipe");

    // A line without "=" has no name.
    info.Params().Set("plain line\r\nk=v\r\n");
    EXPECT_EQ(info.GetParamName(0), "");
    EXPECT_EQ(info.GetParamValue(0), "");
    // The line without a name still counts, so the next one has index 1.
    EXPECT_EQ(info.GetParamValue(1), "v");
    info.ClearParams();
    EXPECT_EQ(info.GetParamCount(), 0);
    EXPECT_TRUE(info.Params().Empty());
}

TEST(RecordInfo, ParameterChangesThatDoNotFitChangeNothing)
{
    VRecordInfo info;
    const std::string big(10000, 'v');
    ASSERT_EQ(info.AddParam("a", big), 0);  // 10004 bytes with its line end
    const std::string before = info.Params().Text();
    // The new line would take 304 bytes and bring the text to 10308, over the limit of 10239. It
    // is refused as a whole, not cut.
    EXPECT_EQ(info.AddParam("b", std::string(300, 'w')), -1);
    EXPECT_EQ(info.Params().Text(), before);
    // The limit applies to the text as it would be after the change, here 10304 bytes.
    EXPECT_FALSE(info.SetParamValue(0, big + std::string(300, 'w')));
    EXPECT_EQ(info.Params().Text(), before);
    // Exactly filling the field is fine: 10239 bytes of text.
    EXPECT_EQ(info.AddParam("b", std::string(10239 - 10004 - 4, 'w')), 1);
    // The value has 231 bytes; with its name, equals sign and line end the line takes 235, which
    // fills the text exactly.
    EXPECT_EQ(info.Params().Length(), 10239u);
    EXPECT_EQ(info.GetTagSize(), 320 + 10240);
}

TEST(TagWriter, MismatchThrowsTheClassText)
{
    Bytes b(20);
    TagWriter ok(b.data(), 20);
    // The header takes 8 bytes and the word element 12, which makes the 20 that Finish expects.
    ok.Header(Tag::RECORD, 20).U32(Tag::RI_TYPE, 2);
    EXPECT_EQ(ok.Finish(20, "ERROR: VRecordInfo::MakeTag()"), 20);

    TagWriter shortRoom(b.data(), 19);
    shortRoom.Header(Tag::RECORD, 20).U32(Tag::RI_TYPE, 2);
    // An element that does not fit is left out whole, so just the header counts as written. The
    // writer does not throw at that point; the shortage comes out in Finish.
    EXPECT_EQ(shortRoom.Written(), 8);
    try {
        // Only 8 of the 20 bytes were written, so Finish throws, with the text it was given as the
        // message.
        shortRoom.Finish(20, "ERROR: VRangeConfig:MakeTag()");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "ERROR: VRangeConfig:MakeTag()");
    }
}
