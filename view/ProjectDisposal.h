#pragma once
// What a closed project window or a removal of many items leaves behind:
// tree nodes and project items, freed a slice at a time between passes of
// the event loop, so that closing a project of many items, or removing
// them, leaves the program answering. A few go at once.
#include <QList>

#include <cstdint>
#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class VProjectDocument;
class VProjectItem;

namespace ProjectDisposal {

// The most nodes and items one slice frees: the slices also end by elapsed
// time, but this bounds them whatever the clock says.
constexpr int FreedBetweenEventPasses = 4096;

// Takes every node of the tree and every item of the document, both empty
// after, without a signal of the tree; frees a slice at once and the rest
// on later passes of the event loop.
void Take(QTreeWidget& tree, VProjectDocument& document);
// Takes nodes already out of their tree and items already out of their
// document, freed as above.
void Take(const QList<QTreeWidgetItem*>& nodes, std::vector<std::unique_ptr<VProjectItem>> items);
// Nothing taken is left to free.
bool Done();

}  // namespace ProjectDisposal
