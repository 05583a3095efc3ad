#pragma once
// The measure points of the automatic calibration and their list files: one
// temperature (°C) per line with one decimal, in the C locale whatever the
// program's locale is.
#include <string>
#include <string_view>
#include <vector>

constexpr int kMaxMeasurePoints = 1024;
// The range of the point dialog that enters them.
constexpr float kMinPointTemp = -100.0f, kMaxPointTemp = 2000.0f;

float LimitPointTemp(float celsius);

std::string MeasurePointsText(const std::vector<float>& points);
// The points of a list's text in file order: each line that reads whole as
// a number (blanks around it allowed) gives one, limited to the point range;
// other lines are skipped. At most kMaxMeasurePoints; full is set when a
// number line had to be left out.
std::vector<float> ParseMeasurePoints(std::string_view text, bool& full);

// Writes the list through a temporary file; false, the old file kept, on failure.
bool SaveMeasurePoints(const std::string& fileName, const std::vector<float>& points);
// False, points unchanged, when the file cannot be read or is larger than
// any list of kMaxMeasurePoints could reasonably be.
bool LoadMeasurePoints(const std::string& fileName, std::vector<float>& points, bool& full);
