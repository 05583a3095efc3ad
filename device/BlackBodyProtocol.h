#pragma once
// The calibrators' side of the black-body link: line settings, command bytes
// and reply recognition of the two protocols (FLUKE for the 9132 and 9133,
// OMEGA with device address 01 for the BB-4A and BB701), and the protector's
// commands. Numbers go out and are read in the C locale whatever the
// program's locale is.
#include <optional>
#include <string>
#include <string_view>

#include "platform/sys/SerialPort.h"

// Calibrator types: the positions of the type list.
enum TBlackBodyType : int {
    bbFluke9132 = 0,
    bbFluke9133 = 1,
    bbOmegaBB4A = 2,
    bbOmegaBB701 = 3,
};
constexpr int kBlackBodyTypeCount = 4;

bool ValidBlackBodyType(int type);
bool IsOmegaBlackBody(int type);
// The type list's text; empty for an unknown type.
std::string BlackBodyTypeName(int type);
// FLUKE 2400 8N1, OMEGA 1200 7O2 (an unknown type gets the FLUKE line).
TSerialLineSettings BlackBodyLineSettings(int type);
// How close the measured temperature must stay to the set-point, °C.
float BlackBodyTolerance(int type);

// The bytes of one write to the calibrator; empty for an unknown type, and
// the set command is empty for a value that is not finite.
std::string BlackBodyTemperatureQuery(int type);
std::string BlackBodySetpointQuery(int type);
std::string BlackBodySetCommand(int type, double setpoint);

// The OMEGA set-point text: "-" or a blank, the integer part, ".", then
// decimals digits; the value is rounded to decimals first, so 35.96 with one
// decimal is " 36.0". A value that rounds to zero gets the blank.
std::string MakeOmegaValueText(double value, int decimals);
// An OMEGA number read left to right: digits build the integer part until
// a "." or "," starts the fraction (its first six digits count), a "-"
// anywhere makes it negative, and every other character is skipped.
// Nothing when there is no digit or the number overflows.
std::optional<double> ReadOmegaNumber(std::string_view text);

struct TBlackBodyReply {
    enum TKind {
        None,
        Temperature,
        Setpoint
    };
    TKind Kind = None;
    float Value = 0;
};
// What a reply line (without its CR and LF) says, by the type's protocol:
// FLUKE tests "set:" before "t:", OMEGA "#01R01=", then the "#01M01" echo,
// then "#01R00=". A line that matches nothing, or whose value does not read
// as a finite float, says nothing.
TBlackBodyReply RecognizeBlackBodyReply(int type, std::string_view line);

// The protector: 19200 8N1, three-byte commands, no reply.
TSerialLineSettings ProtectorLineSettings();
inline constexpr std::string_view kProtectorOpenCommand = "o\r\n";
inline constexpr std::string_view kProtectorCloseCommand = "c\r\n";
