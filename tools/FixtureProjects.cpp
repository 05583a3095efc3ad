/*
 * Builds projects whose pixel temperatures follow simple formulas and saves them as files.
 * WriteAll goes through the fixtures: MakeDocument places a project root and then the record from
 * MakeRecord, which fills the settings from MakeThermogram with frames and, for some fixtures,
 * areas, a photo and a memo. MakeCalib and RawOf are two halves of one mapping between raw codes
 * and degrees, so a change to one needs the matching change to the other. Time stamps count from
 * the fixed Start, not from the clock, so they are the same on every run.
 */
#include "tools/FixtureProjects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "core/project/ProjectDocument.h"
#include "core/records/ProjectRecord.h"
#include "core/records/QuirnRecord.h"
#include "platform/base/Exception.h"
#include "platform/base/Files.h"
#include "platform/base/Numeric.h"

namespace FixtureProjects {

namespace {

// Raw code 128 (T + 128): table entry i (raw 256 i) is 2 (i - 64) degrees,
// whole tenths that the stored table keeps exactly, and every temperature
// the fixtures use is a multiple of 1/8 degree, so its code is a multiple of
// 16, where the conversion table is exact rather than interpolated.
VCalib MakeCalib()
{
    VCalib calib;
    calib.Model = 0;
    calib.Range = 0;
    calib.Lens = 0;
    calib.TMin = RangeMin;
    calib.TMax = RangeMax;
    // The same value as MakeFrame gives each frame.
    calib.NucLevel = 16384;
    for (int i = 0; i < VCalib::TableSize; ++i) calib.Table[i] = float(2 * (i - 64));
    return calib;
}

// The inverse of the table in MakeCalib: 20 degrees gives (20 + 128) * 128 = 18944, which is entry
// 74, and 2 * (74 - 64) is 20 again. The clamp keeps the code within 16 bits, so a temperature
// below -128 becomes 0 and one of 384 or more becomes 65535.
std::uint16_t RawOf(float t) { return std::uint16_t(std::clamp(RoundToInt((double(t) + 128.0) * 128.0), 0, 65535)); }

TDateTime Start() { return EncodeDate(2024, 5, 14) + EncodeTime(12, 0, 0, 0); }

// Calls temperature(x, y) once per pixel, row by row, and stores the raw code; the frame's
// rectangle covers the whole image.
template <class Temperature>
VFrame MakeFrame(int width, int height, TDateTime when, Temperature temperature)
{
    VFrame frame;
    frame.SetGeometry(width, height, TRect(0, 0, width, height));
    frame.DateTime = when;
    frame.NucLevel = 16384;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) frame.SetPixel(x, y, RawOf(temperature(x, y)));
    return frame;
}

VArea MakeArea(VAreaKind kind, std::initializer_list<int> values)
{
    VArea area(static_cast<byte>(kind));
    area.Visible = true;
    // Count is the number of values, not of points: a polygon with 5 vertices has a Count of 10.
    // Values must have room for the whole list.
    area.Count = int(values.size());
    int i = 0;
    for (int v : values) area.Values[i++] = v;
    return area;
}

// Makes the part that the fixtures share, still without frames or areas; MakeRecord adds those.
std::unique_ptr<VQuirnRecord> MakeThermogram(Fixture fixture)
{
    auto record = std::make_unique<VQuirnRecord>();
    record->Info.Name.Set(RecordName(fixture));
    // The record carries the stamp of its first frame.
    record->Info.DateTime = FrameStamp(fixture, 0);
    record->Info.Level = 1;
    record->Calib = MakeCalib();
    record->MeasureParams.Emis = 1.0f;
    record->MeasureParams.TAmb = 20.0f;
    record->MeasureParams.TAtm = 20.0f;
    record->MeasureParams.RHum = 0.5f;
    record->MeasureParams.Dist = 1.0f;
    // At 10 mm per pixel the 384 pixels of a uniform frame span 3.84 m.
    record->MeasureParams.Scale = fixture == Fixture::Uniform || fixture == Fixture::Large ? UniformScale : SmallScale;
    record->ViewParams.PaletteId = 1;
    return record;
}

// One area of each kind, area i of kind i, the first selected as a loaded
// list selects it; none leaves the 64 x 48 image and none has an emissivity
// of its own, so every pixel keeps its known temperature.
void AddEveryAreaKind(VQuirnRecord& record)
{
    VArea areas[] = {
        MakeArea(AREA_POINT, {10, 10}),
        MakeArea(AREA_LINE, {4, 40, 60, 8}),
        MakeArea(AREA_RECTANGLE, {8, 8, 24, 20}),
        MakeArea(AREA_SQUARE, {44, 12, 10}),
        MakeArea(AREA_ELLIPSE, {16, 34, 20, 12}),
        MakeArea(AREA_CIRCLE, {48, 34, 14}),
        MakeArea(AREA_POLYGON, {30, 22, 40, 26, 38, 38, 26, 40, 22, 30}),
        MakeArea(AREA_FULLFRAME, {}),
    };
    // The loop variable must be a reference: the address test picks out the first element, and
    // with a copy it would match none.
    for (VArea& area : areas) record.Areas.Add(area, &area == &areas[0]);
}

// An 80 x 60 picture in four flat quadrants, so a misplaced photo is easy to see.
void AddPhoto(VFoto& foto)
{
    const int w = 80, h = 60;
    foto.Clear();
    foto.PixelFormat = VFoto::FormatRGB0;
    foto.Width = w;
    foto.Height = h;
    foto.LeftTop = TPoint(0, 0);
    foto.RightTop = TPoint(w, 0);
    foto.LeftBottom = TPoint(0, h);
    foto.RightBottom = TPoint(w, h);
    // Four bytes per pixel: 80 * 60 * 4 = 19200.
    foto.Data.resize(std::size_t(w) * h * 4);
    static constexpr byte quadrants[4][3] = {{200, 60, 40}, {40, 160, 60}, {50, 70, 200}, {220, 220, 220}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The lower half adds 2 and the right half adds 1, so pixel (50, 10) takes quadrant 1
            // and pixel (10, 40) quadrant 2.
            const byte* q = quadrants[(y >= h / 2) * 2 + (x >= w / 2)];
            byte* p = &foto.Data[(std::size_t(y) * w + x) * 4];
            p[0] = q[0];
            p[1] = q[1];
            p[2] = q[2];
            p[3] = 0;
        }
}

// Half a second of a 500 Hz tone at 8000 samples a second.
void AddMemo(VAudio& audio)
{
    constexpr int rate = 8000;
    audio.SampleRate = rate;
    audio.Samples.resize(rate / 2);
    for (std::size_t i = 0; i < audio.Samples.size(); ++i) {
        // One period is 8000 / 500 = 16 samples, so the 4000 samples hold 250 whole periods.
        const double v = 8000.0 * std::sin(2 * 3.14159265358979 * 500.0 * double(i) / rate);
        // Even samples: the stored element keeps the upper 15 bits.
        audio.Samples[i] = std::int16_t(RoundToInt(v) & ~1);
    }
}

}  // namespace

