#pragma once
// The frame rates a capture can take, as the camera window lists them.
#include <string>

// Frames a second, fastest first, ending with 0.
extern const double CaptureFrameRates[];
// Entries before the closing 0.
int CaptureFrameRateCount();

// Fixed-point text: no decimals from 0.99 up, one from 0.099 up, else two.
std::string FrameRateText(double rate);
