#pragma once
// Where the print preview draws the sheet of paper and the page on it: the
// sheet as large as fits a box with 10 pixels to spare on every side,
// centred, and the page where the print settings place it on the paper.
#include <optional>

#include "core/settings/PreferenceBlocks.h"
#include "platform/base/Types.h"

struct PreviewSheet {
    TRect Sheet;
    TRect Page;
};

// The sheet and page in a box of width x height pixels for paper of
// paperWidth x paperHeight millimetres; nothing for paper without size or
// a box with no room.
std::optional<PreviewSheet> LayOutPreviewSheet(int width, int height, int paperWidth, int paperHeight,
                                               const PrintPrefs& prefs);