const char* RecordName(Fixture fixture)
{
    switch (fixture) {
    case Fixture::Areas: return "AREAS";
    case Fixture::Sequence: return "SEQ12";
    case Fixture::RepeatedStamp: return "SEQ12R";
    case Fixture::Uniform: return "UNIFORM";
    case Fixture::Large: return "LARGE";
    }
    // Reached only by a value outside the enumeration.
    return "";
}

const char* FileName(Fixture fixture)
{
    switch (fixture) {
    case Fixture::Areas: return "areas.vpr";
    case Fixture::Sequence: return "sequence.vpr";
    case Fixture::RepeatedStamp: return "repeated.vpr";
    case Fixture::Uniform: return "uniform.vpr";
    case Fixture::Large: return "large.vpr";
    }
    return "";
}

std::string PathOf(const std::string& folder, Fixture fixture)
{
    return IncludeTrailingPathDelimiter(folder) + FileName(fixture);
}

// Runs from 20 at (0, 0) to 63.25 at (63, 47), inside the calibration's range. The factors keep
// each value a multiple of 1/8 degree, which the exact conversion relies on.
float AreasTemperature(int x, int y) { return 20.0f + 0.5f * float(x) + 0.25f * float(y); }

float SequenceTemperature(int x, int y, int frame)
{
    // The highest value is 52.625, at (63, 47) in frame 11.
    return 20.0f + 0.25f * float(x) + 0.125f * float(y) + float(frame);
}

