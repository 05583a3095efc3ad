#pragma once
// Result codes inside the library and their texts.
#include "dalvex/dalvex.h"

namespace dalvex {

// Codes that stay inside the library and never reach a caller.
constexpr int kNothingYet = 3000;     // a read brought nothing; try again shortly
constexpr int kStopRequested = 4000;  // the connection is being closed

// Text of a result code; "Unknown error" for codes outside the table.
const char* ErrorText(int code);

}  // namespace dalvex
