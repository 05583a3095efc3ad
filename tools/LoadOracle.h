#pragma once
// The judge of a damaged file's load: what the damage left whole must come
// back, and the message must tell the truth about the rest.
//
// Items are matched to the reference's by what they hold (their whole
// leaves and frames, in file order), not by kind and name, so that an item
// holding another's frames is seen. Then:
//  - every whole leaf of an item kept is in it with its bytes, or told lost
//    on a line of that item naming the leaf's part;
//  - every frame whose pixels are whole is in the item it was written in,
//    and no item holds frames that were not written in it;
//  - the frames told lost under each name are those missing from the items
//    of that name, the items told lost are those missing, by name;
//  - "Nothing was lost" only when all of the above came back, and the cut
//    line exactly when the file ends inside an item.
#include <cstdint>
#include <string>

#include "tools/ProjectDamages.h"

namespace LoadOracle {

// Every untrue thing of the load whose project was saved as `saved` with
// the message box text `message`; empty when the load was true. A load
// that gave no project (`loaded` false) is true only where the damage hit
// the file's signature.
std::string Faults(const ProjectDamages::Damaged& damaged, bool loaded, const std::string& saved,
                   const std::string& message);

// Whether the work a damaged load counted stays within a small multiple of
// its file's size and element count; otherwise what went over.
std::string WorkFaults(std::int64_t fileSize, std::int64_t elements, std::int64_t bytesRead,
                       std::int64_t entriesVisited, std::int64_t linesCompared);

}  // namespace LoadOracle
