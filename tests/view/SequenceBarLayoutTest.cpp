// The project window's pages as a user sees them: no visible button lies on
// another, and a click at the centre of each sequence button, delivered to
// the window as the window system delivers it, runs that button's command.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QWindow>

#include "core/settings/BuiltinPalettes.h"
#include "tests/view/ProjectWindowSupport.h"

namespace {

// "a / b" for every pair of visible buttons under page whose rectangles meet.
std::vector<std::string> OverlappingButtons(QWidget* page)
{
    std::vector<QAbstractButton*> shown;
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(page) && !b->size().isEmpty()) shown.push_back(b);
    std::vector<std::string> overlaps;
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const QRect a(shown[i]->mapTo(page, QPoint(0, 0)), shown[i]->size());
            const QRect b(shown[j]->mapTo(page, QPoint(0, 0)), shown[j]->size());
            if (a.intersects(b))
                overlaps.push_back(shown[i]->objectName().toStdString() + " / " + shown[j]->objectName().toStdString());
        }
    return overlaps;
}

// A left click at the control's centre, sent to its top-level window: the
// window hands it to whatever widget lies on top at that point.
void ClickAtCentre(QWidget* control)
{
    QWidget* top = control->window();
    ASSERT_TRUE(top->windowHandle());
    const QPoint centre = control->rect().center();
    const QPointF at = control->mapTo(top, centre), global = control->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(top->windowHandle(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(top->windowHandle(), &release);
}

class SequenceBarLayout : public ProjectWindowTest {
protected:
    void SetUp() override
    {
        ProjectWindowTest::SetUp();
        Preferences.Palettes.clear();
        AddBuiltinPalettes(Preferences);
        file = dir.File("sample.vpr");
        ASSERT_TRUE(SampleProject::Write(file));
        w = Open(file);
        w->resize(900, 600);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        ProjectWindowTest::TearDown();
        Preferences.Palettes.clear();
    }
    TTreeNode* Node(const std::string& name) const
    {
        for (TTreeNode* n = w->TreeView->First(); n; n = TProjectTree::Next(n))
            if (n->text(0).toStdString() == name) return n;
        return nullptr;
    }
    int Nodes() const
    {
        int count = 0;
        for (TTreeNode* n = w->TreeView->First(); n; n = TProjectTree::Next(n)) ++count;
        return count;
    }

    std::string file;
    TMDIChild* w = nullptr;
};

TEST_F(SequenceBarLayout, NoVisibleButtonsOverlapOnAnyPage)
{
    // Every item of the sample project chooses its page; the sequence shows
    // the whole bar. A narrow window squeezes the bar too.
    for (int width : {900, 560}) {
        w->resize(width, 600);
        for (TTreeNode* n = w->TreeView->First(); n; n = TProjectTree::Next(n)) {
            w->TreeView->setCurrentItem(n);
            QApplication::processEvents();
            QWidget* page = w->Notebook->currentWidget();
            EXPECT_EQ(OverlappingButtons(page), std::vector<std::string>{})
                << n->text(0).toStdString() << " at width " << width;
        }
    }
    w->TreeView->setCurrentItem(Node("IR000002"));
    QApplication::processEvents();
    for (QToolButton* b : {w->SeqPrevBtn, w->SeqNextBtn, w->SeqDeleteBtn, w->SeqCopyBtn})
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
    // Remove and copy sit in the frame panel before the frame counter.
    EXPECT_EQ(w->SeqDeleteBtn->parentWidget(), w->SeqFramePanel);
    EXPECT_EQ(w->SeqCopyBtn->parentWidget(), w->SeqFramePanel);
    EXPECT_LT(w->SeqDeleteBtn->x(), w->SeqCopyBtn->x());
    EXPECT_LT(w->SeqCopyBtn->x(), w->SeqPosPanel->x());
}

TEST_F(SequenceBarLayout, ClickAtEachButtonsCentreRunsItsOwnCommand)
{
    w->TreeView->setCurrentItem(Node("IR000002"));
    QApplication::processEvents();
    VQuirnRecord* sequence = w->GetSelectedRecord();
    ASSERT_TRUE(sequence);
    const int frames = sequence->Frames.GetCount();
    sequence->Frames.SetCurrentIndex(5);
    w->Refresh(rfAll);
    const int nodes = Nodes();

    ClickAtCentre(w->SeqNextBtn);
    EXPECT_EQ(sequence->Frames.GetCurrentIndex(), 6);
    ClickAtCentre(w->SeqPrevBtn);
    ClickAtCentre(w->SeqPrevBtn);
    EXPECT_EQ(sequence->Frames.GetCurrentIndex(), 4);
    // Stepping changes nothing of the project.
    EXPECT_EQ(Nodes(), nodes);
    EXPECT_EQ(sequence->Frames.GetCount(), frames);
    EXPECT_FALSE(w->Modified);

    ClickAtCentre(w->SeqCopyBtn);
    EXPECT_TRUE(Node("IR000002 (0005)"));
    EXPECT_EQ(Nodes(), nodes + 1);
    EXPECT_EQ(sequence->Frames.GetCount(), frames);
    EXPECT_EQ(w->GetSelectedRecord(), sequence);

    ClickAtCentre(w->SeqDeleteBtn);
    EXPECT_EQ(sequence->Frames.GetCount(), frames - 1);
    EXPECT_EQ(Nodes(), nodes + 1);
    EXPECT_TRUE(w->Modified);
}

}  // namespace
