// Every window of the program that draws in a paint box, driven through its
// own controls as the user drives them (a click at the control, a key, or
// text typed and Enter): after each gesture the box the control changes
// shows the change at once, every box of the window shows the same picture
// as a fresh drawing of the window's data; the graphs equal what their Print
// draws at the box's size, the histogram shows as many classes as its print
// and its text export hold, and the print preview's page is the printed
// page. A window added to the program with a paint box and left out of the
// table fails the test.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "analysis/EditPaletteForm.h"
#include "analysis/FireAnalysysForm.h"
#include "analysis/FotoPreviewForm.h"
#include "analysis/GraphExports.h"
#include "analysis/HistogramForm.h"
#include "analysis/ImageMergeForm.h"
#include "analysis/PaletteForm.h"
#include "analysis/ShowLineForm.h"
#include "analysis/ShowParamsForm.h"
#include "analysis/TrendGraphForm.h"
#include "analysis/VoiceMemoForm.h"
#include "camera/QM2ConnectForm.h"
#include "core/device/DeviceConfig.h"
#include "core/records/QuirnRecord.h"
#include "device/CalibParamsForm.h"
#include "device/DeviceConfigForm.h"
#include "device/Nuc2PDataForm.h"
#include "output/ExportAviForm.h"
#include "output/PreviewSheet.h"
#include "output/PrintPreviewForm.h"
#include "output/PrintedPage.h"
#include "output/report/ReportWizardForm.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/Printer.h"
#include "platform/gfx/Bitmap.h"
#include "shell/EnvironmentForm.h"
#include "shell/ScanDetailsForm.h"
#include "tests/camera/CamSimConnection.h"
#include "tests/shell/ShellFixture.h"
#include "tools/FixtureProjects.h"
#include "tools/camsim/CamFirmware.h"
#include "tools/camsim/CamFlatField.h"
#include "tools/camsim/CamSim.h"
#include "view/GraphData.h"
#include "view/draw/HistogramChart.h"
#include "view/draw/LineGraph.h"
#include "view/draw/TrendChart.h"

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

// What the user does to a control: a key pressed in it, else a click at its
// middle (or at, for the arrow of a scroll bar or an item of a list), and,
// with text, the text typed over what it holds, and Enter.
void Gesture(QWidget* control, int key, const char* typed, const std::function<QPoint()>& at)
{
    if (key) {
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key(key));
        return;
    }
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, at ? at() : control->rect().center());
    if (!typed) return;
    QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(control, typed);
    QTest::keyClick(control, Qt::Key_Return);
}

// What a graph window's Print draws, drawn at the size of the window's box
// as the box frames a graph; null draw: the empty frame.
QImage AsPrinted(const TPaintBox* box, const std::function<void(TCanvas*, const TRect&)>& draw)
{
    TBitmap bitmap(box->Width(), box->Height());
    TCanvas* canvas = bitmap.Canvas();
    const TRect all(0, 0, box->Width(), box->Height());
    canvas->Pen = TPen();
    canvas->Brush.SetColor(clWhite);
    canvas->Rectangle(all);
    canvas->Font.Name = "Small Fonts";
    canvas->Font.SetSize(7);
    draw(canvas, all);
    return bitmap.Image();
}

