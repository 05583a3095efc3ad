/*
 * Does the calculations behind the service commands, without windows or dialogs. One part builds
 * new records from the current frames of others, one computes noise figures, one formats the
 * calibration dump, and the last corrects frames in place or supports the coefficient scan.
 * FLT_MAX marks a missing temperature throughout: the noise functions skip it, and the dump passes
 * it on so that its columns keep their places. Failure to store a frame is thrown as bad_alloc,
 * while too little data is told by false or a null pointer.
 */
#include "view/ServiceMath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "core/records/QuirnRecord.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "platform/base/Locale.h"

namespace {

// MosaicTiles has to be a multiple of this: the height comes from a whole-number division, and a
// left-over tile would land below the frame.
constexpr int MosaicColumns = 4;

// The table rises by whole degrees through integer division, so some neighbours are equal: entries
// 0 and 1 both hold -50, and entry 128 holds 125 - 50 = 75.
void MosaicCalib(VCalib& c)
{
    c.Clear();
    c.Model = 0;
    c.TMin = -20.0f;
    c.TMax = 150.0f;
    c.VFid0 = 3.5f;
    c.VSkim0 = 5.2f;
    c.TLen0 = c.TSht0 = c.TOpt0 = c.TCas0 = 25.0f;
    c.TLenC = c.TShtC = c.TOptC = c.TCasC = 0.0f;
    // From -50 at entry 0 to 199 at entry 255.
    for (int i = 0; i < VCalib::TableSize; ++i) c.Table[i] = float(i * 250 / 256) - 50.0f;
}

// The lens, optics, shutter and case temperatures and the VFid and VSkim voltages equal the
// references in MosaicCalib, so they show no deviation from it. Change the two functions together.
void MosaicReadings(VFrame& f)
{
    f.TFpa = 30.0;
    f.TLen = f.TOpt = f.TSht = f.TPcb = f.TCas = f.TRmt = 25.0;
    f.VExt = 12.0;
    f.VOpr = 7.2;
    f.VFid = 3.5;
    f.VSkim = 5.2;
    f.VGsk = f.VBus = 0.0;
    f.NucLevel = StandardNucLevel;
}

}  // namespace

// Lays the records out row by row, unscaled: only the top left corner of each source, one tile in
// size, is taken. Records beyond MosaicTiles are ignored.
std::unique_ptr<VQuirnRecord> MakeMosaicRecord(const std::vector<const VQuirnRecord*>& records, TDateTime now)
{
    const int width = MosaicColumns * MosaicTileWidth, height = (MosaicTiles / MosaicColumns) * MosaicTileHeight;
    VFrame frame;
    frame.SetGeometry(width, height, TRect(0, 0, width, height));
    frame.DateTime = now;
    MosaicReadings(frame);
    for (int tile = 0; tile < MosaicTiles; ++tile) {
        const bool taken = std::size_t(tile) < records.size() && records[std::size_t(tile)];
        const VFrame* source = taken ? records[std::size_t(tile)]->GetCurrentFrame() : nullptr;
        // Tile 5 falls in column 5 % 4 = 1 and row 5 / 4 = 1, one tile in from the left and from
        // the top.
        const int left = (tile % MosaicColumns) * MosaicTileWidth, top = (tile / MosaicColumns) * MosaicTileHeight;
        for (int y = 0; y < MosaicTileHeight; ++y)
            for (int x = 0; x < MosaicTileWidth; ++x) {
                // What a record cannot give, its frame missing included, is 0.
                bool ok = false;
                // A tile without a record gets MosaicEmptySample, whereas a record lacking a frame
                // gives 0, so the two cases can be told apart in the samples.
                const std::uint16_t sample = !taken ? MosaicEmptySample : source ? source->GetPixel(x, y, ok) : 0;
                frame.SetPixel(left + x, top + y, sample);
            }
    }

    auto record = std::make_unique<VQuirnRecord>();
    MosaicCalib(record->Calib);
    VMeasureParams& mp = record->MeasureParams;
    mp.Emis = 0.95f;
    mp.TAmb = mp.TAtm = 25.0f;
    mp.RHum = 0.5f;
    mp.Dist = 1.0f;
    mp.Scale = 1.0f;
    record->ViewParams.SubRangeMin = 20.0f;
    record->ViewParams.SubRangeMax = 40.0f;
    if (record->Frames.Add(frame) < 0) throw std::bad_alloc();
    record->Info.Name.Set("NEW");
    record->Info.DateTime = now;
    return record;
}

