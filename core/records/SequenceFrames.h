#pragma once
// The temporary file a sequence is recorded into, and its reader: the
// marker "BRAQ TMP", then for every frame the FRAME element exactly as the
// camera sent it, followed by the external sensor values A and B as
// little-endian IEEE floats (FLT_MAX: none). There is no count, index or
// trailer. The camera writes it (camera/SequenceFile.h); the camera and the
// project load read it.
#include <cstdint>
#include <functional>

class TStream;
class VFramesList;

constexpr char SequenceFileMarker[8] = {'B', 'R', 'A', 'Q', ' ', 'T', 'M', 'P'};
// The largest element the read-back takes: a frame of 2560 x 1920 samples
// with its information fits well inside.
constexpr std::uint32_t SequenceMaxElement = 10u * 1024u * 1024u;

// Reads the elements behind the marker into frames (each becomes the
// current frame). An element that does not read as a frame is skipped
// together with its external values. With keepExternal, each value within
// -32.0..1800.0 degrees Celsius is stored in its frame. False on a read
// error (an element length below 8 or beyond the file's end or the largest
// element, a file ending inside a frame's values, memory running out); the
// frames read until then are left in frames. step, when given, is called
// after each element with the bytes read so far and the file's size.
using SequenceReadStep = std::function<void(std::int64_t read, std::int64_t size)>;
bool ReadSequenceFrames(TStream& stream, bool keepExternal, VFramesList& frames, const SequenceReadStep& step = {});
