// The calibrators' command bytes and reply recognition.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>

#include "device/BlackBodyProtocol.h"
#include "tests/support/TempDir.h"

// Checks the pure text side of talking to the calibrators: what is sent for each type number and
// what is made of a line that comes back. Types 0 and 1 share one plain-text dialect, types 2 and
// 3 another whose messages begin with "#01"; other numbers yield empty text or an unrecognized
// reply. The number writer and reader of the second dialect are tested alone as well as through
// whole commands and replies. No port is opened, and only the locale test touches process-wide
// state, which it puts back.
extern char** environ;

namespace {

using Kind = TBlackBodyReply::TKind;

// The value counts only when kind is not None; the 0 in the other rows is a filler.
struct ReplyCase {
    int type;
    const char* line;
    Kind kind;
    float value;
};

}  // namespace

TEST(BlackBodyProtocol, TypesAndLines)
{
    EXPECT_EQ(BlackBodyTypeName(0), "FLUKE 9132");
    EXPECT_EQ(BlackBodyTypeName(1), "FLUKE 9133");
    EXPECT_EQ(BlackBodyTypeName(2), "OMEGA BB-4A");
    EXPECT_EQ(BlackBodyTypeName(3), "OMEGA BB701");
    EXPECT_EQ(BlackBodyTypeName(4), "");
    EXPECT_EQ(BlackBodyTypeName(-1), "");
    EXPECT_EQ(BlackBodyLineSettings(1), (TSerialLineSettings{2400, 8, 'N', 1}));
    EXPECT_EQ(BlackBodyLineSettings(3), (TSerialLineSettings{1200, 7, 'O', 2}));
    EXPECT_EQ(ProtectorLineSettings(), (TSerialLineSettings{19200, 8, 'N', 1}));
    EXPECT_FLOAT_EQ(BlackBodyTolerance(0), 0.2f);
    EXPECT_FLOAT_EQ(BlackBodyTolerance(1), 0.1f);
    EXPECT_FLOAT_EQ(BlackBodyTolerance(2), 1.0f);
    EXPECT_FLOAT_EQ(BlackBodyTolerance(3), 0.1f);
}

TEST(BlackBodyProtocol, CommandBytes)
{
    EXPECT_EQ(BlackBodyTemperatureQuery(0), "t\r\n");
    EXPECT_EQ(BlackBodySetpointQuery(1), "s\r\n");
    EXPECT_EQ(BlackBodyTemperatureQuery(2), "#01R00\r\n");
    EXPECT_EQ(BlackBodySetpointQuery(3), "#01R01\r\n");
    // The set command is followed by a setpoint query in the same string, so the instrument is
    // asked to report what it took.
    EXPECT_EQ(BlackBodySetCommand(0, 35), "s:35.0\r\ns\r\n");
    EXPECT_EQ(BlackBodySetCommand(1, -5.54f), "s:-5.5\r\ns\r\n");
    // In this dialect the sign has a place of its own, a space or a minus. Type 3 gets one
    // decimal, type 2 none but still the point.
    EXPECT_EQ(BlackBodySetCommand(3, 35), "#01M01 35.0\r\n");
    EXPECT_EQ(BlackBodySetCommand(3, -5.5), "#01M01-5.5\r\n");
    EXPECT_EQ(BlackBodySetCommand(2, 35), "#01M01 35.\r\n");
    EXPECT_EQ(BlackBodySetCommand(4, 35), "");
    // A value that is not finite gives no command at all, so nothing like "nan" can be sent.
    EXPECT_EQ(BlackBodySetCommand(0, std::nan("")), "");
    EXPECT_EQ(BlackBodySetCommand(2, std::numeric_limits<double>::infinity()), "");
}

TEST(BlackBodyProtocol, CommandsIgnoreTheProgramLocale)
{
    // The program runs in the user's locale; a Polish one writes "35,0".
    TempDir folder;
    const std::string name = "pl_PL.utf8";
    const char* argv[] = {"localedef", "-i", "pl_PL", "-f", "UTF-8", nullptr, nullptr};
    const std::string target = folder.File(name);
    // Fills the first of the two null slots with the output path; the second must stay null
    // because it ends the argument list. target has to outlive the spawn, as argv only points into
    // it.
    argv[5] = target.c_str();
    pid_t pid;
    int status = -1;
    if (::posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char**>(argv), environ) == 0)
        ::waitpid(pid, &status, 0);
    ::setenv("LOCPATH", folder.Path().c_str(), 1);
    // This result decides whether the locale was made; a missing or failing localedef simply
    // leaves it false.
    const bool polish = std::setlocale(LC_NUMERIC, name.c_str()) != nullptr;
    char probe[16];
    // Taken while the locale is active; the check at the end uses it to prove that printf really
    // wrote a comma during the calls below.
    std::snprintf(probe, sizeof probe, "%.1f", 35.0);
    EXPECT_EQ(BlackBodySetCommand(0, 35), "s:35.0\r\ns\r\n");
    EXPECT_EQ(BlackBodySetCommand(3, -12.5), "#01M01-12.5\r\n");
    EXPECT_EQ(RecognizeBlackBodyReply(0, "t: 35.02 C").Value, 35.02f);
    // The locale belongs to the whole process, so it is restored before the skip below can leave
    // the test.
    std::setlocale(LC_NUMERIC, "C");
    ::unsetenv("LOCPATH");
    if (!polish) GTEST_SKIP() << "no Polish locale could be made; checked in the C locale only";
    EXPECT_STREQ(probe, "35,0");
}

