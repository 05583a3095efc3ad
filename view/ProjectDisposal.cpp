#include "view/ProjectDisposal.h"

#include <QCoreApplication>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

#include "core/project/ItemDisposal.h"
#include "core/project/ProjectDocument.h"
#include "platform/base/EventPacer.h"

namespace ProjectDisposal {
namespace {

struct Pile {
    // Nodes whose subtrees are still to go, each above the children taken
    // out of it (as VItemDisposal keeps items).
    std::vector<QTreeWidgetItem*> nodes;
    VItemDisposal items;
    bool posted = false;
};

// Never destroyed: what the event loop did not free by the program's end
// stays reachable until the process goes.
Pile& Left()
{
    static Pile* pile = new Pile;
    return *pile;
}

// Frees up to `count` nodes; the number freed.
int FreeNodes(std::vector<QTreeWidgetItem*>& nodes, int count)
{
    int freed = 0;
    while (freed < count && !nodes.empty()) {
        QTreeWidgetItem* node = nodes.back();
        if (node->childCount() == 0) {
            nodes.pop_back();
            delete node;
            ++freed;
        } else {
            nodes.push_back(node->takeChild(node->childCount() - 1));
        }
    }
    return freed;
}

void FreeSlice()
{
    Pile& pile = Left();
    pile.posted = false;
    TEventPacer pacer(std::chrono::milliseconds(25), FreedBetweenEventPasses);
    pacer.Due();
    // Steps small enough that the clock is asked often; the count alone
    // ends the slice on a fast machine.
    constexpr int kStep = 256;
    int freed = 0;
    while (!Done()) {
        const int room = std::min(kStep, FreedBetweenEventPasses - freed);
        const int nodes = FreeNodes(pile.nodes, room);
        freed += nodes + pile.items.Free(room - nodes);
        if (pacer.Due(freed)) break;
    }
    if (Done() || !QCoreApplication::instance()) return;
    pile.posted = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), &FreeSlice, Qt::QueuedConnection);
}

}  // namespace

void Take(QTreeWidget& tree, VProjectDocument& document)
{
    QList<QTreeWidgetItem*> top;
    {
        // The nodes leave whole (their widget lets go of them at once); the
        // window is going, so no change of the current node is told.
        const QSignalBlocker quiet(&tree);
        top = tree.invisibleRootItem()->takeChildren();
    }
    Take(top, document.TakeItems());
}

void Take(const QList<QTreeWidgetItem*>& nodes, std::vector<std::unique_ptr<VProjectItem>> items)
{
    Pile& pile = Left();
    pile.nodes.insert(pile.nodes.end(), nodes.begin(), nodes.end());
    pile.items.Take(std::move(items));
    if (!pile.posted) FreeSlice();
}

bool Done()
{
    const Pile& pile = Left();
    return pile.nodes.empty() && pile.items.Empty();
}

}  // namespace ProjectDisposal