float UniformTemperature(int frame) { return 30.0f + 10.0f * float(frame); }

float LargeTemperature(int x, int y, int frame)
{
    // The limits 384 and 288 equal UniformWidth and UniformHeight. In frame 0, pixel (383, 287) is
    // at 30 degrees and (384, 0) at 130; the hottest value is 160, in frame 3.
    return UniformTemperature(frame) + (x >= 384 || y >= 288 ? 100.0f : 0.0f);
}

TDateTime FrameStamp(Fixture fixture, int frame)
{
    // In RepeatedStamp, frames 5 and 6 both stand at second 5 and frame 7 at second 7, so a step
    // of 0 s is followed by one of 2 s.
    const int second = fixture == Fixture::RepeatedStamp && frame == RepeatedFrame ? frame - 1 : frame;
    return IncMilliSecond(Start(), std::int64_t(second) * 1000);
}

std::unique_ptr<VQuirnRecord> MakeRecord(Fixture fixture)
{
    auto record = MakeThermogram(fixture);
    switch (fixture) {
    case Fixture::Areas:
        for (int i = 0; i < 4; ++i) record->Info.AddParam(ReportParamNames[i], ReportParamValues[i]);
        AddEveryAreaKind(*record);
        AddPhoto(record->Foto);
        AddMemo(record->Audio);
        record->Frames.Add(MakeFrame(SmallWidth, SmallHeight, FrameStamp(fixture, 0), AreasTemperature));
        break;
    case Fixture::Sequence:
    case Fixture::RepeatedStamp: {
        VArea box = MakeArea(AREA_RECTANGLE, {16, 12, 48, 36});
        // The point reads 20 + 8 + 3 = 31 degrees in frame 0 and one degree more in each later
        // frame, up to 42 in frame 11.
        VArea spot = MakeArea(AREA_POINT, {32, 24});
        record->Areas.Add(box, true);
        record->Areas.Add(spot, false);
        for (int f = 0; f < SequenceFrames; ++f)
            record->Frames.Add(MakeFrame(SmallWidth, SmallHeight, FrameStamp(fixture, f),
                                         [f](int x, int y) { return SequenceTemperature(x, y, f); }));
        break;
    }
    case Fixture::Uniform:
        for (int f = 0; f < UniformFrames; ++f)
            record->Frames.Add(MakeFrame(UniformWidth, UniformHeight, FrameStamp(fixture, f),
                                         [f](int, int) { return UniformTemperature(f); }));
        break;
    case Fixture::Large:
        for (int f = 0; f < LargeFrames; ++f)
            record->Frames.Add(MakeFrame(LargeWidth, LargeHeight, FrameStamp(fixture, f),
                                         [f](int x, int y) { return LargeTemperature(x, y, f); }));
        break;
    }
    // Set after the frames are added, since index 0 needs a frame to refer to.
    record->Frames.SetCurrentIndex(0);
    return record;
}

void MakeDocument(Fixture fixture, VProjectDocument& document)
{
    document.Clear();
    VProjectBuilder builder(document);
    auto root = std::make_unique<VProjectRecord>();
    root->Info.Name.Set(std::string("Fixture ") + RecordName(fixture));
    root->Info.DateTime = Start();
    root->Info.Level = 0;
    // Place is handed a VRecord pointer, so the root moves into one first; the same variable then
    // carries the thermogram. The root at level 0 goes in before the record at level 1.
    std::unique_ptr<VRecord> placed = std::move(root);
    builder.Place(placed);
    placed = MakeRecord(fixture);
    builder.Place(placed);
}

// Stops at the first fixture that fails and leaves the files already written in place. On success
// *error is not touched.
bool WriteAll(const std::string& folder, std::string* error)
{
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!ForceDirectories(folder)) return fail("cannot create " + folder);
    for (Fixture fixture : AllFixtures) {
        const std::string fileName = PathOf(folder, fixture);
        bool ok = false;
        try {
            // A new document for each fixture, so nothing carries over from the one before.
            VProjectDocument document;
            MakeDocument(fixture, document);
            ok = document.Save(fileName);
        } catch (const Exception&) {
            // An exception while building or saving counts as a failed write, so the caller gets
            // false and the file's name.
            ok = false;
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        if (!ok) return fail("cannot write " + fileName);
    }
    return true;
}

}  // namespace FixtureProjects
