#pragma once
// Small projects with exactly known temperatures, for tests of the analysis
// and output windows (graphs, exports, reports, fire analysis). Each fixture
// is one project file holding a project root and one thermogram at level 1:
//
//   Areas          "areas.vpr"     one 64 x 48 frame, T = 20 + 0.5 x + 0.25 y;
//                                  an area of every kind (the polygon has 5
//                                  vertices), a photo, a voice memo and the
//                                  four parameters the report templates name.
//   Sequence       "sequence.vpr"  12 frames of 64 x 48, 1 s apart from
//                                  SequenceStart, T = 20 + 0.25 x + 0.125 y + f
//                                  in frame f; a rectangle and a point area.
//   RepeatedStamp  "repeated.vpr"  the same sequence, but frame
//                                  RepeatedFrame carries the stamp of the
//                                  frame before it.
//   Uniform        "uniform.vpr"   6 frames of 384 x 288, 1 s apart, every
//                                  pixel of frame f at 30 + 10 f degrees C;
//                                  10 mm per pixel.
//   Large          "large.vpr"     4 frames of 640 x 480, 1 s apart, pixel
//                                  (x, y) of frame f at LargeTemperature:
//                                  30 + 10 f degrees C in the top-left
//                                  384 x 288 block, 100 degrees more
//                                  outside it; 10 mm per pixel.
//
// Every record reads its samples through a linear calibration (raw code
// 128 (T + 128)) with emissivity 1 at 1 m, so the temperatures above come
// back exactly from the record's own conversion. Deterministic: the same
// bytes on every run.
#include <memory>
#include <string>

#include "platform/base/DateTime.h"

class VProjectDocument;
class VQuirnRecord;

namespace FixtureProjects {

enum class Fixture { Areas, Sequence, RepeatedStamp, Uniform, Large };
constexpr Fixture AllFixtures[] = {Fixture::Areas, Fixture::Sequence, Fixture::RepeatedStamp, Fixture::Uniform,
                                   Fixture::Large};

constexpr int SmallWidth = 64;
constexpr int SmallHeight = 48;
constexpr int SequenceFrames = 12;
// The frame of RepeatedStamp whose stamp equals the one before it.
constexpr int RepeatedFrame = 6;
constexpr int UniformWidth = 384;
constexpr int UniformHeight = 288;
constexpr int UniformFrames = 6;
constexpr int LargeWidth = 640;
constexpr int LargeHeight = 480;
constexpr int LargeFrames = 4;
// Millimetres per pixel: the uniform and large sequences and the others.
constexpr float UniformScale = 10.0f;
constexpr float SmallScale = 1.0f;
// The calibration's measuring range, degrees Celsius.
constexpr float RangeMin = -20.0f;
constexpr float RangeMax = 250.0f;

// The record parameters of the Areas thermogram that the report templates
// look up, in this order, with their values (UTF-8, as the program writes
// parameter text).
constexpr const char* ReportParamNames[4] = {"Miejsce", "Nazwa_urządzenia", "Informacje", "Obciążenie"};
constexpr const char* ReportParamValues[4] = {"Hala B2", "Pompa zasilająca P-3", "Łożysko od strony napędu",
                                              "75 %"};

// The record's name in its project ("AREAS", "SEQ12", "SEQ12R", "UNIFORM",
// "LARGE")
// and the project's file name in a fixture folder.
const char* RecordName(Fixture fixture);
const char* FileName(Fixture fixture);
// folder/FileName(fixture); folder with or without a trailing delimiter.
std::string PathOf(const std::string& folder, Fixture fixture);

// The temperature of pixel (x, y) in frame f.
float AreasTemperature(int x, int y);
float SequenceTemperature(int x, int y, int frame);
float UniformTemperature(int frame);
float LargeTemperature(int x, int y, int frame);
// The time stamp of frame f (Areas: its only frame, f = 0).
TDateTime FrameStamp(Fixture fixture, int frame);

// The thermogram, level 1, current frame 0.
std::unique_ptr<VQuirnRecord> MakeRecord(Fixture fixture);
// The fixture's project (what was in the document before goes).
void MakeDocument(Fixture fixture, VProjectDocument& document);

// Writes every fixture into folder (created when missing), each file
// through a temporary file that replaces the target only when written whole.
// False, with a reason in *error when given, when one cannot be written.
bool WriteAll(const std::string& folder, std::string* error = nullptr);

}  // namespace FixtureProjects
