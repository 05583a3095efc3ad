// The windows that draw in a paint box, driven through their own controls as
// the user drives them (a click at the control, or text typed and Enter):
// after each gesture the box on screen shows the change at once, the same
// picture as a fresh drawing of the window's data, and the histogram shows
// as many classes as its print and its text export hold.
#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <string>
#include <vector>

#include "analysis/EditPaletteForm.h"
#include "analysis/GraphExports.h"
#include "analysis/HistogramForm.h"
#include "analysis/ShowLineForm.h"
#include "analysis/ShowParamsForm.h"
#include "analysis/TrendGraphForm.h"
#include "output/PrintedPage.h"
#include "platform/gfx/Bitmap.h"
#include "tests/analysis/ToolWindowSupport.h"
#include "tools/FixtureProjects.h"

namespace {

bool Black(const QImage& image, int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) == 0; }

// The class boundaries a histogram shows: the ticks that hang below its base
// line (the longest black line whose row below has black only in ticks)
// between its two ends, which the axes take; so one less than the classes.
// inside leaves out the frame of the box.
int InnerBoundaries(const QImage& image, const QRect& inside)
{
    int best = 0;
    for (int y = inside.top() + 1; y < inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right();) {
            if (!Black(image, x, y)) {
                ++x;
                continue;
            }
            const int x0 = x;
            while (x <= inside.right() && Black(image, x, y)) ++x;
            if (x - x0 < 50) continue;
            int ticks = 0;
            for (int t = x0; t < x; ++t)
                if (Black(image, t, y + 1) && !Black(image, t, y - 1) && !(t > x0 && Black(image, t - 1, y + 1)))
                    ++ticks;
            best = std::max(best, ticks);
        }
    return best;
}

int InnerBoundaries(const QImage& image) { return InnerBoundaries(image, image.rect().adjusted(2, 2, -2, -2)); }

// What the user does to a control: a click at its middle (or at, for the
// arrow of a scroll bar), or, with text, a click into it, the text typed
// over what it holds, and Enter.
void Gesture(QWidget* control, const char* typed, QPoint at)
{
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, at.isNull() ? control->rect().center() : at);
    if (!typed) return;
    QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(control, typed);
    QTest::keyClick(control, Qt::Key_Return);
}

class PaintBoxControlsTest : public ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        Application->CreateForm(HistogramForm);
        Application->CreateForm(ShowLineForm);
        Application->CreateForm(TrendGraphForm);
        Application->CreateForm(EditPaletteForm);
        Application->CreateForm(ShowParamsForm);
    }

    void OpenSequence()
    {
        const std::string folder = dir.File("fixtures");
        ASSERT_TRUE(FixtureProjects::WriteAll(folder));
        window = Open(FixtureProjects::PathOf(folder, FixtureProjects::Fixture::Sequence));
        QApplication::processEvents();
        Select(FixtureProjects::RecordName(FixtureProjects::Fixture::Sequence));
    }

    // The histogram's classes as its text export writes them.
    static int ExportedClasses()
    {
        const VHistogramRecord* r = HistogramForm->Record();
        const std::string text = HistogramExportText(*r, HistogramForm->Data.Title);
        int lines = 0;
        for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
        return lines - 5;
    }

    // The histogram's classes on the printed page.
    static int PrintedClasses()
    {
        Preferences.PrintPrefs.PrintType = 2;
        TBitmap page(827, 1170);  // A4 at 100 dots per inch
        if (!DrawPage(page.Canvas(), TRect(0, 0, 827, 1170))) return -1;
        return InnerBoundaries(page.Image()) + 1;
    }
};

}  // namespace