std::unique_ptr<VQuirnRecord> MakeSequenceRecord(const std::vector<const VQuirnRecord*>& records,
                                                 const std::string& name)
{
    std::unique_ptr<VQuirnRecord> sequence;
    for (const VQuirnRecord* record : records) {
        const VFrame* frame = record ? record->GetCurrentFrame() : nullptr;
        if (!frame) continue;
        // The first record that has a frame supplies the calibration, parameters and areas for the
        // whole sequence; later records add only their frames.
        if (!sequence) {
            sequence = std::make_unique<VQuirnRecord>();
            sequence->Calib = record->Calib;
            sequence->MeasureParams = record->MeasureParams;
            sequence->ViewParams = record->ViewParams;
            sequence->Areas = record->Areas;
            sequence->Info.DateTime = record->Info.DateTime;
            sequence->Info.Name.Set(name);
        }
        // A frame that cannot be kept drops the whole sequence.
        if (sequence->Frames.Add(*frame) < 0) throw std::bad_alloc();
    }
    if (sequence) sequence->Frames.SetCurrentIndex(0);
    return sequence;
}

// Standard deviation over the usable values, dividing by n and not n - 1. The outputs are written
// only on success.
bool AreaNetd(const std::vector<float>& values, double& average, double& netd)
{
    double sum = 0;
    std::size_t n = 0;
    for (float v : values)
        if (v != FLT_MAX) {
            sum += v;
            ++n;
        }
    // Also keeps the divisions by n away from zero, provided the minimum is at least 1.
    if (n < std::size_t(NetdMinimumPoints)) return false;
    const double mean = sum / double(n);
    double squares = 0;
    for (float v : values)
        if (v != FLT_MAX) squares += (v - mean) * (v - mean);
    average = mean;
    netd = std::sqrt(squares / double(n));
    return true;
}

// Updates each pixel's running mean and sum of squared deviations. For 20 and then 22, delta is 2,
// the mean becomes 21 and squares grows by 2 * (22 - 21) = 2, so Result finds sqrt(2 / 2) = 1.
void VSequenceNetd::Add(const std::vector<float>& values)
{
    const std::size_t n = std::min(values.size(), pixels_.size());
    for (std::size_t i = 0; i < n; ++i) {
        const float v = values[i];
        if (v == FLT_MAX) continue;
        // Welford's update: no sum of squares of large values to cancel.
        Pixel& p = pixels_[i];
        ++p.count;
        const double delta = v - p.mean;
        p.mean += delta / p.count;
        p.squares += delta * (v - p.mean);
    }
}

// Averages the deviations of the pixels, not their variances. A pixel seen in just one frame
// counts with deviation 0 and so lowers the mean.
bool VSequenceNetd::Result(double& netd) const
{
    double sum = 0;
    std::size_t n = 0;
    for (const Pixel& p : pixels_)
        if (p.count > 0) {
            sum += std::sqrt(std::max(p.squares, 0.0) / p.count);
            ++n;
        }
    if (n == 0) return false;
    netd = sum / double(n);
    return true;
}

AnsiString TemperatureDifferenceText(double kelvins, byte unit, int digits)
{
    // A difference needs the scale but not the offset: 0.05 K is 0.09 in Fahrenheit.
    const double value = unit == tuFahrenheit ? kelvins * 1.8 : kelvins;
    return FloatToText(float(value), digits) + " " + (unit < 3 ? TemperatureUnitNames[unit] : "");
}

namespace {

const char* const kCrLf = "\r\n";

// Fixed to Celsius with two decimals, so a dump does not depend on the display unit.
std::string T(double celsius) { return TemperatureToText(float(celsius), tuCelsius, 2, false); }

}  // namespace

std::string CalibDumpHead(const VCalib& c, int areaCount)
{
    std::string s = std::string("#") + kCrLf;
    s += "TMin=\t" + T(c.TMin) + "\tTMax=\t" + T(c.TMax) + kCrLf;
    s += "VFid0=\t" + FloatToText(c.VFid0, 3) + "\tVSkim0=\t" + FloatToText(c.VSkim0, 3) + kCrLf;
    const std::int32_t level = c.NucLevel == FrameNoValue ? StandardNucLevel : c.NucLevel;
    s += "NucLevel=\t" + std::to_string(level) + kCrLf + kCrLf;
    const struct {
        const char* name;
        float reference, correction;
    } pairs[] = {{"TFpa", c.TFpa0, c.TFpaC},
                 {"TLen", c.TLen0, c.TLenC},
                 {"TOpt", c.TOpt0, c.TOptC},
                 {"TSht", c.TSht0, c.TShtC},
                 {"TCas", c.TCas0, c.TCasC}};
    for (const auto& p : pairs)
        s += std::string(p.name) + "0=\t" + T(p.reference) + "\t" + p.name + "C=\t" + T(p.correction) + kCrLf;
    s += kCrLf;
    // Rows are the orders 0 to 3 and columns follow the names in arrays; reordering one without
    // the other would label the numbers wrongly.
    const float coefficients[4][4] = {{c.CCal0, c.CFpa0, c.CSht0, c.CCas0},
                                      {c.CCal1, c.CFpa1, c.CSht1, c.CCas1},
                                      {c.CCal2, c.CFpa2, c.CSht2, c.CCas2},
                                      {c.CCal3, c.CFpa3, c.CSht3, c.CCas3}};
    const char* const arrays[4] = {"CCal", "CFpa", "CSht", "CCas"};
    for (int k = 0; k < 4; ++k) {
        for (int a = 0; a < 4; ++a) {
            if (a > 0) s += "\t";
            s += std::string(arrays[a]) + std::to_string(k) + "=\t" + FloatToText(coefficients[k][a], 6);
        }
        s += kCrLf;
    }
    s += kCrLf;
    // These titles must keep the order in which CalibDumpLine writes its values.
    s += "Name\tTime\tTAmb\tTSht\tTOpt\tTLen\tTCas\tTFpa";
    for (int i = 0; i < areaCount; ++i) s += "\tTarea" + std::to_string(i);
    return s + "\tTfull" + kCrLf;
}

