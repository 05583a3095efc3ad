#pragma once
// The layout of the table of area values below an exported picture: its
// font, its header texts and the edges of its columns.
#include <string>
#include <vector>

#include "platform/gfx/Canvas.h"

constexpr int AreaTableColumnCount = 5;

// The table's font on the canvas: every text of the table is measured and
// drawn in it.
void UseAreaTableFont(TCanvas* canvas);

// The header texts of the columns in the language list, the temperature
// columns with the unit's symbol.
std::vector<std::string> AreaTableHeaders(int temperatureUnit);

// The x of the table's column edges in a picture pictureWidth wide, left edge
// first (one more than there are headers). Each column has its share of the
// table and at least its header's width in the canvas's font; a table grown
// past its share stays centred, and when it would pass the picture's edges
// the area column gives up what it has beyond its header.
std::vector<int> AreaTableEdges(const TCanvas* canvas, const std::vector<std::string>& headers, int pictureWidth);
