#include "tests/shell/ShellFixture.h"

#include <QEvent>

#include "platform/forms/StatusBar.h"
#include "tests/support/EventLoop.h"
#include "tools/ManyItems.h"

namespace {

// Colour of the bar's back buffer at a point of panel 1, as 0x00RRGGBB.
unsigned PanelPixel(int dx, int dy)
{
    TRect r = MainForm->StatusBar->PanelRect(1);
    return MainForm->StatusBar->Surface().pixel(r.left + dx, r.top + dy) & 0xFFFFFF;
}

// Counts the paints a widget takes while it lives.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++Count;
        return QObject::eventFilter(watched, e);
    }
};

}  // namespace

TEST_F(ShellTest, ProgressIsClampedAndDrawnInTheMiddlePanel)
{
    Start(12);
    MainForm->StatusBar->resize(800, MainForm->StatusBar->height());
    int h = MainForm->StatusBar->height();

    MainForm->SetProgress(-5);
    EXPECT_EQ(MainForm->Progress, -1);
    EXPECT_EQ(PanelPixel(160, h / 2), 0xF0F0F0u);  // button face: no progress, no text

    MainForm->SetProgress(250);
    EXPECT_EQ(MainForm->Progress, 100);
    EXPECT_EQ(PanelPixel(300, h / 2), 0xFF0000u);  // full bar: red to the right end

    MainForm->SetProgress(50);
    EXPECT_EQ(MainForm->Progress, 50);
    EXPECT_EQ(PanelPixel(40, h / 2), 0xFF0000u);
    EXPECT_EQ(PanelPixel(280, h / 2), 0xFFFFFFu);  // the rest white

    MainForm->SetProgress(-1);
    MainForm->SetStatusText("Importing camera files");
    EXPECT_EQ(PanelPixel(3, 3), 0xFFFF00u);  // yellow background behind the text
    MainForm->SetStatusText("");
    EXPECT_EQ(PanelPixel(3, 3), 0xF0F0F0u);
}

TEST_F(ShellTest, CoreProgressReachesTheStatusBar)
{
    Start(12);
    ShowProgress(30, 60);
    EXPECT_EQ(MainForm->Progress, 50);
    ShowProgress(0, 0);
    EXPECT_EQ(MainForm->Progress, -1);
}

// A save of many items reports its progress at every item; the bar is
// painted once for each percentage it shows, and once more as it ends.
TEST_F(ShellTest, ProgressIsPaintedOnlyWhenItsPercentageChanges)
{
    Start(12);
    constexpr int kItems = 5000;
    files.Write("many.vpr", ManyItems::ProjectOf(ManyItems::TinyFolder(), kItems));
    MainForm->OpenFile(files.File("many.vpr"), false);
    TMDIChild* window = MainForm->ActiveProjectWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(WaitUntil([window] { return window->WindowState == wsIdle; }));
    ASSERT_EQ(MainForm->Progress, -1);

    PaintCount paints(MainForm->StatusBar);
    services.FileAnswers.push_back({{files.File("copy.vpr")}, 1});
    MainForm->FileSaveAsItemClick();
    EXPECT_TRUE(services.Boxes.empty());
    EXPECT_EQ(window->FileName, files.File("copy.vpr"));
    EXPECT_EQ(MainForm->Progress, -1);
    EXPECT_GE(paints.Count, 2);
    EXPECT_LE(paints.Count, 101 + 1);

    // Reported straight to the bar as well: the same percentage twice is
    // one paint.
    paints.Count = 0;
    for (int position = 0; position < kItems; ++position) ShowProgress(position, kItems);
    ShowProgress(0, 0);
    EXPECT_EQ(paints.Count, 100 + 1);
}