// Halves round away from zero: 1200.25 is exact in binary, and printf would usually round it to
// the even 1200.2. The sign is chosen after rounding, so -0.04 becomes " 0.0" without a minus.
TEST(BlackBodyProtocol, OmegaValueText)
{
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {35, 1, " 35.0"},    {-5.5, 1, "-5.5"},  {35, 0, " 35."},         {35.96, 1, " 36.0"},
        {35.94, 1, " 35.9"}, {35.7, 0, " 36."},  {0, 1, " 0.0"},          {-0.04, 1, " 0.0"},
        {0.05, 1, " 0.1"},   {-150, 0, "-150."}, {1200.25, 1, " 1200.3"}, {9.999, 1, " 10.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeOmegaValueText(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
}

// Only the first separator, point or comma, starts the decimals, so "1.2.3" reads 1.23. Decimals
// after the sixth are cut, not rounded: 1.2345678 gives 1.234567, and the tolerance of 1e-9 is
// tight enough to tell.
TEST(BlackBodyProtocol, OmegaNumbers)
{
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"+0035.2", 35.2},
        {"  -12,5", -12.5},
        {"35", 35.0},
        {"35.", 35.0},
        {".5", 0.5},
        {" - 3.25 ", -3.25},
        {"1.2345678", 1.234567},
        {"+0000.0", 0.0},
        // Every other character is skipped, a "-" anywhere makes it negative.
        {"12a", 12.0},
        {"3 5", 35.0},
        {"3X5.2C", 35.2},
        {"--1", -1.0},
        {"1-", -1.0},
        {"+-1", -1.0},
        {"1.2.3", 1.23},
        {"1,2.3", 1.23},
        // No digit, no reading.
        {"ERR", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"+", std::nullopt},
        {".", std::nullopt},
        {"-.,C", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<double> got = ReadOmegaNumber(c.text);
        // ASSERT rather than EXPECT, because the comparison below dereferences both optionals.
        ASSERT_EQ(got.has_value(), c.value.has_value()) << '"' << c.text << '"';
        if (got) {
            EXPECT_NEAR(*got, *c.value, 1e-9) << '"' << c.text << '"';
        }
    }
    // Digits enough to overflow a double are no reading.
    EXPECT_FALSE(ReadOmegaNumber(std::string(400, '9')));
}

// For types 0 and 1 the number must be followed by the C, and 1e39 is refused as too large for a
// float. For types 2 and 3 the digits of a doubled reply run together: "35.0 #01R00=+0001.0" reads
// as 35.0 followed by 01, 00 and 0001.0, which cut at six decimals is 35.001.
TEST(BlackBodyProtocol, RepliesInTheProtocolsOrder)
{
    const ReplyCase cases[] = {
        {0, "t: 35.02 C", Kind::Temperature, 35.02f},
        {1, "t:35.02C", Kind::Temperature, 35.02f},
        {1, "t: -12.5 C", Kind::Temperature, -12.5f},
        {0, "t: 35.02", Kind::None, 0},
        {0, "t: 35.02   ", Kind::None, 0},
        {0, "t: C 35.02", Kind::None, 0},
        {0, "t: ERR", Kind::None, 0},
        {0, "t: nan C", Kind::None, 0},
        {0, "t: 1e39 C", Kind::None, 0},
        {0, "set: 100.0 C", Kind::Setpoint, 100.0f},
        // "set:" wins even when its number does not read.
        {0, "set: x C t: 5 C", Kind::None, 0},
        {0, "hello", Kind::None, 0},
        {2, "#01R00=+0035.2", Kind::Temperature, 35.2f},
        {3, "#01R00=  -12,5", Kind::Temperature, -12.5f},
        {3, "#01R00=ERR", Kind::None, 0},
        {3, "#01R00=", Kind::None, 0},
        {3, "#01R01=+0100.0", Kind::Setpoint, 100.0f},
        {3, "#01M01 35.0", Kind::Setpoint, 35.0f},
        {2, "#01M01 35.", Kind::Setpoint, 35.0f},
        // A letter the instrument adds is skipped; so is everything but
        // digits, separators and minus signs of a doubled reply.
        {3, "#01R00=+0035.2C", Kind::Temperature, 35.2f},
        {2, "#01R00=T+0035", Kind::Temperature, 35.0f},
        {3, "#01M01 35.0 #01R00=+0001.0", Kind::Setpoint, 35.001f},
        {3, "#01R00=+1000000000000000000000000000000000000000000", Kind::None, 0},
        // A FLUKE reply means nothing to an OMEGA and the other way round.
        {3, "t: 35.02 C", Kind::None, 0},
        {0, "#01R00=+0035.2", Kind::None, 0},
        {7, "t: 35.02 C", Kind::None, 0},
    };
    for (const ReplyCase& c : cases) {
        const TBlackBodyReply reply = RecognizeBlackBodyReply(c.type, c.line);
        EXPECT_EQ(reply.Kind, c.kind) << c.type << " \"" << c.line << '"';
        if (c.kind != Kind::None) {
            EXPECT_FLOAT_EQ(reply.Value, c.value) << c.line;
        }
    }
}
