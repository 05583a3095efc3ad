#pragma once
// The 256-entry signal-to-temperature table made from calibration points,
// and the text and binary forms in which points and tables leave and enter
// the program. Text is CR LF lines of TAB-separated fields, numbers with the
// user's decimal separator.
#include <string>

#include "core/thermal/Calib.h"
#include "device/CalibPoint.h"
#include "platform/base/StringList.h"

using CalibTableEntries = float[VCalib::TableSize];

// Entry i = temperature of code 256 i on the polyline through the points,
// its first and last segments extended to codes 0 and 65536. False, table
// untouched, for fewer than two points or signals that do not strictly
// increase in table order.
bool MakeCalibTable(const CalibPoint* points, int count, CalibTableEntries& table);

// The table file: 256 signed 16-bit little-endian words, tenths of a degree
// (entry x 10 + 0.5 cut toward zero), held at -32768..32767.
std::string CalibTableFileBytes(const CalibTableEntries& table);

// Empties list and adds the pieces of line between TABs: adjacent TABs give
// an empty piece, a final TAB no empty last piece, an empty line no piece.
// Returns the number of pieces.
int SplitTabFields(TStringList& list, const std::string& line);

// Header "Index Temp ADC TSht TOpt TCas" and one line per point.
std::string CalibPointsText(const CalibPoint* points, int count);
// The points of a points text into points (room for MaxCalibPoints), in
// order, at most MaxCalibPoints: lines of at least three pieces whose every
// piece converts (an empty camera temperature is "no value"). -1 for a text
// without lines, which changes nothing.
int ReadCalibPointsText(const std::string& text, CalibPoint* points);

// Header "Index Temp" and the 256 entries with one decimal.
std::string CalibTableText(const CalibTableEntries& table);
// Entries named by "index TAB value" lines after the header; other entries
// keep their values. False for a text without lines.
bool ReadCalibTableText(const std::string& text, CalibTableEntries& table);
