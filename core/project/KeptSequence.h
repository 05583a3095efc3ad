#pragma once
// A sequence file that the camera kept because no project took its frames
// (core/records/SequenceFrames.h), opened the way a project file is.
#include <memory>
#include <string>

#include "core/records/Record.h"
#include "platform/base/Stream.h"

// The thermogram of the file's frames, named after the file, at level 1
// and dated by its first frame, with the calibration, parameters and view
// the camera had when the file keeps them (camera/SequenceFile.h); a file
// that keeps none is told to the user, whose view of it shows no
// temperatures. Null for a stream that does not begin with the sequence
// marker or holds no frame that reads. A file that ends in
// damage gives the frames before the damage, which is reported to the open
// load report. External values are kept as the capture keeps them. The
// stream is left at its end. Never throws.
std::unique_ptr<VRecord> ReadKeptSequence(TStream& stream, const std::string& fileName);
