#pragma once
// The arithmetic of the project window's service commands, apart from the
// window: the mosaic and sequence thermograms, the NETD sums, the calibration
// dump, the bulk corrections of frames and the coefficient scan's grid and
// table.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/DateTime.h"
#include "platform/base/StringList.h"
#include "platform/base/Types.h"

class VCalib;
class VFrame;
class VQuirnRecord;

// The mosaic: 4 x 4 tiles of 640 x 480 on a 2560 x 1920 frame, tile i at
// ((i mod 4) 640, (i div 4) 480) taken from the top-left 640 x 480 samples
// of the current frame of records[i] (0 where a sample cannot be read or
// the record has no frame), tiles without a record at 16384; records after
// the sixteenth are left out. The thermogram "NEW" carries a fixed
// calibration, fixed camera readings and measurement parameters; the frame
// and the record are dated now. Throws std::bad_alloc when memory is short.
constexpr int MosaicTiles = 16;
constexpr int MosaicTileWidth = 640, MosaicTileHeight = 480;
constexpr std::uint16_t MosaicEmptySample = 16384;
std::unique_ptr<VQuirnRecord> MakeMosaicRecord(const std::vector<const VQuirnRecord*>& records, TDateTime now);

// A sequence of copies of the current frames of records (those without one
// are left out), with the calibration, measurement and view parameters and
// the areas of the first record, named name and at frame 0. Null when no
// record has a current frame. Throws std::bad_alloc when memory is short.
std::unique_ptr<VQuirnRecord> MakeSequenceRecord(const std::vector<const VQuirnRecord*>& records,
                                                 const std::string& name);

// The noise of an area: the population deviation of the values with a
// temperature (FLT_MAX marks none) around their mean. False, leaving both
// alone, with fewer than NetdMinimumPoints of them.
constexpr int NetdMinimumPoints = 50;
bool AreaNetd(const std::vector<float>& values, double& average, double& netd);

// The noise of a sequence, frame by frame: every pixel keeps its running
// count, mean and sum of squared differences (in double precision), so a
// pixel's deviation over the frames never needs the frames' values at once.
class VSequenceNetd {
public:
    explicit VSequenceNetd(std::size_t pixels) : pixels_(pixels) {}
    // One frame's values, pixel by pixel (FLT_MAX: no value); extra values
    // are ignored, missing ones count as none.
    void Add(const std::vector<float>& values);
    // The mean of the pixels' population deviations over the frames where
    // they had values; false when no pixel had one.
    bool Result(double& netd) const;

private:
    struct Pixel {
        std::int32_t count = 0;
        double mean = 0, squares = 0;
    };
    std::vector<Pixel> pixels_;
};

// A temperature difference in kelvins as the display unit writes it: the
// same number in degrees Celsius and kelvins, 1.8 times it in degrees
// Fahrenheit, with the unit's symbol.
AnsiString TemperatureDifferenceText(double kelvins, byte unit, int digits);

// The calibration dump: the calibration block and the column heading with
// one column per area, each line ending CR LF.
std::string CalibDumpHead(const VCalib& calib, int areaCount);
// One thermogram's line: name, time of day, ambient temperature, the
// current frame's TSht, TOpt, TLen, TCas and TFpa (empty without a frame),
// the area averages and the whole image's average (FLT_MAX: empty).
std::string CalibDumpLine(const std::string& name, TDateTime time, float ambient, const VFrame* frame,
                          const std::vector<float>& areaAverages, float imageAverage);

// The bulk corrections of one frame. TOpt and TCas exchanged.
void SwapOpticsAndCase(VFrame& frame);
// Every sample moved by 16384 - NucLevel, saturated to 0..65535, and the
// level set to 16384; false, changing nothing, for a frame without a level.
constexpr std::int32_t StandardNucLevel = 16384;
bool ShiftToStandardNucLevel(VFrame& frame);
// Ambient and atmosphere temperature of record = its current frame's TCas
// minus 5 degrees; false, changing nothing, without a frame or a TCas.
bool AmbientFromCase(VQuirnRecord& record);
// Sample (150, 264) copied to (151, 264) and (151, 265) to (152, 265),
// each when it can be read and written.
void CopyFixedPixels(VFrame& frame);

// The coefficient scan's grid: AOpt from 0.55 by 0.05 while at most 0.75,
// for each ACas from 5.0 by 0.1 while at most 7.0, stepped in single
// precision (84 pairs; AOpt never reaches 0.75, the last ACas is 6.999998).
struct ScanPair {
    float AOpt, ACas;
};
std::vector<ScanPair> CoefficientScanGrid();
// The column's lines joined to the table's by a TAB, line by line; lines
// beyond the table's become new lines.
void MergeColumn(TStringList& table, const std::vector<std::string>& column);
// "AOpt_" a "ACas_" c ".txt", both with three decimals.
std::string ChangeCalibFileName(float aOpt, float aCas);
