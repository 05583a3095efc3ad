#pragma once
// What a closed project window leaves behind: its tree's nodes and its
// project's items, freed a slice at a time between passes of the event
// loop, so that closing a project of many items leaves the program
// answering. A small project goes at once.
#include <cstdint>

class QTreeWidget;
class VProjectDocument;

namespace ProjectDisposal {

// The most nodes and items one slice frees: the slices also end by elapsed
// time, but this bounds them whatever the clock says.
constexpr int FreedBetweenEventPasses = 4096;

// Takes every node of the tree and every item of the document, both empty
// after, without a signal of the tree; frees a slice at once and the rest
// on later passes of the event loop.
void Take(QTreeWidget& tree, VProjectDocument& document);
// Nothing taken is left to free.
bool Done();

}  // namespace ProjectDisposal
