// A project of many items opened and closed in a project window: between
// two passes of the event loop the window makes or frees a bounded number of
// tree nodes, however many items the project holds.
#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/Files.h"
#include "tests/support/EventLoop.h"
#include "tests/support/EveryPass.h"
#include "tests/view/ProjectWindowSupport.h"
#include "view/ProjectDisposal.h"

namespace {

// The most tree nodes made and freed between two passes of the event loop
// while watched.
class PassWatch {
public:
    // The pass that follows when the work watched returns to the loop.
    void Pass()
    {
        const std::int64_t now = TTreeNode::Count();
        mostMade = std::max(mostMade, now - last_);
        mostFreed = std::max(mostFreed, last_ - now);
        last_ = now;
        ++passes;
    }

    std::int64_t mostMade = 0, mostFreed = 0;
    int passes = 0;

private:
    std::int64_t last_ = TTreeNode::Count();
    EveryPass watch_{[this] { Pass(); }};
};

}  // namespace

TEST_F(ProjectWindowTest, WindowAnswersThroughoutTheOpenAndCloseOfManyItems)
{
    // Items enough for several slices of either bound.
    constexpr int kItems = 20000;
    std::string bytes = Signature() + Root();
    const std::string note = Text("Note", 1);
    for (int i = 0; i < kItems; ++i) bytes += note;
    const std::string name = dir.File("many.vpr");
    ASSERT_TRUE(WriteFileReplacing(name, bytes));
    const std::int64_t before = TTreeNode::Count();

    TMDIChild* w = nullptr;
    {
        PassWatch open;
        w = Open(name);
        open.Pass();
        ASSERT_TRUE(w->RootNode);
        EXPECT_EQ(w->RootNode->childCount(), kItems);
        EXPECT_TRUE(w->RootNode->isExpanded());
        EXPECT_TRUE(services.Boxes.empty());
        EXPECT_LE(open.mostMade, TMDIChild::NodesBetweenEventPasses) << "in " << open.passes << " passes";
        EXPECT_GT(open.passes, kItems / TMDIChild::NodesBetweenEventPasses);
    }

    // The window goes at once; its nodes and items (two per item) a slice
    // at a time after it.
    QPointer<TMDIChild> closing = w;
    PassWatch close;
    w->Close();
    ASSERT_TRUE(WaitUntil([&] {
        Flush();
        return closing.isNull() && ProjectDisposal::Done();
    })) << "the closed window's nodes and items are not all freed";
    close.Pass();
    EXPECT_EQ(TTreeNode::Count(), before);
    EXPECT_LE(close.mostFreed, ProjectDisposal::FreedBetweenEventPasses) << "in " << close.passes << " passes";
    EXPECT_GT(close.passes, 2 * kItems / ProjectDisposal::FreedBetweenEventPasses);
}
