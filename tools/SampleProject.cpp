/*
 * Builds a small thermography project from constants and seeded noise, saves it, and makes long or
 * damaged files for testing. MakeRecords assembles the records in tree order, drawing on helpers
 * that compute the scene's temperatures, turn them into raw codes and fill in the areas, photo and
 * memo; MakeDocument places them in a document and Write saves that beside the linked checklist.
 * The frames are drawn on first use and shared by later calls. WriteLongSequence and
 * DamageLongSequence work on bytes instead: both rely on 8-byte element headers whose length field
 * starts at byte 4 and counts the header too. TiledStillThermogram supplies the frame that a long
 * sequence repeats.
 */
#include "tools/SampleProject.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "core/device/CameraModels.h"
#include "core/project/ProjectDocument.h"
#include "core/records/FileLinkRecord.h"
#include "core/records/ProjectRecord.h"
#include "core/records/QuirnRecord.h"
#include "core/records/RecordFactory.h"
#include "core/tags/Tags.h"
#include "core/records/TextRecords.h"
#include "platform/base/DateTime.h"
#include "platform/base/Exception.h"
#include "platform/base/Files.h"
#include "platform/base/Numeric.h"
#include "platform/base/Stream.h"

namespace SampleProject {

namespace {

constexpr float kEmissivity = 0.95f;
constexpr float kAmbient = 21.0f;
constexpr std::uint16_t kPaletteId = 1;

// xorshift64*: the same noise on every platform and library.
class Noise {
public:
    // The seed must not be zero: shifts and exclusive-ors of a zero state give zero again, so
    // Uniform() would return 0 for good.
    explicit Noise(std::uint64_t seed) : state_(seed) {}
    double Uniform()
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        // The multiplication scrambles only the output and is not fed back into the state.
        // Dropping 11 bits leaves 53, as many as a double holds exactly, so the result lies in [0,
        // 1) and never reaches 1.
        return double((state_ * 0x2545F4914F6CDD1Dull) >> 11) / double(1ull << 53);
    }
    // Roughly normal (a sum of four uniforms), mean 0.
    double Normal(double sigma) { return (Uniform() + Uniform() + Uniform() + Uniform() - 2.0) * sigma * 1.7320508; }

private:
    std::uint64_t state_;
};

// A bolometer camera's range: raw code 256 i reads Table[i], kept in
// tenths so the stored table is the one the samples were made with.
VCalib MakeCalib()
{
    VCalib calib;
    calib.Model = 0;
    calib.Range = 0;
    calib.Lens = 0;
    calib.TMin = -20.0f;
    calib.TMax = 150.0f;
    calib.NucLevel = 16384;
    calib.VFid0 = 3.125f;
    calib.VSkim0 = 2.412f;
    calib.TFpa0 = 30.0f;
    calib.TLen0 = 26.5f;
    calib.TSht0 = 27.0f;
    calib.TOpt0 = 26.8f;
    calib.TCas0 = 27.4f;
    calib.AAtm = -0.047f;
    calib.BAtm = 2.0f;
    calib.DeviceType = std::int8_t(cmQM3);
    calib.DeviceSerial = 31207;
    calib.FpaSerial = 884421;
    calib.SoftVer = 205;
    calib.DeviceVer = 103;
    for (int i = 0; i < VCalib::TableSize; ++i) {
        // The curve runs from -40 at i = 0 to 200 at i = 255; i = 128 gives 93.59, stored as 93.6.
        // Its steps shrink towards the hot end but stay near 0.8 or above, so rounding to tenths
        // cannot make two neighbours equal and the table can be searched backwards from
        // temperature to code.
        const double t = -40.0 + 240.0 * std::pow(i / 255.0, 0.85);
        calib.Table[i] = float(std::round(t * 10.0) / 10.0);
    }
    return calib;
}

// Emissivity and ambient are the same constants that RawOf and MakeFrame use to make the pixels.
// Change them in one place only and the temperatures computed from the samples drift away from the
// painted scene.
VMeasureParams MakeMeasureParams()
{
    VMeasureParams params;
    params.Emis = kEmissivity;
    params.TAmb = kAmbient;
    params.TAtm = kAmbient;
    params.RHum = 0.45f;
    params.Dist = 1.0f;  // the atmosphere passes everything at this distance
    params.Scale = 1.0f;
    return params;
}

// The scene's temperature: a wall with a smooth gradient and a warm
// elliptical object whose centre is objectT.
double SceneTemperature(int x, int y, double objectT)
{
    // The wall goes from 18.5 in the top left corner to just under 24 in the bottom right. The
    // floating-point factor comes first, so that x / ImageWidth is never an integer division,
    // which would give 0.
    const double background = 18.5 + 4.0 * x / ImageWidth + 1.5 * y / ImageHeight;
    const double dx = (x - ObjectCentreX) / 60.0;
    const double dy = (y - ObjectCentreY) / 80.0;
    const double d2 = dx * dx + dy * dy;
    // A logistic step over the distance from the centre, where 1 is the rim of an ellipse with
    // half-axes of 60 and 80 pixels. It is nearly 1 at the centre, 0.5 on the rim and about 0.06
    // at distance 1.2, so the object has a soft edge rather than a jump.
    const double edge = 1.0 / (1.0 + std::exp((std::sqrt(d2) - 1.0) * 14.0));
    // The last factor lets the object cool outwards: on the rim 0.5 * 0.88 = 0.44 of the excess
    // over the wall is left.
    return background + (objectT - background) * edge * (1.0 - 0.12 * d2);
}

// The camera's raw code for a surface at t seen with the record's
// emissivity against the reflected ambient: eps R(t) + (1 - eps) R(ambient).
std::uint16_t RawOf(const VTempToRaw& toRaw, int ambientRaw, double t)
{
    // The mixing is done on raw codes, not on temperatures, since the two are not proportional.
    // The clamp keeps the cast to 16 bits from wrapping and keeps code 0 out of the samples.
    const double raw = kEmissivity * toRaw(float(t)) + (1.0 - kEmissivity) * ambientRaw;
    return std::uint16_t(std::clamp(RoundToInt(raw), 1, 65535));
}

// The drift, in degrees, is added to each of the camera's own temperatures, while voltages and NUC
// level stay fixed. The noise generator is the caller's and moves on with each pixel, so a frame's
// pixels depend on what was drawn before it.
VFrame MakeFrame(const VCalib& calib, double objectT, TDateTime when, double drift, Noise& noise)
{
    VFrame frame;
    frame.SetGeometry(ImageWidth, ImageHeight, TRect(0, 0, ImageWidth, ImageHeight));
    frame.DateTime = when;
    frame.TFpa = float(30.4 + drift);
    frame.TLen = float(26.9 + drift);
    frame.TOpt = float(27.1 + drift);
    frame.TSht = float(27.3 + drift);
    frame.TPcb = float(33.6 + drift);
    frame.TCas = float(27.8 + drift);
    frame.VExt = 12.05f;
    frame.VOpr = 3.3f;
    frame.VFid = 3.125f;
    frame.VSkim = 2.412f;
    frame.VGsk = 1.75f;
    frame.VBus = 5.02f;
    frame.NucLevel = 16384;
    const VTempToRaw toRaw(calib);
    // The ambient code is the same for the whole frame, so it is looked up once, outside the pixel
    // loops.
    const int ambientRaw = calib.TempToRaw(kAmbient);
    // Each pixel takes four draws, row by row; swapping the loops would give each pixel other
    // noise. With sigma 0.06 the noise stays within about 0.21 degrees, as the sum of four
    // uniforms is bounded.
    for (int y = 0; y < ImageHeight; ++y)
        for (int x = 0; x < ImageWidth; ++x)
            frame.SetPixel(x, y, RawOf(toRaw, ambientRaw, SceneTemperature(x, y, objectT) + noise.Normal(0.06)));
    return frame;
}

// The still image's frame, then the sequence's: drawing their pixels is
// most of what the sample costs, and they come out the same every time
// (the calibrations and times are the sample's constants), so they are
// drawn once.
const std::vector<VFrame>& SceneFrames(const VCalib& stillCalib, TDateTime stillTime, const VCalib& sequenceCalib,
                                       TDateTime startTime)
{
    // The lambda runs on the first call only, and its arguments are ignored on later ones, so
    // callers must pass the same calibrations and times each time. Index 0 is the still; the
    // sequence's frame i is at i + 1.
    static const std::vector<VFrame> frames = [&] {
        Noise noise(0x51C0FFEE2024ull);
        std::vector<VFrame> made;
        made.push_back(MakeFrame(stillCalib, StillObjectTemperature, stillTime, 0.0, noise));
        const double tau = 14.0, last = SequenceFrames - 1;
        for (int i = 0; i < SequenceFrames; ++i) {
            // A warm-up that starts fast and levels off. The divisor stretches it so that it is
            // exactly 0 at the first frame and 1 at the last; without it the object would stop
            // short of the end temperature. It needs at least two frames, as last = 0 would give 0
            // / 0.
            const double rise = (1.0 - std::exp(-i / tau)) / (1.0 - std::exp(-last / tau));
            const double objectT =
                SequenceStartTemperature + (SequenceEndTemperature - SequenceStartTemperature) * rise;
            const TDateTime when = IncMilliSecond(startTime, std::int64_t(i) * 1000);
            made.push_back(MakeFrame(sequenceCalib, objectT, when, 0.02 * i, noise));
        }
        return made;
    }();
    return frames;
}

// What the values mean depends on the kind, and they are stored in the order given; there must be
// no more of them than Values has room for. FLT_MAX is left in areas that have no emissivity of
// their own.
VArea MakeArea(VAreaKind kind, std::initializer_list<int> values, float emissivity = FLT_MAX)
{
    VArea area(static_cast<byte>(kind));
    area.Visible = true;
    area.Emissivity = emissivity;
    area.Count = int(values.size());
    int i = 0;
    for (int v : values) area.Values[i++] = v;
    return area;
}

// The box around the object comes first: a project file keeps no selected
// area, and a loaded list selects its first one, so the box, whose coldest
// and hottest pixels the view marks, is selected whether the records come
// from here or from the file.
void AddAreas(VQuirnRecord& record, bool withBackground)
{
    // The box reaches 6 pixels past the object's half-axes of 60 and 80 on each side, so it holds
    // some cool wall as well as the hot centre.
    VArea box =
        MakeArea(AREA_RECTANGLE, {ObjectCentreX - 66, ObjectCentreY - 86, ObjectCentreX + 66, ObjectCentreY + 86});
    VArea spot = MakeArea(AREA_POINT, {ObjectCentreX, ObjectCentreY});
    VArea line = MakeArea(AREA_LINE, {40, ObjectCentreY, 360, ObjectCentreY});
    record.Areas.Add(box, true);
    record.Areas.Add(spot, false);
    record.Areas.Add(line, false);
    if (withBackground) {
        // A painted patch of the wall with its own emissivity.
        VArea patch = MakeArea(AREA_ELLIPSE, {70, 60, 60, 40}, 0.9f);
        record.Areas.Add(patch, false);
    }
}

// The record comes back without frames, areas, photo or memo, which MakeRecords adds. Level 2 puts
// it below the folder, which has level 1.
std::unique_ptr<VQuirnRecord> MakeThermogram(const char* name, TDateTime when)
{
    auto record = std::make_unique<VQuirnRecord>();
    record->Info.Name.Set(name);
    record->Info.DateTime = when;
    record->Info.Level = 2;
    record->Calib = MakeCalib();
    record->MeasureParams = MakeMeasureParams();
    record->ViewParams.PaletteId = kPaletteId;
    return record;
}

// A visible-light view of the same scene: a pale wall and a dark blue motor.
void AddPhoto(VFoto& foto)
{
    const int w = 320, h = 240;
    foto.Clear();
    foto.PixelFormat = VFoto::FormatRGB0;
    foto.Width = w;
    foto.Height = h;
    foto.LeftTop = TPoint(0, 0);
    foto.RightTop = TPoint(w, 0);
    foto.LeftBottom = TPoint(0, h);
    foto.RightBottom = TPoint(w, h);
    foto.Data.resize(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Photo pixels are scaled to thermal image coordinates and tested against the same
            // ellipse as in SceneTemperature, so the object lies at the same place in both
            // pictures.
            const double dx = (x * double(ImageWidth) / w - ObjectCentreX) / 60.0;
            const double dy = (y * double(ImageHeight) / h - ObjectCentreY) / 80.0;
            const bool object = dx * dx + dy * dy < 1.0;
            // Integer arithmetic takes the shade from 200 in the top row to 171 in the bottom one;
            // even less 20 it fits a byte.
            const int shade = 200 - 30 * y / h;
            byte* p = &foto.Data[(std::size_t(y) * w + x) * 4];
            p[0] = byte(object ? 30 : shade);
            p[1] = byte(object ? 50 : shade - 8);
            p[2] = byte(object ? 110 : shade - 20);
            p[3] = 0;
        }
}

// A short spoken-memo stand-in: a falling two-tone signal with fade in and out.
void AddMemo(VAudio& audio)
{
    constexpr int rate = 8000;
    audio.SampleRate = rate;
    // 8000 * 6 / 5 is 9600 samples, or 1.2 seconds. The fade-out below has that 1.2 written in, so
    // the two must change together.
    audio.Samples.resize(rate * 6 / 5);
    const double pi = 3.14159265358979;
    for (std::size_t i = 0; i < audio.Samples.size(); ++i) {
        const double t = double(i) / rate;
        // Each fade lasts 50 ms, as t * 20 reaches 1 at t = 0.05.
        const double envelope = std::min({1.0, t * 20.0, (1.2 - t) * 20.0});
        // The phase (440 - 60 t) t makes the heard pitch its derivative, 440 - 120 t: it falls
        // from 440 Hz to 296 Hz at the end. The peak is at most 6000 * 1.3 = 7800, well inside 16
        // bits.
        const double v = 6000.0 * envelope * (std::sin(2 * pi * (440 - 60 * t) * t) + 0.3 * std::sin(2 * pi * 880 * t));
        // Even samples: the stored element keeps the upper 15 bits.
        audio.Samples[i] = std::int16_t(RoundToInt(v) & ~1);
    }
}

// The literals are split after the degree sign's UTF-8 bytes because a hex escape takes in every
// hex digit that follows: joined up, the C would become part of the escape.
const char kNotes[] =
    "Boiler room inspection, 14 May 2024\r\n"
    "Camera QM3, serial 31207, standard lens\r\n"
    "Feed pump motor runs warm: 62 \xC2\xB0"
    "C at the bearing side (IR000001).\r\n"
    "Sequence IR000002 follows the start-up: 35 \xC2\xB0"
    "C to 85 \xC2\xB0"
    "C within 35 s.\r\n"
    "Emissivity 0.95 (painted steel), ambient 21 \xC2\xB0"
    "C, distance 1 m.\r\n";

const char kReport[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n"
    "\\pard\\f0\\fs24\\b Findings\\b0\\par\r\n"
    "The feed pump motor is \\b 62 \\'b0C\\b0  at the bearing side, 40 K above the wall.\\par\r\n"
    "Recommendation: check the bearing lubrication within two weeks.\\par\r\n"
    "}";

const char kChecklist[] =
    "Inspection checklist\n"
    "- feed pump motor: bearing side warm, see IR000001\n"
    "- start-up sequence: IR000002\n"
    "- next inspection: November\n";

}  // namespace

// The folder part must keep its trailing separator, since the name is joined straight to it.
std::string LinkedFileName(const std::string& projectFileName)
{
    return ExtractFilePath(projectFileName) + "Inspection checklist.txt";
}

// Order and Info.Level together describe the tree: the root at 0, the folder at 1 with both
// thermograms at 2 after it, then notes, report and link back at 1. Moving a record may therefore
// change its parent.
std::vector<std::unique_ptr<VRecord>> MakeRecords(const std::string& linkTarget)
{
    const TDateTime day = EncodeDate(2024, 5, 14);
    std::vector<std::unique_ptr<VRecord>> records;

    auto root = std::make_unique<VProjectRecord>();
    root->Info.Name.Set("Sample project");
    root->Info.DateTime = day + EncodeTime(10, 20, 0, 0);
    root->Info.Level = 0;
    root->Info.AddParam("Customer", "Northwind Dairy");
    root->Info.AddParam("Site", "Boiler room B2");
    records.push_back(std::move(root));

    auto folder = std::make_unique<VFolderRecord>();
    folder->Info.Name.Set("Boiler room");
    folder->Info.DateTime = day + EncodeTime(10, 25, 0, 0);
    folder->Info.Level = 1;
    records.push_back(std::move(folder));

    // The still image: photo, voice memo, four areas, an isotherm.
    const TDateTime stillTime = day + EncodeTime(10, 32, 7, 0);
    auto still = MakeThermogram("IR000001", stillTime);
    still->Info.AddParam("Operator", "J. Novak");
    still->ViewParams.SetSubRange(15.0f, 70.0f, still->Calib.TMin, still->Calib.TMax);
    still->ViewParams.IsoEnabled = true;
    still->ViewParams.IsoValue = 60.0f;
    still->ViewParams.IsoRange = 2.0f;
    AddPhoto(still->Foto);
    AddMemo(still->Audio);
    AddAreas(*still, true);
    const TDateTime startTime = day + EncodeTime(10, 41, 0, 0);
    auto sequence = MakeThermogram("IR000002", startTime);
    // Both thermograms must exist by now, because their calibrations are needed here; the still is
    // moved into the list only afterwards, which leaves its pointer null.
    const std::vector<VFrame>& frames = SceneFrames(still->Calib, stillTime, sequence->Calib, startTime);
    still->Frames.Add(frames[0]);
    records.push_back(std::move(still));

    // The sequence: one frame a second while the motor warms up, shown over
    // one range from the cool wall to beyond the motor's end temperature so
    // that the warming shows in the colours.
    sequence->ViewParams.SetSubRange(20.0f, 90.0f, sequence->Calib.TMin, sequence->Calib.TMax);
    AddAreas(*sequence, false);
    // The offset of one skips the still's frame at index 0.
    for (int i = 0; i < SequenceFrames; ++i) sequence->Frames.Add(frames[std::size_t(i) + 1]);
    sequence->Frames.SetCurrentIndex(0);
    records.push_back(std::move(sequence));

    auto notes = std::make_unique<VPlainTextRecord>();
    notes->Info.Name.Set("Inspection notes");
    notes->Info.DateTime = day + EncodeTime(11, 2, 0, 0);
    notes->Info.Level = 1;
    notes->FontColor = 0x000080;
    notes->BackColor = 0xE0FFFF;
    notes->Text.Set(kNotes);
    records.push_back(std::move(notes));

    auto report = std::make_unique<VRichTextRecord>();
    report->Info.Name.Set("Findings");
    report->Info.DateTime = day + EncodeTime(11, 10, 0, 0);
    report->Info.Level = 1;
    report->SetData(kReport);
    records.push_back(std::move(report));

    auto link = std::make_unique<VFileLinkRecord>();
    link->Info.Name.Set("Inspection checklist");
    link->Info.DateTime = day + EncodeTime(11, 15, 0, 0);
    link->Info.Level = 1;
    link->FileName.Set(linkTarget);
    records.push_back(std::move(link));
    return records;
}

void MakeDocument(const std::string& linkTarget, VProjectDocument& document)
{
    document.Clear();
    VProjectBuilder builder(document);
    // The temporary list lives until the loop ends, so each record stays valid while the builder
    // places it.
    for (auto& record : MakeRecords(linkTarget)) builder.Place(record);
}

// Returns false on failure and, if error is not null, says which file could not be written; on
// success error is left untouched.
bool Write(const std::string& fileName, std::string* error)
{
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const std::string linkTarget = LinkedFileName(fileName);
    // The checklist goes first, so the project is not saved if its link target cannot be written.
    // If the project fails afterwards, the checklist stays on disk.
    if (!WriteFileReplacing(linkTarget, kChecklist)) return fail("cannot write " + linkTarget);

    bool ok = false;
    try {
        VProjectDocument document;
        MakeDocument(linkTarget, document);
        // Save can fail by its return value or by throwing; both end in the same message.
        // Exceptions other than the two caught here pass on to the caller.
        ok = document.Save(fileName);
    } catch (const Exception&) {
        ok = false;
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) return fail("cannot write " + fileName);
    return true;
}

namespace {

// Serializes one record into a string of exactly the size it announces; an empty string means
// failure. The level is set on the caller's record and stays changed.
std::string ElementOf(VRecord& record, std::uint32_t level)
{
    record.Info.Level = level;
    std::string bytes(std::size_t(GetRecordTagSize(&record)), '\0');
    if (bytes.empty() || MakeRecordTag(&record, reinterpret_cast<byte*>(bytes.data()), int(bytes.size())) !=
                             int(bytes.size()))
        return {};
    return bytes;
}

}  // namespace

// Serializes a thermogram with one frame, corrects the two lengths that enclose the frames, and
// writes that frame over and over. Memory use therefore does not grow with the number of frames.
bool WriteLongSequence(const std::string& fileName, int frames, int width, int height)
{
    if (frames < 1) return false;
    VProjectRecord root;
    root.Info.Name.Set("Long sequence");
    const std::unique_ptr<VQuirnRecord> thermogram = TiledStillThermogram(width, height);
    if (!thermogram) return false;
    const std::string rootElement = ElementOf(root, 0), one = ElementOf(*thermogram, 1);
    // The frame list is the last part of a thermogram's element and holds
    // the one frame.
    const std::size_t frameSize = std::size_t(thermogram->GetCurrentFrame()->GetTagSize());
    if (rootElement.empty() || one.size() < frameSize + 8) return false;
    // The bytes of the record before the frame list's header. If the element has 1500 bytes and
    // the frame 1000, the prefix is 492; three frames then give a list length of 3008 and a record
    // length of 3500.
    const std::size_t prefix = one.size() - frameSize - 8;
    // Widened to 64 bits before multiplying, so a large frame count cannot wrap and slip past the
    // limit below, which keeps the record's length within a signed 32-bit value.
    const std::uint64_t listLength = 8 + std::uint64_t(frames) * frameSize;
    if (prefix + listLength > 0x7FFFFFFF) return false;
    std::string head = std::string("BRAQ QM3") + rootElement + one.substr(0, prefix + 8);
    // Skips the 8 signature bytes and the root. The pointer leads into head's buffer, so head must
    // not be resized while it is in use.
    byte* record = reinterpret_cast<byte*>(head.data()) + 8 + rootElement.size();
    TagPutHeader(record, 8, Tag::RECORD, std::uint32_t(prefix + listLength));
    TagPutHeader(record + prefix, 8, Tag::FRAMESLIST, std::uint32_t(listLength));
    const std::string frame = one.substr(prefix + 8);
    TFileStream* raw = nullptr;
    try {
        raw = new TFileStream(fileName, fmCreate);
    } catch (const std::exception&) {
        return false;
    }
    std::unique_ptr<TFileStream> stream(raw);
    bool ok = stream->Write(head.data(), int(head.size())) == int(head.size());
    // A short write ends the loop and makes the result false; the part already written stays in
    // the file.
    for (int i = 0; ok && i < frames; ++i) ok = stream->Write(frame.data(), int(frame.size())) == int(frame.size());
    return ok;
}

// Expects the layout that WriteLongSequence writes, with frames of equal size, and changes the
// file in place without altering its size. The frame counts from 0.
bool DamageLongSequence(const std::string& fileName, SequenceDamage damage, int frame)
{
    std::unique_ptr<TFileStream> stream;
    try {
        stream = std::make_unique<TFileStream>(fileName, fmOpenReadWrite);
    } catch (const std::exception&) {
        return false;
    }
    const std::int64_t size = stream->Size();
    byte header[TagHeaderSize];
    // Fills the shared header buffer and returns false where a whole header does not fit in the
    // file. Each call replaces what the last one read.
    const auto headerAt = [&](std::int64_t at) {
        return at >= 0 && at + TagHeaderSize <= size && stream->Seek(at, soFromBeginning) == at &&
               stream->Read(header, TagHeaderSize) == TagHeaderSize;
    };
    const auto write = [&](std::int64_t at, const void* bytes, int count) {
        return stream->Seek(at, soFromBeginning) == at && stream->Write(bytes, count) == count;
    };
    // The signature, the root, then the sequence's parts up to its list.
    if (!headerAt(8)) return false;
    const std::int64_t sequence = 8 + std::int64_t(TagGetLength(header));
    std::int64_t info = 0, calib = 0, list = 0;
    for (std::int64_t at = sequence + TagHeaderSize; !list && headerAt(at); at += TagGetLength(header)) {
        // A length shorter than a header would stall the walk, with zero looping for ever. So a
        // file already given InfoLengthZero is refused on a second call.
        if (TagGetLength(header) < std::uint32_t(TagHeaderSize)) return false;
        if (TagGetId(header) == Tag::RECORDINFO) info = at;
        if (TagGetId(header) == Tag::CALIB) calib = at;
        if (TagGetId(header) == Tag::FRAMESLIST) list = at;
    }
    // Zero can mean "not found" because offset 0 belongs to the signature. The last check leaves
    // the first frame's header in the buffer, from which the frame size is read next.
    if (!info || !calib || !list || !headerAt(list + TagHeaderSize) || TagGetId(header) != Tag::FRAME) return false;
    const std::int64_t frameSize = TagGetLength(header);
    const std::int64_t at = list + TagHeaderSize + frameSize * frame;
    // The following frame must be in the file too, since the damage may reach into it: of ten
    // frames, 0 to 8 are accepted.
    if (frame < 0 || at + 2 * frameSize > size) return false;
    switch (damage) {
    case SequenceDamage::InfoLengthZero: {
        const byte zero[4] = {};
        return write(info + 4, zero, 4);
    }
    case SequenceDamage::CalibLengthLong: {
        byte length[4];
        // The buffer holds a frame's header by now, so the calibration's has to be read again.
        if (!headerAt(calib)) return false;
        // Eight bytes more make the calibration claim the header of the element behind it.
        TagStoreU32(length, TagGetLength(header) + 8);
        return write(calib + 4, length, 4);
    }
    case SequenceDamage::ZeroedAcrossFrames: {
        const std::string zeros(4096, '\0');
        // Half of the zeros fall on this frame's end and half on the next one's start, wiping that
        // frame's header. With frames of 10000 bytes they run from 7952 to 12048, counted from
        // this frame's start.
        return write(at + frameSize - 2048, zeros.data(), int(zeros.size()));
    }
    case SequenceDamage::FrameLengthLong: {
        byte length[4];
        // 65536 bytes too long, so the frame claims bytes that belong to what follows.
        TagStoreU32(length, std::uint32_t(frameSize) + (64 << 10));
        return write(at + 4, length, 4);
    }
    }
    return false;
}

std::unique_ptr<VQuirnRecord> TiledStillThermogram(int width, int height)
{
    std::unique_ptr<VQuirnRecord> record;
    for (auto& r : MakeRecords("checklist.txt"))
        if (auto* q = dynamic_cast<VQuirnRecord*>(r.get()); q && q->Info.Name.Text() == "IR000001") {
            // Ownership passes from the list to the result; without the release, both would delete
            // the record.
            r.release();
            record.reset(q);
        }
    // A copy, because the record's frames are cleared below. The new frame starts as a copy too,
    // so it keeps the still's time and camera temperatures.
    const VFrame source = *record->GetCurrentFrame();
    VFrame frame = source;
    frame.SetGeometry(width, height, TRect(0, 0, width, height));
    bool ok = false;
    // The remainders repeat the still in both directions, x = source.Width reading column 0 again.
    // They also keep each read inside the source, so ok is not looked at.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) frame.SetPixel(x, y, source.GetPixel(x % source.Width, y % source.Height, ok));
    record->Frames.Clear();
    record->Frames.Add(frame);
    return record;
}

// Keeps 8 by 6 samples around the object's centre while Width and Height stay those of the full
// image. The samples are indexed by full rows, so the frame must not have been cropped before.
void CropFrame(VFrame& frame)
{
    const TRect window(ObjectCentreX - 4, ObjectCentreY - 3, ObjectCentreX + 4, ObjectCentreY + 3);
    VSamplePlane samples;
    for (int y = window.top; y < window.bottom; ++y)
        for (int x = window.left; x < window.right; ++x)
            samples.push_back(frame.Samples[std::size_t(y * frame.Width + x)]);
    frame.Left = window.left;
    frame.Top = window.top;
    frame.Right = window.right;
    frame.Bottom = window.bottom;
    frame.Samples = samples;
}

void CropFoto(VFoto& foto)
{
    if (foto.Data.empty()) return;
    // Bytes per pixel come from the old size and must be worked out before it changes: 307200 /
    // (320 * 240) = 4 for the sample's photo. The resize then keeps the buffer's first 12 pixels,
    // which come from the top row, not a 4 by 3 window.
    const std::size_t pixel = foto.Data.size() / std::size_t(foto.Width * foto.Height);
    foto.Data.resize(4 * 3 * pixel);
    foto.Width = 4;
    foto.Height = 3;
}

}  // namespace SampleProject
