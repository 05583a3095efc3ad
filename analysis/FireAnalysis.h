#pragma once
// The fire analysis of a thermogram sequence: frames averaged over a moving
// window, the radiated power of every averaged image and the energy over
// the sequence, the heat-flux and temperature histograms of one averaged
// image, and the two text files of the results. No Qt: the window drives it.
#include <cfloat>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/DateTime.h"
#include "platform/base/Types.h"
#include "view/draw/FireChartData.h"

class VQuirnRecord;
class VTempBuffer;

// The window's picture of an averaged image, and the image size of an
// analysis that is given none.
constexpr int FireImageWidth = 384;
constexpr int FireImageHeight = 288;
constexpr int FireImagePixels = FireImageWidth * FireImageHeight;
// The largest image analysed: the largest a temperature buffer holds.
constexpr int FireMaxWidth = 2560;
constexpr int FireMaxHeight = 1920;
// The tables of one averaging together stay below this many bytes; a longer
// sequence of large frames is refused as memory running out.
constexpr std::int64_t FireTableBudget = std::int64_t(2) << 30;
// A pixel without value.
constexpr float FireNoValue = FLT_MAX;

// One image: degrees Celsius row by row (width x height values), and its
// time. Made with every pixel without value.
struct VTempTableEx {
    VTempTableEx(int width, int height);
    int Width;
    int Height;
    std::vector<float> Temp;
    TDateTime DateTime = 0;
};

struct FireParams {
    std::int32_t Window = 10;  // frames averaged, W
    float BackTemp = 30.0f;    // Tb, degrees Celsius: colder pixels radiate nothing
    float Radiation = 0.5f;    // r: the share of the energy that leaves as radiation
    float Scale = 1.0f;        // k: free multiplier of the power
};

// The edits' bounds of W for a sequence of frameCount frames: 2 .. 100,
// and below the frame count so that there are at least two averaged images
// (two frames allow only W = 2 and one image).
int FireWindowLimit(int frameCount);

// Source frame `index` into table: temperatures and time. Columns and rows
// the frame lacks are no value; false leaves the frame out of the averages
// (every pixel no value) but keeps its time.
using FireFrameReader = std::function<bool(int index, VTempTableEx& table)>;
// Called after every step with the progress 0 .. 100; the window lets its
// message queue run there.
using FireProgress = std::function<void(int percent)>;

// The image size of the record's analysis: the widest and the highest of
// its frames, at most FireMaxWidth x FireMaxHeight; 0 x 0 without frames.
void FireImageSize(const VQuirnRecord& record, int& width, int& height);

// Frame `index` of the record through its calibration, measurement
// parameters and areas, without changing its current frame, into a table
// of the analysis's size: where the frame has no pixels the table holds no
// value. buffer is the conversion's scratch.
bool ReadFireFrame(const VQuirnRecord& record, int index, VTempBuffer& buffer, VTempTableEx& table);

// The length one pixel covers in millimetres, squared, in square metres.
double FirePixelArea(float scaleMillimetres);

// The results of one analysis. A computation throws std::bad_alloc when
// memory runs out, having freed what it made: no averages and no power
// after the averaging, no power after the power computation.
class FireAnalysis {
public:
    std::vector<std::unique_ptr<VTempTableEx>> Averages;
    std::vector<FirePowerSample> Power;
    float Energy = 0;  // kJ
    // The size of every table of the next averaging (FireImageSize of the
    // record); limited to 1 .. FireMaxWidth x FireMaxHeight when it starts.
    int Width = FireImageWidth;
    int Height = FireImageHeight;

    // Every table is made here; tests replace it to make memory run out.
    std::function<std::unique_ptr<VTempTableEx>(int width, int height)> NewTable = [](int width, int height) {
        return std::make_unique<VTempTableEx>(width, height);
    };

    // Averages of `window` consecutive frames, n = frameCount - window + 1
    // of them, each the single-precision sum of its pixels' values in frame
    // order divided by their count, timed at the middle of its window. At
    // most `window` source frames are held at once; more than
    // FireTableBudget bytes of tables throw std::bad_alloc before any is
    // made. False, results cleared, when there is no image to make
    // (window < 1 or n < 1) or read is empty.
    bool ComputeAverages(int frameCount, int window, const FireFrameReader& read, const FireProgress& progress);
    // Power of every averaged image in kW (2 pi S k / r, S the heat flux of
    // the pixels at or above Tb times the pixel area, in W) and the energy
    // over the intervals between the images' times, the last image taking
    // the interval before it. False, nothing changed, without averages.
    bool ComputePower(const FireParams& params, double pixelArea, const FireProgress& progress);
    void Clear();
    void ClearPower();
};

// Heat flux of each pixel of an image for the chart: no value where the
// image has none, 0 below Tb, else the flux times k / r in W/m^2.
std::vector<float> FireFluxValues(const VTempTableEx& image, const FireParams& params);

// Counts of one histogram: range q counts the values v with
// (v - low) * ranges / (high - low) truncated toward zero equal to q.
// Empty for ranges < 1 or high <= low.
std::vector<int> FireHistogramCounts(const std::vector<double>& values, double low, double high, int ranges);

// The histogram file of an averaged image: type 1 heat flux (signed: below
// Tb it is negative) over the flux ranges, type 0 temperatures over the
// temperature histogram's chosen range in the temperature unit; pixel area
// in the length unit. UTF-8, TAB between cells, CR LF after each line.
struct FireHistogramFile {
    int Type = 0;
    float Low = 0, High = 0;  // W/m^2 for type 1, degrees Celsius for type 0
    int Ranges = 10;
    byte TempUnit = 0;
    byte LengthUnit = 0;
    float ScaleMillimetres = 1.0f;
};
std::string FireHistogramText(const VTempTableEx& image, const FireParams& params, const FireHistogramFile& file);

// The power file: each sample's date and time, power in kW and the energy
// up to it in MJ, recomputed in double precision.
std::string FirePowerText(const std::vector<FirePowerSample>& samples);
