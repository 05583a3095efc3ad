#pragma once
// The project file's signature and whole elements on streams.
#include <cstdint>
#include <functional>

#include "core/tags/TagElement.h"
#include "platform/base/Stream.h"

// True when n <= 0 or the first n bytes of a and b agree.
bool BytesEqual(const void* a, const void* b, int n);

// Reads the 8-byte signature and gives the project file version: 3 for
// "BRAQ QM3" (the one written), 1 for "BRAQ QM2", 2 for "BRAQ QM5", 0 for a
// null stream, a short read or anything else.
int ReadProjectSignature(TStream* stream);
// The signature that new project files start with.
constexpr char ProjectSignature[] = "BRAQ QM3";

// Reads exactly count bytes, in pieces since stream counts are ints; false
// on a short read.
bool ReadStreamExactly(TStream* stream, byte* dest, std::uint32_t count);
// The same for the `count` bytes at `at`; no seek where the stream is
// there already.
bool ReadStreamAt(TStream* stream, std::int64_t at, byte* dest, std::uint32_t count);

// One whole element from the stream's position into a new buffer that the
// caller releases with TagFree; null for a null stream, a short read, a
// length below 8 or one larger than what remains in the stream (checked
// before anything is allocated), or a stream error. Never throws.
byte* ReadTagFromStream(TStream* stream);
// The same for a caller that has read the element's 8-byte header already:
// the rest of the element follows at the stream's position.
byte* ReadTagAfterHeader(TStream* stream, const byte* header);

// Moves the stream to the first position after `from` where an element
// starts whose tag is `tag`, whose length fits the rest of the stream and
// whose first child is tagged `firstChild`: the way past a damaged element
// to the next one of a run. False, with the stream at its end, when there
// is none. Reads the stream in pieces, calling `between` (may be empty)
// after each, with the stream behind the piece; never throws.
bool SeekElementInStream(TStream* stream, std::int64_t from, std::uint32_t tag, std::uint32_t firstChild,
                         const std::function<void()>& between = {});
// The same search for any rule: the first position from `from` on where
// an element tagged `tag` starts whose first `probe` bytes (fewer where
// the stream ends sooner, at least 12) `accept` takes, given how many are
// at hand and how many bytes the stream holds from there.
using TElementProbe = std::function<bool(const byte* head, int n, std::int64_t left)>;
bool SeekProbedElementInStream(TStream* stream, std::int64_t from, std::uint32_t tag, int probe,
                               const TElementProbe& accept, const std::function<void()>& between = {});

// Writes the whole element; its length when every byte was taken, else 0
// (null stream or element, a length below 8, a short write, a stream error).
std::uint32_t WriteTagToStream(TStream* stream, const byte* element);
