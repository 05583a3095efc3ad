#include "view/ProjectDisposal.h"

#include <QCoreApplication>

#include <malloc.h>

#include <algorithm>

#include "core/project/ItemDisposal.h"
#include "core/project/ProjectDocument.h"
#include "platform/base/EventPacer.h"

namespace ProjectDisposal {
namespace {

struct Pile {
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
        freed += pile.items.Free(std::min(kStep, FreedBetweenEventPasses - freed));
        if (pacer.Due(freed)) break;
    }
    // The heap keeps what a project of many small items freed unless asked
    // to give it back; a closed project's memory goes back to the system.
    if (Done()) malloc_trim(0);
    if (Done() || !QCoreApplication::instance()) return;
    pile.posted = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), &FreeSlice, Qt::QueuedConnection);
}

}  // namespace

void Take(std::vector<std::unique_ptr<VProjectItem>> items)
{
    Pile& pile = Left();
    pile.items.Take(std::move(items));
    if (!pile.posted) FreeSlice();
}

bool Done()
{
    return Left().items.Empty();
}

}  // namespace ProjectDisposal
