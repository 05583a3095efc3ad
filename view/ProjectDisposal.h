#pragma once
// What a closed project window or a removal of many items leaves behind:
// project items, freed a slice at a time between passes of the event loop,
// so that closing a project of many items, or removing them, leaves the
// program answering. A few go at once.
#include <memory>
#include <vector>

class VProjectItem;

namespace ProjectDisposal {

// The most items one slice frees: the slices also end by elapsed time, but
// this bounds them whatever the clock says.
constexpr int FreedBetweenEventPasses = 4096;

// Takes items already out of their document; frees a slice at once and the
// rest on later passes of the event loop.
void Take(std::vector<std::unique_ptr<VProjectItem>> items);
// Nothing taken is left to free.
bool Done();

}  // namespace ProjectDisposal
