// The image-view window over the sample project: the logarithmic zoom bar,
// the marker mask, the overview and its drag, written back into the project
// window's zoom state.
#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>

#include "analysis/ShowParamsForm.h"
#include "platform/gfx/Graphics.h"
#include "tests/analysis/ToolWindowSupport.h"

// The pairs fit zoom = 10^(3 - bar / 50), rounded: bar 25 gives 10^2.5 = 316 and bar 75 gives
// 10^1.5 = 32. Checking both directions shows that rounding does not move the bar.
TEST(ImageViewMaths, ZoomBarIsLogarithmic)
{
    const std::pair<int, int> pairs[] = {{0, 1000}, {50, 100}, {100, 10}, {25, 316}, {75, 32}};
    for (const auto& [bar, zoom] : pairs) {
        EXPECT_EQ(ZoomFromBar(bar), zoom) << bar;
        EXPECT_EQ(BarFromZoom(zoom), bar) << zoom;
    }
    // A step near the top changes the zoom far more than one near the bottom.
    EXPECT_GT(ZoomFromBar(0) - ZoomFromBar(1), 10 * (ZoomFromBar(99) - ZoomFromBar(100)));
    // Zero has no logarithm; clamped to the lowest zoom, 10, it gives the bar's end at 100.
    EXPECT_EQ(BarFromZoom(0), 100) << "out-of-range zooms are clamped first";
}

TEST(ImageViewMaths, OverviewAndDrag)
{
    // A 64-pixel image box leaves no view: nothing to draw, nothing to divide.
    EXPECT_FALSE(OverviewOf(320, 240, 100, 0, 0, 160, 120).Valid);
    EXPECT_FALSE(OverviewOf(0, 0, 100, 400, 300, 160, 120).Valid);

    const Overview fits = OverviewOf(320, 240, 100, 640, 480, 160, 120);
    ASSERT_TRUE(fits.Valid);
    // The image at 100 % is smaller than the view, so the view sets the size: 160 / 640 = 0.25.
    EXPECT_DOUBLE_EQ(fits.Scale, 0.25);
    const Overview big = OverviewOf(320, 240, 400, 640, 480, 160, 120);
    EXPECT_EQ(big.ImageWidth, 1280);
    // An image larger than the view can slide by 1280 - 640 = 640 pixels, so the overview has to
    // hold 1280 + 640 = 1920 pixels of width, and the scale is 160 / 1920.
    EXPECT_DOUBLE_EQ(big.Scale, 160.0 / (2 * 1280 - 640));

    // The image exactly as wide as the view: x stays.
    EXPECT_EQ(DragPosition(37, 25, 0.25, 640, 640), 37);
    EXPECT_EQ(DragPosition(50, 10, 0.25, 640, 320), 63);  // 50 + 40 / 320 * 100, rounded
    EXPECT_EQ(DragPosition(50, 10000, 0.25, 640, 320), 100);
    EXPECT_EQ(DragPosition(50, -10000, 0.25, 640, 320), 0);
    // With the image wider than the view the room is negative, 640 - 1280, so dragging right
    // lowers the position instead of raising it.
    EXPECT_EQ(DragPosition(50, 10000, 0.25, 640, 1280), 0);
    // A scale of 0 cannot be divided by, so the position is kept.
    EXPECT_EQ(DragPosition(50, 10, 0.0, 640, 320), 50);
}

class ShowParamsFormTest : public ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        Application->CreateForm(ShowParamsForm);
        form = ShowParamsForm;
        form->ApplyLanguage();
        form->Show();
    }
    TShowParamsForm* form = nullptr;
};

TEST_F(ShowParamsFormTest, ControlsWriteTheZoomStateBack)
{
    Select("IR000001");
    EXPECT_EQ(form->Child, window);
    EXPECT_EQ(form->ZoomLabel->text().toStdString(), "100%");
    EXPECT_EQ(form->ZoomScrollBar->value(), 50);
    window->Modified = false;

    form->ZoomScrollBar->setValue(0);
    EXPECT_EQ(window->ZoomState.Zoom, 1000);
    EXPECT_EQ(form->ZoomLabel->text().toStdString(), "1000%");
    form->XPosScrollBar->setValue(20);
    EXPECT_EQ(window->ZoomState.XPos, 20);

    form->IconMinCB->click();
    // The markers are bits: the minimum is 1 and the maximum 2. Clearing the first leaves 2,
    // clearing the second leaves 0.
    EXPECT_EQ(window->ZoomState.MinMaxMarkers, 2);
    form->IconMaxCB->click();
    EXPECT_EQ(window->ZoomState.MinMaxMarkers, 0);
    form->OutlineCB->click();
    EXPECT_EQ(window->ZoomState.Outline, 0);
    EXPECT_FALSE(window->Modified) << "the view belongs to the window, not the project";

    // The window's own command brings this window up to date.
    form->V1To1BtnClick();
    EXPECT_EQ(form->Zoom.Zoom, 100);
    EXPECT_EQ(form->ZoomScrollBar->value(), 50);
}

TEST_F(ShowParamsFormTest, OverviewDragStaysInRange)
{
    Select("IR000001");
    // At 400 % the image is larger than the view, so a drag to the left ends at 100 and one to the
    // right at 0.
    window->ZoomState.Zoom = 400;
    window->Refresh(rfAll);
    ASSERT_EQ(form->Zoom.Zoom, 400);
    const int y = form->Zoom.YPos;
    form->PaintBoxMouseDown(80, 60);
    form->PaintBoxMouseMove(-5000, 60);
    EXPECT_EQ(window->ZoomState.XPos, 100);
    // The mouse stayed at height 60, so the vertical position must not move.
    EXPECT_EQ(window->ZoomState.YPos, y);
    form->PaintBoxMouseMove(5000, 60);
    EXPECT_EQ(window->ZoomState.XPos, 0);
    form->PaintBoxMouseUp();
    // This returns to the point where the drag began, which would move the image again if the drag
    // were still held.
    form->PaintBoxMouseMove(80, 60);
    EXPECT_EQ(window->ZoomState.XPos, 0) << "no drag after the button is up";
}

TEST_F(ShowParamsFormTest, EmptyWithoutThermogram)
{
    Select("IR000001");
    NoProjectWindow();
    form->RefreshRecord();
    EXPECT_FALSE(form->Child);
    EXPECT_EQ(form->ZoomLabel->text().toStdString(), "---");
    EXPECT_EQ(form->XPosScrollBar->value(), 0);
    EXPECT_EQ(form->YPosScrollBar->value(), 0);
    // The neutral position of the bar, which stands for 100 %, not its zero, which would mean 1000
    // %.
    EXPECT_EQ(form->ZoomScrollBar->value(), 50);
    EXPECT_FALSE(form->OutlineCB->isVisibleTo(form));
    EXPECT_FALSE(form->ZoomScrollBar->isEnabled());
    // Every seventh pixel in both directions is enough to find a leftover picture without testing
    // them all.
    const QImage& overview = form->OverviewBitmap.Image();
    for (int y = 0; y < overview.height(); y += 7)
        for (int x = 0; x < overview.width(); x += 7)
            ASSERT_EQ(PixelToColor(overview.pixel(x, y)), ColorToRGB(clBtnFace));
    // Nothing held: handlers write nothing.
    const VZoomState before = window->ZoomState;
    // Called directly, since the disabled controls would not pass on a user's input. The project
    // window still exists, so its zoom can be compared with the copy.
    form->ZoomScrollBarChange();
    form->PaintBoxMouseDown(10, 10);
    EXPECT_EQ(window->ZoomState.Zoom, before.Zoom);
}
