#pragma once
// What a damaged file's load tells, drawn from the file's census and what
// the project kept of it: every item the census found is in the project or
// named as lost, every frame is in its own thermogram or counted lost under
// that thermogram's name, and "Nothing was lost" is said only when census
// minus kept is nothing. No count comes from the mends the readers made.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/project/ItemExtents.h"
#include "core/records/FramesList.h"
#include "core/tags/LoadReport.h"

// What the read of one extent (an item's, or a gap's) put into the project.
struct VKeptExtent {
    bool Kept = false;
    std::string Name;
    // The frames of the thermogram it kept, or null.
    const VFramesList* Frames = nullptr;
};

struct VLoadAccount {
    // Census items not in the project, by name (or place among the items).
    std::vector<std::string> LostItems;
    // Frames lost, by the thermogram they were written in; those of no
    // thermogram under an empty name.
    std::vector<std::pair<std::string, int>> LostFrames;
    // Items inside another's extent kept as themselves.
    int ItemsPutBack = 0;
    // Items kept whose stated length was not believed or whose head was
    // mended.
    int Mended = 0;
    // Bytes of no item that gave nothing.
    int LostStretches = 0;
    // The file ends inside its last element.
    bool Cut = false;

    int FramesLost() const;
    bool Lost() const { return FramesLost() > 0 || !LostItems.empty() || LostStretches > 0; }
};

// `items` and `gaps` parallel the extents' items and gaps. `place` is the
// place among the file's items of the first census item (from 1).
// `keptInProject` tells whether a thermogram of the project holds a frame
// of the pixels whose PixelsKey (WrittenFrames.h) is given. `progress` is
// called between the frames a walk passes over.
VLoadAccount DrawLoadAccount(const VFileCensus& census, const VItemExtents& extents,
                             const std::vector<VKeptExtent>& items, const std::vector<VKeptExtent>& gaps,
                             TStream* stream, int place, const std::function<bool(std::uint64_t)>& keptInProject,
                             const std::function<void()>& progress);

// The message's summary: the account's lines, with what the readers told
// of the parts inside the items kept (`readers`: their counts, without the
// frames and items they counted lost, which the account tells), the parts
// left out that no reader counted (`untold`: records the tree did not take,
// leaves their items' bytes show lost) and the frames kept in thermograms
// rebuilt from their frames.
std::string AccountSummary(const VLoadAccount& account, const TLoadReport::Counts& readers, int untold,
                           int recoveredFrames);
