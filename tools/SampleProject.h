#pragma once
// A realistic sample project built on the data model: a project root, a
// folder of two thermograms of a synthetic scene (a still image and a
// sequence in which the object heats up), a plain-text note, a rich-text
// report and a link to a text file. Deterministic: the same bytes every run
// (but for the link's path). Tests use it as a fixture; the demo opens it.
#include <memory>
#include <string>
#include <vector>

#include "core/records/Record.h"

class VFoto;
class VFrame;
class VProjectDocument;
class VQuirnRecord;

namespace SampleProject {

constexpr int ImageWidth = 384;
constexpr int ImageHeight = 288;
constexpr int SequenceFrames = 36;
// The object's temperature in the still image and over the sequence.
constexpr float StillObjectTemperature = 62.0f;
constexpr float SequenceStartTemperature = 35.0f;
constexpr float SequenceEndTemperature = 85.0f;
// The centre of the warm object, where the scene has the object's temperature.
constexpr int ObjectCentreX = 211;
constexpr int ObjectCentreY = 144;

// The items in tree order with their levels set; linkTarget is the path of
// the file-link item.
std::vector<std::unique_ptr<VRecord>> MakeRecords(const std::string& linkTarget);

// The document of those items (what was in it before goes).
void MakeDocument(const std::string& linkTarget, VProjectDocument& document);

// Writes the project file through the document and the linked text file
// beside it, each through a temporary file that replaces the target only
// when it was written whole.
// False, with a reason in *error when given, when either cannot be written.
bool Write(const std::string& fileName, std::string* error = nullptr);

// The still thermogram (it has an area with an emissivity of its own) with
// its frame tiled up to width x height: a large image of realistic content
// for benchmarks and whole-image tests.
std::unique_ptr<VQuirnRecord> TiledStillThermogram(int width, int height);

// Writes a project of one long sequence: a root and TiledStillThermogram's
// record with its frame repeated `frames` times. The file is written frame
// by frame, so a project of a gigabyte costs one frame's memory to make.
// False when it cannot be written whole or would not fit one element.
bool WriteLongSequence(const std::string& fileName, int frames, int width, int height);

// Damage that a disk or a careless tool leaves in such a file: its info's
// length 0, its calibration's 8 bytes long, 4 KiB of zeros across the end of
// frame `frame` and the start of the next, or that frame's length 64 KiB
// long.
enum class SequenceDamage { InfoLengthZero, CalibLengthLong, ZeroedAcrossFrames, FrameLengthLong };
// Puts the damage into a file that WriteLongSequence wrote; false when the
// file is not laid out as one or `frame` has no next frame.
bool DamageLongSequence(const std::string& fileName, SequenceDamage damage, int frame);

// A frame cut to the 8 x 6 window around the sample's object, and a photo
// cut to 4 x 3 pixels: a sample of these loads thousands of times a second,
// and its elements are the sample's.
void CropFrame(VFrame& frame);
void CropFoto(VFoto& foto);

// The name of the text file that the link item points to, beside the project.
std::string LinkedFileName(const std::string& projectFileName);

}  // namespace SampleProject
