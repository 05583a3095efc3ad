// The project window's pages as a user sees them: no visible button lies on
// another, and a click at the centre of each sequence button, delivered to
// the window as the window system delivers it, runs that button's command.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QWindow>

#include "core/settings/BuiltinPalettes.h"
#include "platform/forms/PaintBox.h"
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
            if (NodeText(n).toStdString() == name) return n;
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
                << NodeText(n).toStdString() << " at width " << width;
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

// The sequence bar at every width of a project window's frame inside the
// main window's area, from a full 1600-pixel screen down to a third of it
// (Window > Tile of up to nine windows), and narrower still: no control lies
// on another or past the bar's end, every shown text is whole, and at tiled
// widths every button shows.
TEST_F(SequenceBarLayout, EveryTiledWidthShowsAllButtonsApartAndNarrowerDropsTheLeastNeeded)
{
    constexpr int kNarrowestTiled = 1600 / 3 - 2;
    QMdiArea area;
    area.resize(1600, 900);
    area.show();
    QMdiSubWindow* frame = area.addSubWindow(w);
    frame->show();
    w->TreeView->setCurrentItem(Node("IR000002"));
    QApplication::processEvents();
    ASSERT_TRUE(w->GetSelectedRecord());
    // The last frame: the counter at its longest.
    w->GetSelectedRecord()->Frames.SetCurrentIndex(w->GetSelectedRecord()->Frames.GetCount() - 1);
    w->Refresh(rfAll);
    const std::vector<QWidget*> controls = {w->SeqStopBtn,  w->SeqPlayBtn, w->SeqSpeedFreqCB, w->SeqPrevBtn,
                                            w->SeqPaintBox, w->SeqNextBtn, w->SeqDeleteBtn,   w->SeqCopyBtn,
                                            w->SeqPosPanel, w->SeqTimePanel};
    const std::vector<QToolButton*> buttons = {w->SeqStopBtn, w->SeqPlayBtn,   w->SeqPrevBtn,
                                               w->SeqNextBtn, w->SeqDeleteBtn, w->SeqCopyBtn};
    for (int width = 1600; width >= 200; width -= width > 700 ? 50 : 1) {
        frame->resize(width, 600);
        QApplication::processEvents();
        SCOPED_TRACE("frame width " + std::to_string(frame->width()));
        std::vector<std::pair<QWidget*, QRect>> shown;
        for (QWidget* c : controls)
            if (c->isVisibleTo(w) && c->width() > 0)
                shown.emplace_back(c, QRect(c->mapTo(w->Panel2, QPoint(0, 0)), c->size()));
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const std::string name = shown[i].first->objectName().toStdString();
            EXPECT_TRUE(w->Panel2->rect().contains(shown[i].second)) << name << " beyond the bar";
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i].second.intersects(shown[j].second))
                    << name << " / " << shown[j].first->objectName().toStdString();
        }
        for (QLabel* panel : {w->SeqPosPanel, w->SeqTimePanel}) {
            if (panel->isVisibleTo(w)) {
                EXPECT_LE(panel->fontMetrics().horizontalAdvance(panel->text()), panel->contentsRect().width())
                    << panel->objectName().toStdString() << " cut: " << panel->text().toStdString();
            }
        }
        if (frame->width() >= kNarrowestTiled) {
            for (QToolButton* b : buttons) EXPECT_TRUE(b->isVisibleTo(w)) << b->objectName().toStdString();
        }
        if (::testing::Test::HasFailure()) break;
    }
    // Wide again: everything is back.
    frame->resize(1200, 600);
    QApplication::processEvents();
    for (QWidget* c : controls) EXPECT_TRUE(c->isVisibleTo(w)) << c->objectName().toStdString();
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
