/*
 * Builds the module's configuration commands, cuts its bytes into lines and turns a reply into two
 * floats. Bytes go one at a time through TExtSensLine::Add until it returns true, and the finished
 * line can then be given to ParseExtSensReply. The functions share only constant tables; the one
 * state kept is inside each TExtSensLine.
 */
#include "camera/ExtSensReply.h"

#include <cfloat>

namespace {

constexpr const char* kCodes4015[ExtSensRangeCount4015] = {"20", "21", "22", "23", "24", "25", "26",
                                                           "27", "28", "29", "2A", "2B", "2C", "2D"};
constexpr const char* kCodes4018[ExtSensRangeCount4018] = {"0E", "0F", "10", "11", "12", "13", "14"};

// Gaps the module needs: between the range commands, before the channel
// mask, and for the configuration to settle before the first poll.
constexpr int kRangeGapMs = 100;
constexpr int kMaskGapMs = 100;
constexpr int kSettleMs = 4000;

constexpr int kFieldLength = 7;

bool Digit(char c) { return c >= '0' && c <= '9'; }

// One channel's field at text (7 characters known to be there).
float Field(const char* text)
{
    // The place of the point picks the form: "+025.50" has it after three digits and gives 25.5,
    // "-0012.5" after four and gives -12.5. Any other character in a digit's place makes the whole
    // field FLT_MAX.
    const char sign = text[0];
    if (sign != '+' && sign != '-') return FLT_MAX;
    const char* d = text + 1;
    double value;
    if (d[3] == '.') {
        if (!Digit(d[0]) || !Digit(d[1]) || !Digit(d[2]) || !Digit(d[4]) || !Digit(d[5])) return FLT_MAX;
        value = (d[0] - '0') * 100 + (d[1] - '0') * 10 + (d[2] - '0') + (d[4] - '0') * 0.1 + (d[5] - '0') * 0.01;
    } else {
        if (!Digit(d[0]) || !Digit(d[1]) || !Digit(d[2]) || !Digit(d[3]) || d[4] != '.' || !Digit(d[5])) return FLT_MAX;
        value = (d[0] - '0') * 1000 + (d[1] - '0') * 100 + (d[2] - '0') * 10 + (d[3] - '0') + (d[5] - '0') * 0.1;
    }
    return float(sign == '-' ? -value : value);
}

}  // namespace

std::string ExtSensRangeCode(int kind, int index)
{
    // Any kind other than 1 uses the 4015 table.
    if (kind == 1) return kCodes4018[index >= 0 && index < ExtSensRangeCount4018 ? index : 0];
    return kCodes4015[index >= 0 && index < ExtSensRangeCount4015 ? index : 0];
}

std::vector<TExtSensCommand> ExtSensConfigCommands(const ExternalSensorPrefs& prefs)
{
    std::vector<TExtSensCommand> commands;
    if (prefs.DeviceType == 1) {
        commands.push_back({0, "%0000" + ExtSensRangeCode(1, prefs.SensorType4018) + "0680"});
    } else {
        const std::string code = ExtSensRangeCode(0, prefs.SensorType4015);
        commands.push_back({0, "$007C0R" + code});
        commands.push_back({kRangeGapMs, "$007C1R" + code});
    }
    commands.push_back({kMaskGapMs, "$00503"});
    commands.push_back({kSettleMs, "#00"});
    return commands;
}

bool TExtSensLine::Add(unsigned char c)
{
    // A finished line stays readable until the next byte arrives, which starts a new one.
    if (complete_) Reset();
    if (overlong_) {
        overlong_ = c != '\r';
        return false;
    }
    line_[length_++] = char(c);
    if (c == '\r') {
        complete_ = true;
        return true;
    }
    // The CR is tested first, so a line whose CR is byte 1024 still counts. Without it the line is
    // discarded, and the CR that later ends it is swallowed too.
    if (length_ == Capacity) {
        length_ = 0;
        overlong_ = true;
    }
    return false;
}

void TExtSensLine::Reset()
{
    length_ = 0;
    complete_ = false;
    overlong_ = false;
}

bool ParseExtSensReply(const char* line, int length, float values[2])
{
    // Both values are set before any check, so the caller never reads them unset, even after
    // false.
    values[0] = values[1] = FLT_MAX;
    if (!line || length < 1 || line[0] != '>') return false;
    for (int i = 0; i < 2; ++i) {
        const int start = 1 + i * kFieldLength;
        // The fields start at 1 and 8 and need lengths of 8 and 15. A line of 10 characters gives
        // channel A only.
        if (start + kFieldLength > length) break;
        values[i] = Field(line + start);
    }
    return true;
}