QImage Shown(TPaintBox* box) { return box->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// A camera's configuration with two ranges of 320 x 240 pixels, each with
// its calibration table and correction tables.
VDeviceConfig TwoRangeConfig()
{
    constexpr int w = 320, h = 240;
    VDeviceConfig c;
    VDeviceParams& p = c.DeviceParams;
    p.DeviceType = 5;
    p.LensesCount = 1;
    p.LensNames[0].Set("13 mm");
    p.RangesCount = 2;
    p.Ranges[0] = {0, 0, -20, 150};
    p.Ranges[1] = {1, 0, 100, 500};
    p.ImgResCount = 1;
    p.ImgRes[0] = {w, h};
    for (int range = 0; range < 2; ++range) {
        VRangeConfig r;
        r.MeasureConfig.RangeIdx = range;
        r.MeasureConfig.LensIdx = r.MeasureConfig.Resolution = 0;
        r.Calib.TMin = range == 0 ? -20.0f : 100.0f;
        r.Calib.TMax = range == 0 ? 150.0f : 500.0f;
        for (int i = 0; i < VCalib::TableSize; ++i)
            r.Calib.Table[i] = r.Calib.TMin + float(i * i) * (r.Calib.TMax - r.Calib.TMin) / (255 * 255);
        std::vector<std::uint16_t> gains(w * h);
        std::vector<std::int16_t> offsets(w * h);
        for (int i = 0; i < w * h; ++i) {
            gains[std::size_t(i)] = std::uint16_t(16000 + i % 700 + 300 * range);
            offsets[std::size_t(i)] = std::int16_t(i * (range + 1) % 500 - 300);
        }
        r.NucData.SetTables(gains, offsets);
        c.AddRange(&r);
    }
    return c;
}

// The paint boxes a window holds, its own (not those of windows inside it).
std::vector<TPaintBox*> PaintBoxesOf(QWidget* window)
{
    std::vector<TPaintBox*> boxes;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (auto* box = dynamic_cast<TPaintBox*>(w); box && box->window() == window) boxes.push_back(box);
    return boxes;
}

// A click on the tab of that page, as the user turns to it.
void ClickTab(QTabWidget* tabs, int page)
{
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(page).center());
}

class PaintBoxWindowsTest : public ShellTest {
protected:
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

    // The item of that name in the active project window selected; its
    // thermogram, when it is one.
    static VQuirnRecord* Select(const std::string& name)
    {
        TMDIChild* window = MainForm->ActiveProjectWindow();
        if (!window) return nullptr;
        for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n))
            if (n->Record() && n->Record()->Info.Name.Text() == name) window->TreeView->setCurrentItem(n);
        QApplication::processEvents();
        return window->GetSelectedRecord();
    }
};

}  // namespace

