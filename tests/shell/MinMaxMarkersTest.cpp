// The main window lends its marker icons to every project window it opens:
// the coldest and hottest pixel of the shown thermogram carry them.
#include "core/records/QuirnRecord.h"
#include "platform/forms/PaintBox.h"
#include "platform/gfx/Graphics.h"
#include "tests/shell/ShellFixture.h"
#include "tools/SampleProject.h"
#include "view/WindowRegistry.h"
#include "view/draw/MainIcons.h"
#include "view/draw/Overlays.h"
#include "view/draw/TemperatureIcons.h"

namespace {

// What the window shows at p; off the box a value that is no colour.
constexpr TColor OffTheBox = 0xFFFFFFFF;
TColor ShownAt(TMDIChild* w, TPoint p)
{
    const TBitmap& shown = w->ScanPaintBox->Buffer();
    if (p.x < 0 || p.y < 0 || p.x >= shown.Width() || p.y >= shown.Height()) return OffTheBox;
    return PixelToColor(shown.ScanLine(p.y)[p.x]);
}

}  // namespace

TEST_F(ShellTest, ProjectWindowsOfTheMainWindowDrawTheMinMaxMarkers)
{
    Start(12);
    ASSERT_EQ(MainForm->TempImageList.Count(), 2);
    // Its other icons are lent the same way.
    EXPECT_EQ(MainForm->IconsImageList.Count(), MainIconCount);
    EXPECT_EQ(WindowRegistry.Main.Icons, &MainForm->IconsImageList);
    const std::string name = files.File("sample.vpr");
    ASSERT_TRUE(SampleProject::Write(name));
    MainForm->OpenFile(name, false);
    TMDIChild* w = MainForm->ActiveProjectWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->TempIcons, &MainForm->TempImageList);
    TTreeNode* sequence = nullptr;
    for (TTreeNode* n = w->TreeView->First(); n; n = TProjectTree::Next(n))
        if (n->Record() && n->Record()->Info.Name.Text() == "IR000002") sequence = n;
    ASSERT_TRUE(sequence);
    w->TreeView->setCurrentItem(sequence);
    VQuirnRecord* record = w->GetSelectedRecord();
    ASSERT_TRUE(record);
    ASSERT_EQ(w->ZoomState.MinMaxMarkers, 3) << "both markers by default";

    w->Refresh(rfAll);
    ASSERT_TRUE(w->Statistics.Valid);
    const ViewGeometry g = w->Geometry(record);
    const ImageScreenMapping m(g.Dest, g.Source);
    const TPoint coldest = m.Map(w->Statistics.MinPos), hottest = m.Map(w->Statistics.MaxPos);
    // Each arrow ends in its black outline on the marked pixel, its colour
    // just above.
    TBitmap icon;
    ASSERT_TRUE(MainForm->TempImageList.GetBitmap(0, &icon));
    const TColor blue = PixelToColor(icon.ScanLine(TemperatureIconTipY - 2)[TemperatureIconTipX]);
    ASSERT_TRUE(MainForm->TempImageList.GetBitmap(1, &icon));
    const TColor red = PixelToColor(icon.ScanLine(TemperatureIconTipY - 2)[TemperatureIconTipX]);
    EXPECT_EQ(ShownAt(w, coldest), TColor(0x000000));
    EXPECT_EQ(ShownAt(w, TPoint(coldest.x, coldest.y - 2)), blue);
    EXPECT_EQ(ShownAt(w, hottest), TColor(0x000000));
    EXPECT_EQ(ShownAt(w, TPoint(hottest.x, hottest.y - 2)), red);

    // Without markers the thermogram shows there instead.
    w->ZoomState.MinMaxMarkers = 0;
    w->Refresh(rfAll);
    EXPECT_NE(ShownAt(w, TPoint(coldest.x, coldest.y - 2)), blue);
    EXPECT_NE(ShownAt(w, TPoint(hottest.x, hottest.y - 2)), red);
}
