#pragma once
// The text export of temperatures: every point of one or more thermograms'
// whole image or of the selected area (with optional cut-offs), or one line
// of minimum, maximum and average per thermogram, into a TAB separated text
// file with CR LF line ends. Temperatures come in the display unit with two
// decimals and the locale's decimal point; a cell without value is empty.
#include <cstdint>
#include <string>

#include "platform/base/Types.h"

class TMDIChild;
class TStream;
class VArea;
class VRecord;

struct TextExportOptions {
    byte Source = 0;    // 0 selected image, 1 a list the user builds, 2 every image of the project
    byte Range = 0;     // 0 full image, 1 selected area
    byte Contents = 0;  // 0 temperature of every point, 1 minimum, maximum and average
    float LoLimit = 0.0f;    // low cut-off, degrees Celsius
    float HiLimit = 100.0f;  // high cut-off, degrees Celsius
    bool LoLimitValid = false;
    bool HiLimitValid = false;
};

// The whole export from window into fileName (replaced when it exists):
// false without a message when there is nothing to export (no selected
// thermogram or area where the options need one, the list cancelled or
// empty), and then no file is made. A file that cannot be written, a write
// error or a list entry that is no thermogram stops the export with an
// error box; what was written stays in the file. Progress 0, after each
// record, then hidden.
bool ExportText(TMDIChild& window, const std::string& fileName, const TextExportOptions& options);

// The file's heading, written at once; false only without a stream or when
// the stream takes fewer bytes.
bool ExportTextHeader(TStream* stream, const VArea* area, const TextExportOptions& options);

// One record's block: its title line and the table of area (the whole image
// when null), each row written when complete, or its statistics line. The
// temperatures are the record's current frame in the window's display type
// through its temperature filter. False without a stream or record, for a
// record that is no thermogram, when memory for the buffers is short, or on
// a short write.
bool ExportTextRecord(TMDIChild& window, TStream* stream, VRecord* record, const TextExportOptions& options,
                      const VArea* area);
