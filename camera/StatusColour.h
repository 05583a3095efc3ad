#pragma once
// The colours of the camera windows' status lines.
#include <cstdint>

class QLabel;

// Colours of the status line (0x00BBGGRR).
constexpr std::uint32_t StatusRed = 0x0000FF;
constexpr std::uint32_t StatusNavy = 0x800000;
constexpr std::uint32_t StatusGreen = 0x008000;
constexpr std::uint32_t StatusBlack = 0x000000;

// Shows the label's text in colour (0x00BBGGRR).
void SetStatusColour(QLabel* label, std::uint32_t colour);
