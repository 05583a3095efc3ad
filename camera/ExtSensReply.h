#pragma once
// The analog input module of the external sensors (ADAM-4015 for resistance
// thermometers, ADAM-4018 for thermocouples) in its ASCII protocol, address
// 00: the configuration commands with the pauses the module needs between
// them, the cutting of its byte stream into lines and the reading of its
// two-channel reply. No Qt: the reply reader is fuzzed on its own.
#include <cstdint>
#include <string>
#include <vector>

#include "core/settings/PreferenceBlocks.h"

constexpr int ExtSensRangeCount4015 = 14;
constexpr int ExtSensRangeCount4018 = 7;

// The two-character input-range code of a module kind (0 ADAM-4015, 1
// ADAM-4018) and range row; the first row for a row outside the table.
std::string ExtSensRangeCode(int kind, int index);

// One configuration command (without its CR) and the pause before it.
struct TExtSensCommand {
    int DelayMs;
    std::string Text;
    bool operator==(const TExtSensCommand&) const = default;
};
// What configures the module of the settings and starts its polling: the
// last command is the first poll.
std::vector<TExtSensCommand> ExtSensConfigCommands(const ExternalSensorPrefs& prefs);

// The poll request; every reply to it brings the next one.
inline constexpr char ExtSensPoll[] = "#00\r";

// Collects the module's bytes into lines ended by CR. A line that fills the
// buffer without a CR is dropped, with every byte up to the next CR.
class TExtSensLine {
public:
    static constexpr int Capacity = 1024;
    // Takes one byte; true when it completed a line (CR included).
    bool Add(unsigned char c);
    void Reset();
    const char* Data() const { return line_; }
    int Length() const { return length_; }

private:
    char line_[Capacity];
    int length_ = 0;
    bool complete_ = false;
    bool overlong_ = false;
};

// Reads the reply to a poll: ">" and one field per channel, a sign and six
// characters, "dddd.d" or "ddd.dd". values[0] and values[1] get channels A
// and B; a channel whose field is missing, cut short or not in that form
// gets FLT_MAX, the no-value mark. False for a line that is no such reply
// (it does not begin with ">").
bool ParseExtSensReply(const char* line, int length, float values[2]);