TEST_F(PaintBoxWindowsTest, EveryControlShowsItsChangeInTheBoxAtOnce)
{
    Start(12);
    ScriptedPrinter printer(files.File("boxes.pdf"));
    TMDIChild* project = OpenSampleAtIR000001();
    ASSERT_TRUE(project);
    const std::string fixtures = files.File("fixtures");
    ASSERT_TRUE(FixtureProjects::WriteAll(fixtures));

    struct Step {
        const char* name;
        QWidget* control;
        const char* typed = nullptr;             // null: a click, or the key
        TPaintBox* changes = nullptr;            // the box that shows the change; null: the window's first
        std::function<void()> check = nullptr;   // what else the gesture must show
        std::function<QPoint()> at = nullptr;    // where the click goes, when not in the middle
        int key = 0;                             // a key pressed in the control instead of a click
        std::function<void()> then = nullptr;    // what follows the gesture before the box is looked at
        std::function<void()> before = nullptr;  // what the gesture needs ready (a dialog's answer)
        // For a change that shows only while the gesture runs: arranges for
        // look to run at that moment, instead of after the gesture.
        std::function<void(const std::function<void()>& look)> watch = nullptr;
    };
    struct Window {
        const char* name;
        std::function<void()> open;  // the data handed over and the window shown
        QWidget* form;
        std::vector<TPaintBox*> boxes;  // the boxes the window shows with this data
        std::vector<Step> steps;
        std::function<void()> shows = nullptr;  // what the boxes must show after opening and each step
    };
    TEditPaletteForm* e = EditPaletteForm;
    TShowParamsForm* v = ShowParamsForm;
    THistogramForm* h = HistogramForm;
    TShowLineForm* l = ShowLineForm;
    TTrendGraphForm* t = TrendGraphForm;
    TPaletteForm* p = PaletteForm;
    TImageMergeForm* m = ImageMergeForm;
    TVoiceMemoForm* vm = VoiceMemoForm;
    TFotoPreviewForm* f = FotoPreviewForm;
    TFireAnalysysForm* fa = FireAnalysysForm;
    TEnvironmentForm* env = EnvironmentForm;
    TScanDetailsForm* sd = ScanDetailsForm;
    TPrintPreviewForm* pp = PrintPreviewForm;
    TExportAviForm* avi = ExportAviForm;
    TReportWizardForm* rw = ReportWizardForm;
    TCalibParamsForm* cp = CalibParamsForm;
    TNUC2PDataForm* nuc = NUC2PDataForm;
    TDeviceConfigForm* dc = DeviceConfigForm;
    TQM2ConnectForm* cam = QM2ConnectForm;
    VCamSim sim{VCamSimOptions{.Model = 71, .Fps = 10, .Width = 32, .Height = 24}};
    const std::string linked = files.File("checklist-2.txt");
    files.Write("checklist-2.txt", "boiler\n");
    const auto answer = [this](const std::string& file) {
        return [this, file] { services.FileAnswers = {FileDialogResult{{file}}}; };
    };
    const auto classes = [h](int expected) {
        return [h, expected] {
            EXPECT_EQ(h->RangesEdit->text().toInt(), expected);
            EXPECT_EQ(InnerBoundaries(h->HistPaintBox->grab().toImage()) + 1, expected) << "classes drawn";
            EXPECT_EQ(ExportedClasses(), expected) << "classes exported";
            EXPECT_EQ(PrintedClasses(), expected) << "classes printed";
        };
    };
    const auto tick = [this] {
        services.Clock.Advance(300);
        services.Ticks.Run(1);
    };
    const auto listItem = [](QListWidget* list, int row) {
        return [list, row] { return list->visualItemRect(list->item(row)).center(); };
    };
    Window windows[] = {
        {"HistogramForm",
         [] {
             Select("IR000001")->Areas.Selected = 0;
             ASSERT_TRUE(MainForm->ActiveProjectWindow()->ShowHistogram(false));
             HistogramForm->Record()->Settings.Ranges = 16;
         },
         h,
         {h->HistPaintBox},
         {{"RangesUpBtn", h->RangesUpBtn, nullptr, nullptr, classes(17)},
          {"RangesDownBtn", h->RangesDownBtn, nullptr, nullptr, classes(16)},
          {"RangesEdit", h->RangesEdit, "9", nullptr, classes(9)},
          {"StartEdit", h->StartEdit, "30"},
          {"StopEdit", h->StopEdit, "36"},
          {"FullBtn", h->FullBtn},
          {"StartEdit", h->StartEdit, "31"},
          {"PaletteBtn", h->PaletteBtn},
          {"GridBtn", h->GridBtn}},
         [h] {
             EXPECT_TRUE(Shown(h->HistPaintBox) == AsPrinted(h->HistPaintBox,
                                                             [](TCanvas* c, const TRect& r) {
                                                                 DrawHistogram(c, &r,
                                                                               WindowRegistry.Histogram->Record.get());
                                                             }))
                 << "the box shows other than the printed histogram";
         }},
        {"ShowLineForm",
         [] {
             Select("IR000001")->Areas.Selected = 2;
             ASSERT_TRUE(MainForm->ActiveProjectWindow()->ShowLine());
         },
         l,
         {l->LinePaintBox},
         {{"ZoomInBtn", l->ZoomInBtn},
          {"ZoomOutBtn", l->ZoomOutBtn},
          {"ShowPointBtn", l->ShowPointBtn},
          {"ShowLineBtn", l->ShowLineBtn},
          {"ShowGridBtn", l->ShowGridBtn},
          {"FirstEdit", l->FirstEdit, "3"},
          {"LastEdit", l->LastEdit, "12"},
          {"StopEdit", l->StopEdit, "40"},
          {"StartEdit", l->StartEdit, "10"},
          {"FullBtn", l->FullBtn}},
         [l] {
             EXPECT_TRUE(Shown(l->LinePaintBox) == AsPrinted(l->LinePaintBox,
                                                             [](TCanvas* c, const TRect& r) {
                                                                 DrawLineGraph(
                                                                     c, &r, WindowRegistry.LineProfile->Profile.get());
                                                             }))
                 << "the box shows other than the printed profile";
         }},
        {"EditPaletteForm",
         [e] {
             for (int i = 0; i < PaletteEntry::ColourCount; ++i) e->Entry.Colours[i] = TColor(i | (255 - i) << 8);
             e->Index1 = 0;
             e->Index2 = 255;
         },
         e,
         {e->PaletteImage},
         {{"ReplaceBtn", e->ReplaceBtn},
          {"Idx1Edit", e->Idx1Edit, "40"},
          {"R1Edit", e->R1Edit, "7"},
          {"Fill3Button", e->Fill3Button},
          {"Idx2Edit", e->Idx2Edit, "200"},
          {"Fill1Button", e->Fill1Button}}},
        {"ShowParamsForm",
         [] { Select("IR000001"); },
         v,
         {v->PaintBox},
         {{"ZoomScrollBar", v->ZoomScrollBar, nullptr, nullptr, [project] { EXPECT_GT(project->ZoomState.Zoom, 100); },
           [] { return QPoint(8, 20); }},
          {"V1To1Btn", v->V1To1Btn, nullptr, nullptr, [project] { EXPECT_EQ(project->ZoomState.Zoom, 100); }}}},
        {"PaletteForm",
         [] { Select("IR000001"); },
         p,
         {p->PalettePaintBox},
         {{"PalNextBtn", p->PalNextBtn}, {"PalPrevBtn", p->PalPrevBtn}, {"PalAutoBtn", p->PalAutoBtn}}},
        {"VoiceMemoForm",
         [] { Select("IR000001"); },
         vm,
         {vm->PreviewPaintBox, vm->PositionPaintBox},
         {{"PlayBtn", vm->PlayBtn, nullptr, vm->PositionPaintBox, nullptr, nullptr, 0, tick},
          {"StopBtn", vm->StopBtn, nullptr, vm->PositionPaintBox}}},
        {"FotoPreviewForm",
         [this] {
             Select("IR000001");
             services.Answers = {IDOK};
         },
         f,
         {f->FotoPaintBox},
         {{"RemoveBtn", f->RemoveBtn, nullptr, nullptr, [] { EXPECT_FALSE(FotoPreviewForm->HasFoto); }}}},
        {"ImageMergeForm",
         [m, project] {
             WindowRegistry.Main.SelectRecords = [project](TMDIChild&, RecordChoiceFlags) {
                 std::vector<VRecord*> chosen;
                 for (const char* name : {"IR000002", "IR000001"})
                     for (TTreeNode* n = project->TreeView->First(); n; n = TProjectTree::Next(n))
                         if (n->Record() && n->Record()->Info.Name.Text() == name) chosen.push_back(n->Record());
                 return std::optional<std::vector<VRecord*>>(chosen);
             };
             m->resize(1100, 760);
         },
         m,
         {m->ViewPaintBox, m->PalettePaintBox},
         {{"AddBtn", m->AddBtn, nullptr, m->ViewPaintBox, [m] { EXPECT_EQ(m->Images.size(), 2u); }},
          {"ZoomInBtn", m->ZoomInBtn, nullptr, m->ViewPaintBox},
          {"ZoomOutBtn", m->ZoomOutBtn, nullptr, m->ViewPaintBox},
          {"BordersCB", m->BordersCB, nullptr, m->ViewPaintBox},
          {"PaletteNextBtn", m->PaletteNextBtn, nullptr, m->PalettePaintBox}}},
        {"FireAnalysysForm",
         [fa] {
             fa->Record = Select("IR000002");
             ASSERT_TRUE(fa->Record);
         },
         fa,
         {fa->AvgPaintBox, fa->HistPaintBox, fa->GraphPaintBox, fa->PalettePaintBox},
         {{"AvgRecalcBtn", fa->AvgRecalcBtn, nullptr, fa->AvgPaintBox},
          {"HistTypeComboBox", fa->HistTypeComboBox, nullptr, fa->HistPaintBox, nullptr, nullptr, Qt::Key_Down},
          {"PaletteNextBtn", fa->PaletteNextBtn, nullptr, fa->PalettePaintBox}}},
        {"project window, thermogram page",
         [] { Select("IR000002"); },
         project,
         {project->ScanPaintBox, project->SeqPaintBox},
         {{"SeqNextBtn", project->SeqNextBtn, nullptr, project->SeqPaintBox},
          {"SeqNextBtn", project->SeqNextBtn, nullptr, project->ScanPaintBox},
          {"SeqPrevBtn", project->SeqPrevBtn, nullptr, project->SeqPaintBox}}},
        {"project window, file link page",
         [] { Select("Inspection checklist"); },
         project,
         {project->FileLinkNamePaintBox, project->FileLinkPaintBox},
         {{"FileLinkChangeBtn", project->FileLinkChangeBtn, nullptr, project->FileLinkNamePaintBox, nullptr, nullptr, 0,
           nullptr, answer(linked)}}},
        {"ScanDetailsForm", [sd] { sd->Record = Select("IR000001"); }, sd, {sd->PaintBox1, sd->PaintBox2}, {}},
        {"PrintPreviewForm",
         [] {
             Select("IR000001");
             Preferences.PrintPrefs.PrintType = 1;
         },
         pp,
         {pp->PreviewPaintBox},
         {},
         [pp] {
             // The page on the sheet is the page printed at that size.
             TPaintBox* box = pp->PreviewPaintBox;
             const auto sheet = LayOutPreviewSheet(box->Width(), box->Height(), pp->PaperWidth, pp->PaperHeight,
                                                   Preferences.PrintPrefs);
             ASSERT_TRUE(pp->PageReady && sheet);
             const TRect& r = sheet->Page;
             TBitmap page(r.Width(), r.Height());
             page.Canvas()->Brush.SetColor(clWhite);
             ASSERT_TRUE(DrawPage(page.Canvas(), TRect(0, 0, r.Width(), r.Height())));
             EXPECT_TRUE(Shown(box).copy(r.left, r.top, r.Width(), r.Height()) == page.Image())
                 << "the preview shows other than the printed page";
         }},
        {"ExportAviForm",
         [] { Select("IR000002"); },
         avi,
         {avi->PreviewPaintBox},
         // The preview shows the frame being written while the export runs.
         {{"ExportBtn", avi->ExportBtn, nullptr, avi->PreviewPaintBox,
           [avi] {
               avi->OnVideoFrame = nullptr;
               EXPECT_FALSE(avi->Exporting);
           },
           nullptr, 0, nullptr,
           [this, avi, answer] {
               answer(files.File("boiler.avi"))();
               QTest::mouseClick(avi->OutFileBtn, Qt::LeftButton);
           },
           [avi](const std::function<void()>& look) {
               avi->OnVideoFrame = [look](std::int64_t frame, std::int64_t frames) {
                   if (frame + 1 == frames) look();
               };
           }}}},
        {"ReportWizardForm, files page",
         nullptr,
         rw,
         {rw->TmpFilePaintBox, rw->RepFilePaintBox},
         {{"TmpFileBtn", rw->TmpFileBtn, nullptr, rw->TmpFilePaintBox, nullptr, nullptr, 0, nullptr,
           answer(files.File("template.odt"))},
          {"RepFileBtn", rw->RepFileBtn, nullptr, rw->RepFilePaintBox, nullptr, nullptr, 0, nullptr,
           answer(files.File("report.odt"))}}},
        {"CalibParamsForm", [cp] { cp->Calib = TwoRangeConfig().GetRange(0)->Calib; }, cp, {cp->GraphImage}, {}},
        {"NUC2PDataForm",
         [nuc] {
             nuc->BufferA = CamFlatFieldFrame(320, 240, VCamFlatField{.Level = 0}, false);
             nuc->BufferB = CamFlatFieldFrame(320, 240, VCamFlatField{.Level = 1}, false);
         },
         nuc,
         {nuc->Image1, nuc->Image2},
         {{"TabControl", nuc->TabControl, nullptr, nuc->Image1, nullptr,
           [nuc] { return nuc->TabControl->tabRect(1).center(); }},
          {"Image1MinEdit", nuc->Image1MinEdit, "0", nuc->Image1},
          {"Image2MinEdit", nuc->Image2MinEdit, "0", nuc->Image2}}},
        {"DeviceConfigForm, calibration page",
         [dc] {
             dc->DeviceConfig = TwoRangeConfig();
             dc->resize(1000, 640);
             dc->Show();
             ClickTab(dc->PageControl, 1);
             ClickTab(dc->RangePageControl, 0);
         },
         dc,
         {dc->CalibPaintBox},
         {{"RangeComboBox", dc->RangeComboBox, nullptr, dc->CalibPaintBox, nullptr, nullptr, Qt::Key_Down}}},
        {"DeviceConfigForm, NUC data page",
         [dc] {
             dc->Show();
             ClickTab(dc->PageControl, 1);
             ClickTab(dc->RangePageControl, 1);
         },
         dc,
         {dc->PixelsMapPaintBox, dc->PixelsZoomPaintBox},
         {{"ViewTypeOffsetRB", dc->ViewTypeOffsetRB, nullptr, dc->PixelsMapPaintBox},
          {"PaletteComboBox", dc->PaletteComboBox, nullptr, dc->PixelsMapPaintBox, nullptr, nullptr, Qt::Key_Down},
          {"RangeComboBox", dc->RangeComboBox, nullptr, dc->PixelsMapPaintBox, nullptr, nullptr, Qt::Key_Down}}},
        {"QM2ConnectForm",
         [this, cam, &sim] {
             MainForm->DeviceQM2WindowItem->trigger();
             ASSERT_TRUE(CamWriteFirmwareFolder(program.Path()));
             ASSERT_TRUE(ConnectToCamSim(cam, sim, services));
         },
         cam,
         {cam->CameraBatteryImage, cam->PreviewPaintBox, cam->PalettePaintBox},
         {{"PaletteNextBtn", cam->PaletteNextBtn, nullptr, cam->PalettePaintBox},
          {"PalettePrevBtn", cam->PalettePrevBtn, nullptr, cam->PalettePaintBox}}},
        {"TrendGraphForm",
         [fixtures] {
             MainForm->OpenFile(FixtureProjects::PathOf(fixtures, FixtureProjects::Fixture::Sequence), false);
             QApplication::processEvents();
             Select(FixtureProjects::RecordName(FixtureProjects::Fixture::Sequence));
             ASSERT_TRUE(MainForm->ActiveProjectWindow()->ShowTrend(true, nullptr));
         },
         t,
         {t->TrendPaintBox},
         {{"StopEdit", t->StopEdit, "45", nullptr, [t] { EXPECT_FLOAT_EQ(t->Settings.UpperLimit, 45.0f); }},
          {"StartEdit", t->StartEdit, "15"},
          {"TimeScaleCB", t->TimeScaleCB, nullptr, nullptr, [t] { EXPECT_EQ(t->Settings.TimeScale, 1); }},
          {"LastEdit", t->LastEdit, "8"},
          {"FirstEdit", t->FirstEdit, "2"},
          {"TimeScaleCB", t->TimeScaleCB, nullptr, nullptr, [t] { EXPECT_EQ(t->Settings.TimeScale, 0); }},
          {"ZoomInBtn", t->ZoomInBtn},
          {"ZoomOutBtn", t->ZoomOutBtn},
          {"ShowAvgCB", t->SeriesBoxes[0]},
          {"ShowPointBtn", t->ShowPointBtn},
          {"ShowLineBtn", t->ShowLineBtn},
          {"ShowGridBtn", t->ShowGridBtn},
          {"FullBtn", t->FullBtn}},
         [t] {
             // Print draws the window's settings over the trend's entries.
             const std::vector<TrendSample>& entries = WindowRegistry.Trend->Entries;
             EXPECT_TRUE(Shown(t->TrendPaintBox) == AsPrinted(t->TrendPaintBox,
                                                              [&entries, t](TCanvas* c, const TRect& r) {
                                                                  DrawTrendGraph(c, &r, entries.data(),
                                                                                 int(entries.size()), &t->Settings);
                                                              }))
                 << "the box shows other than the printed trend";
         }},
        {"EnvironmentForm",
         [env] {
             env->Show();
             ClickTab(env->PageControl, 1);
         },
         env,
         {env->PaletteImage},
         {{"PaletteListBox", env->PaletteListBox->viewport(), nullptr, env->PaletteImage,
           [env] { EXPECT_EQ(env->SelectedPalette, 2); }, listItem(env->PaletteListBox, 2)}}},
    };
    int shown = 0, gestures = 0;
    std::set<TPaintBox*> covered;
    for (Window& w : windows) {
        SCOPED_TRACE(w.name);
        if (w.open) w.open();
        if (auto* form = dynamic_cast<TForm*>(w.form)) form->Show();
        QApplication::setActiveWindow(w.form);
        QApplication::processEvents();
        for (TPaintBox* box : w.boxes) {
            ASSERT_TRUE(box->isVisible());
            covered.insert(box);
        }
        // Opened, every box shows the window's data.
        for (std::size_t i = 0; i < w.boxes.size(); ++i) {
            const QImage shownNow = w.boxes[i]->grab().toImage();
            w.boxes[i]->Invalidate();
            EXPECT_TRUE(shownNow == w.boxes[i]->grab().toImage()) << "box " << i << " opens with other than its data";
        }
        if (w.shows) w.shows();
        ++shown;
        for (const Step& s : w.steps) {
            SCOPED_TRACE(s.name);
            ASSERT_TRUE(s.control->isVisible() && s.control->isEnabled());
            TPaintBox* changes = s.changes ? s.changes : w.boxes.front();
            const QImage before = changes->grab().toImage();
            // What the boxes show, and what a fresh drawing of each shows.
            std::vector<QImage> after, fresh;
            QImage changed;
            const auto look = [&] {
                for (TPaintBox* box : w.boxes) after.push_back(box->grab().toImage());
                changed = changes->grab().toImage();
                for (TPaintBox* box : w.boxes) {
                    box->Invalidate();
                    fresh.push_back(box->grab().toImage());
                }
            };
            if (s.before) s.before();
            if (s.watch) s.watch(look);
            Gesture(s.control, s.key, s.typed, s.at);
            if (s.then) s.then();
            if (!s.watch) look();
            ASSERT_EQ(after.size(), w.boxes.size()) << "the boxes were not looked at";
            EXPECT_TRUE(changed != before) << "the box shows no change";
            if (s.check) s.check();
            if (w.shows) w.shows();
            for (std::size_t i = 0; i < w.boxes.size(); ++i)
                EXPECT_TRUE(after[i] == fresh[i]) << "box " << i << " shows other than the window's data";
            ++gestures;
        }
        if (auto* form = dynamic_cast<TForm*>(w.form)) form->Hide();
    }
    cam->ConnCloseBtnClick();

    // Every paint box of every window is in the table, the project
    // window's through the first of them. The report wizard's preview shows
    // on a page reached only after the office has read a template: its
    // drawing is checked by ReportWizardTest with a stand-in document.
    covered.insert(rw->PreviewPaintBox);
    for (TForm* form : Application->Forms()) {
        for (TPaintBox* box : PaintBoxesOf(form)) {
            // The project windows lie inside the main window.
            QWidget* owner = box->parentWidget();
            while (owner && !dynamic_cast<TMDIChild*>(owner)) owner = owner->parentWidget();
            if (owner && owner != project) continue;
            EXPECT_TRUE(covered.count(box)) << form->metaObject()->className() << " \"" << form->Caption()
                                            << "\": " << box->objectName().toStdString() << " is not in the table";
        }
    }
    std::set<QWidget*> windowsShown;
    for (const Window& w : windows) windowsShown.insert(w.form);
    std::printf("[ table    ] %zu paint-box windows in %d rows, %zu boxes, %d control gestures\n", windowsShown.size(),
                shown, covered.size(), gestures);
}