std::string CalibDumpLine(const std::string& name, TDateTime time, float ambient, const VFrame* frame,
                          const std::vector<float>& areaAverages, float imageAverage)
{
    std::string s = name + "\t" + LocaleLongTime(time) + "\t" + T(ambient);
    // Without a frame the five readings become FLT_MAX, and the line keeps its number of cells.
    for (double reading : {frame ? frame->TSht : FLT_MAX, frame ? frame->TOpt : FLT_MAX, frame ? frame->TLen : FLT_MAX,
                           frame ? frame->TCas : FLT_MAX, frame ? frame->TFpa : FLT_MAX}) {
        s += '\t';
        s += T(reading);
    }
    for (float average : areaAverages) {
        s += '\t';
        s += T(average);
    }
    s += '\t';
    s += T(imageAverage);
    return s + kCrLf;
}

void SwapOpticsAndCase(VFrame& frame) { std::swap(frame.TOpt, frame.TCas); }

// Moves the samples by the distance between the frame's level and the standard one. With a level
// 100 below standard, a sample of 3000 becomes 3100 and one of 65500 stops at 65535; samples cut
// off this way cannot be shifted back.
bool ShiftToStandardNucLevel(VFrame& frame)
{
    if (frame.NucLevel == FrameNoValue) return false;
    // Computed in 64 bits, so neither the difference nor the sum with a sample can overflow or
    // wrap before the clamp.
    const std::int64_t shift = std::int64_t(StandardNucLevel) - frame.NucLevel;
    const std::size_t n = std::min(frame.Samples.size(), std::size_t(std::max(frame.GetPixelCount(), 0)));
    for (std::size_t i = 0; i < n; ++i)
        frame.Samples[i] = std::uint16_t(std::clamp<std::int64_t>(frame.Samples[i] + shift, 0, 65535));
    // Without the new level a second call would shift the samples again.
    frame.NucLevel = StandardNucLevel;
    return true;
}

// Sets both ambient and atmosphere to 5 degrees below the case: a case at 30 gives 25. False
// leaves the record unchanged.
bool AmbientFromCase(VQuirnRecord& record)
{
    const VFrame* frame = record.GetCurrentFrame();
    if (!frame || frame->TCas == FLT_MAX) return false;
    record.MeasureParams.TAmb = record.MeasureParams.TAtm = float(frame->TCas - 5.0);
    return true;
}

// Copies two pixels one place to the right, in rows 264 and 265. The copies do not affect each
// other, and one whose source cannot be read is left out.
void CopyFixedPixels(VFrame& frame)
{
    bool ok = false;
    std::uint16_t sample = frame.GetPixel(150, 264, ok);
    if (ok) frame.SetPixel(151, 264, sample);
    sample = frame.GetPixel(151, 265, ok);
    if (ok) frame.SetPixel(152, 265, sample);
}

// The inner loop yields 21 values, since the last falls just under 7.0 after rounding; with four
// of AOpt that makes 84 pairs, ACas changing fastest.
std::vector<ScanPair> CoefficientScanGrid()
{
    // Each step is one single-precision addition, as the stored coefficients
    // are floats: AOpt's fifth value is 0.75000006 and stops the scan.
    std::vector<ScanPair> grid;
    for (float aOpt = 0.55f; aOpt <= 0.75f; aOpt = aOpt + 0.05f)
        for (float aCas = 5.0f; aCas <= 7.0f; aCas = aCas + 0.1f) grid.push_back({aOpt, aCas});
    return grid;
}

// Appends cell i to row i and adds rows as needed. No tabs are filled in, so the cells line up
// only while the columns have the same length.
void MergeColumn(TStringList& table, const std::vector<std::string>& column)
{
    for (std::size_t i = 0; i < column.size(); ++i)
        if (int(i) < table.Count())
            table.SetString(int(i), table[int(i)] + "\t" + column[i]);
        else
            table.Add(column[i]);
}

// Pairs that agree to three decimals share a file name.
std::string ChangeCalibFileName(float aOpt, float aCas)
{
    return "AOpt_" + FloatToText(aOpt, 3) + "ACas_" + FloatToText(aCas, 3) + ".txt";
}
