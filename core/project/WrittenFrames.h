#pragma once
// The frames a damaged file's bytes hold, found by their pixels: a frame is
// its pixel leaf, wherever damage left its head, and two leaves of the same
// pixels are one frame written twice. What the load tells lost of them is
// what the project holds no frame of (LoadAccount.h).
#include <cstdint>
#include <functional>
#include <vector>

#include "core/project/ItemExtents.h"
#include "core/records/Frame.h"

struct VWrittenFrame {
    // Its pixel leaf, or for a frame whose pixels no longer read whole, its
    // head (Length 0).
    std::int64_t At = 0;
    std::uint32_t Length = 0;
    // A frames list's header lies before it among the bytes searched:
    // where none does, the frame was put in among other parts.
    bool Listed = false;
};

struct VFramesWritten {
    std::vector<VWrittenFrame> Frames;
    // Frames that damage wiped out whole, heads and pixels.
    std::int64_t Wiped = 0;

    std::int64_t Count() const { return std::int64_t(Frames.size()) + Wiped; }
};

// The frames written in the bytes `pieces`, found by content: each pixel
// leaf of a frame's data (in any of its modes) that reads whole inside one
// of them; each frame head (a FRAME header whose parts reach its info, or
// one the file's end cut where a frame ended) that no such leaf follows;
// and, where damage wiped frames out whole, as many as the bytes of no
// element between two frames hold room for. Pixel bytes are passed over
// unread. `progress` is called between the pieces of the search.
VFramesWritten FramesWritten(TStream* stream, const std::vector<VByteRange>& pieces,
                             const std::function<void()>& progress);

// What tells frames' pixels apart: the bytes of the pixel leaf at `frame`
// as the file holds them, or of a frame's data plane as it would write
// them, taken a piece at a time. 0 for a leaf that cannot be read.
std::uint64_t PixelsKey(TStream* stream, const VWrittenFrame& frame);
std::uint64_t PixelsKey(const VFrame& frame);
