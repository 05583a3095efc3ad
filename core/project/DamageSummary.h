#pragma once
// What a damaged project file's load tells the user besides the file's name:
// what was lost and what was put back, so that the user knows whether
// saving the project loses anything.
#include <string>

#include "core/tags/LoadReport.h"

// One line each for frames and items put back, frames kept in thermograms
// rebuilt from their frames, frames and items lost, other damaged parts left
// out, and a file that ends inside its last item (`cut`); "nothing lost"
// when nothing was. itemsLost: the items the load left out, each of which
// the report counts among its dropped parts.
std::string DamageSummary(const TLoadReport::Counts& counts, int itemsLost, bool cut, int recoveredFrames = 0);