TEST_F(PaintBoxControlsTest, EveryControlShowsItsChangeInTheBoxAtOnce)
{
    struct Step {
        const char* name;
        QWidget* control;
        const char* typed;            // null: a click
        std::function<void()> check;  // what else the gesture must show
        QPoint at = {};               // where the click goes, when not in the middle
    };
    struct Window {
        const char* name;
        std::function<void()> open;  // the data handed over and the window shown
        TForm* form;
        TPaintBox* box;
        std::vector<Step> steps;
    };
    TEditPaletteForm* e = EditPaletteForm;
    TShowParamsForm* v = ShowParamsForm;
    THistogramForm* h = HistogramForm;
    TShowLineForm* l = ShowLineForm;
    TTrendGraphForm* t = TrendGraphForm;
    const auto classes = [h](int expected) {
        return [h, expected] {
            EXPECT_EQ(h->RangesEdit->text().toInt(), expected);
            EXPECT_EQ(InnerBoundaries(h->HistPaintBox->grab().toImage()) + 1, expected) << "classes drawn";
            EXPECT_EQ(ExportedClasses(), expected) << "classes exported";
            EXPECT_EQ(PrintedClasses(), expected) << "classes printed";
        };
    };
    Window windows[] = {
        {"HistogramForm",
         [this] {
             Select("IR000001")->Areas.Selected = 0;
             ASSERT_TRUE(window->ShowHistogram(false));
             HistogramForm->Record()->Settings.Ranges = 16;
         },
         h,
         h->HistPaintBox,
         {{"RangesUpBtn", h->RangesUpBtn, nullptr, classes(17)},
          {"RangesDownBtn", h->RangesDownBtn, nullptr, classes(16)},
          {"RangesEdit", h->RangesEdit, "9", classes(9)},
          {"StartEdit", h->StartEdit, "30", nullptr},
          {"StopEdit", h->StopEdit, "36", nullptr},
          {"FullBtn", h->FullBtn, nullptr, nullptr},
          {"StartEdit", h->StartEdit, "31", nullptr},
          {"PaletteBtn", h->PaletteBtn, nullptr, nullptr},
          {"GridBtn", h->GridBtn, nullptr, nullptr}}},
        {"ShowLineForm",
         [this] {
             Select("IR000001")->Areas.Selected = 2;
             ASSERT_TRUE(window->ShowLine());
         },
         l,
         l->LinePaintBox,
         {{"ZoomInBtn", l->ZoomInBtn, nullptr, nullptr},
          {"ZoomOutBtn", l->ZoomOutBtn, nullptr, nullptr},
          {"ShowPointBtn", l->ShowPointBtn, nullptr, nullptr},
          {"ShowLineBtn", l->ShowLineBtn, nullptr, nullptr},
          {"ShowGridBtn", l->ShowGridBtn, nullptr, nullptr},
          {"FirstEdit", l->FirstEdit, "3", nullptr},
          {"LastEdit", l->LastEdit, "12", nullptr},
          {"StopEdit", l->StopEdit, "40", nullptr},
          {"StartEdit", l->StartEdit, "10", nullptr},
          {"FullBtn", l->FullBtn, nullptr, nullptr}}},
        {"EditPaletteForm",
         [e] {
             for (int i = 0; i < PaletteEntry::ColourCount; ++i) e->Entry.Colours[i] = TColor(i | (255 - i) << 8);
             e->Index1 = 0;
             e->Index2 = 255;
         },
         e,
         e->PaletteImage,
         {{"ReplaceBtn", e->ReplaceBtn, nullptr, nullptr},
          {"Idx1Edit", e->Idx1Edit, "40", nullptr},
          {"R1Edit", e->R1Edit, "7", nullptr},
          {"Fill3Button", e->Fill3Button, nullptr, nullptr},
          {"Idx2Edit", e->Idx2Edit, "200", nullptr},
          {"Fill1Button", e->Fill1Button, nullptr, nullptr}}},
        {"ShowParamsForm",
         [this] { Select("IR000001"); },
         v,
         v->PaintBox,
         {{"ZoomScrollBar", v->ZoomScrollBar, nullptr, [this] { EXPECT_GT(window->ZoomState.Zoom, 100); }, {8, 20}},
          {"V1To1Btn", v->V1To1Btn, nullptr, [this] { EXPECT_EQ(window->ZoomState.Zoom, 100); }}}},
        {"TrendGraphForm",
         [this] {
             OpenSequence();
             ASSERT_TRUE(window->ShowTrend(true, nullptr));
         },
         t,
         t->TrendPaintBox,
         {{"StopEdit", t->StopEdit, "45", [t] { EXPECT_FLOAT_EQ(t->Settings.UpperLimit, 45.0f); }},
          {"StartEdit", t->StartEdit, "15", nullptr},
          {"TimeScaleCB", t->TimeScaleCB, nullptr, [t] { EXPECT_EQ(t->Settings.TimeScale, 1); }},
          {"LastEdit", t->LastEdit, "8", nullptr},
          {"FirstEdit", t->FirstEdit, "2", nullptr},
          {"TimeScaleCB", t->TimeScaleCB, nullptr, [t] { EXPECT_EQ(t->Settings.TimeScale, 0); }},
          {"ZoomInBtn", t->ZoomInBtn, nullptr, nullptr},
          {"ZoomOutBtn", t->ZoomOutBtn, nullptr, nullptr},
          {"ShowAvgCB", t->SeriesBoxes[0], nullptr, nullptr},
          {"ShowPointBtn", t->ShowPointBtn, nullptr, nullptr},
          {"ShowLineBtn", t->ShowLineBtn, nullptr, nullptr},
          {"ShowGridBtn", t->ShowGridBtn, nullptr, nullptr},
          {"FullBtn", t->FullBtn, nullptr, nullptr}}},
    };
    int shown = 0, gestures = 0;
    for (Window& w : windows) {
        SCOPED_TRACE(w.name);
        w.open();
        w.form->Show();
        QApplication::setActiveWindow(w.form);
        ASSERT_TRUE(w.box->isVisible());
        QApplication::processEvents();
        ++shown;
        for (const Step& s : w.steps) {
            SCOPED_TRACE(s.name);
            ASSERT_TRUE(s.control->isVisible() && s.control->isEnabled());
            const QImage before = w.box->grab().toImage();
            Gesture(s.control, s.typed, s.at);
            const QImage after = w.box->grab().toImage();
            EXPECT_TRUE(after != before) << "the box shows no change";
            if (s.check) s.check();
            w.box->Invalidate();
            EXPECT_TRUE(after == w.box->grab().toImage()) << "the box shows other than the window's data";
            ++gestures;
        }
        w.form->Hide();
    }
    std::printf("[ table    ] %d paint-box windows, %d control gestures\n", shown, gestures);
}
