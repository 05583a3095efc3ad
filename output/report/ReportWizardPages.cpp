// The report wizard's pages before the generation: the files, the source
// of the records and the extras under them.
#include "output/report/ReportWizardForm.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "core/records/ChartRecords.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/thermal/TempBuffer.h"
#include "output/report/LibreOfficeDocument.h"
#include "output/report/ReportPlan.h"
#include "platform/base/Clock.h"
#include "platform/forms/Guard.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/WidgetColour.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/ImageList.h"
#include "view/GraphData.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/HistogramChart.h"
#include "view/draw/LineGraph.h"
#include "view/draw/Thermogram.h"

namespace {

// Icon numbers for the graphs' nodes, passed to TreeIcon by AddExtra. A record's node takes its
// number from the record instead.
constexpr int HistogramImage = 11;
constexpr int LineGraphImage = 12;
constexpr int TextNoTemplate = 5413019;
constexpr int TextNoReport = 5413029;
// Captions of the preview's labels. The histogram and line graph texts also start the caption of a
// graph's node, before a colon and the area's description.
constexpr int TextThermogram = 5423019;
constexpr int TextWholeImage = 5423029;
constexpr int TextHistogram = 5423039;
constexpr int TextLineGraph = 5423049;

// The unnamed namespace keeps this twin of the helper in ReportWizardForm.cpp local, so the two do
// not clash when linked.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string Text(int id) { return LanguageText(id); }

}  // namespace

// ---- the files page ----

namespace {

void PaintFileBox(TPaintBox* box, const std::string& path, int emptyText)
{
    TCanvas* canvas = box->Canvas();
    TRect rect = canvas->ClipRect();
    canvas->Brush.SetColor(clBtnFace);
    canvas->FillRect(rect);
    // A clear brush keeps the text from painting a background of its own over the fill.
    canvas->Brush.Style = bsClear;
    canvas->Font.Name = "MS Sans Serif";
    canvas->Font.SetSize(8);
    // A missing name shows as a red hint in the middle; the same missing name makes Refresh hide
    // Next.
    if (path.empty()) {
        canvas->Font.Color = clRed;
        canvas->DrawText(LanguageText(emptyText), rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    } else {
        canvas->Font.Color = clWindowText;
        TRect inner(rect.left + 4, rect.top, rect.right - 4, rect.bottom);
        // The path ellipsis shortens a long path in its middle, so the file name stays readable at
        // the end. DT_NOPREFIX keeps an ampersand in a name from turning into an underline.
        canvas->DrawText(path, inner, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_NOPREFIX);
    }
}

}  // namespace

void TReportWizardForm::TmpFilePaintBoxPaint() { PaintFileBox(TmpFilePaintBox, TemplateFileName, TextNoTemplate); }

void TReportWizardForm::RepFilePaintBoxPaint() { PaintFileBox(RepFilePaintBox, ReportFileName, TextNoReport); }

void TReportWizardForm::TmpFileBtnClick()
{
    // Works on a copy, so the file name does not stay behind in the form's own dialog options.
    FileDialogOptions options = TmpOpenDialog;
    options.FileName = TemplateFileName;
    FileDialogResult result = Services().Dialogs().OpenFiles(options);
    // Cancelling keeps the earlier name. One file is wanted, so the first of the list is taken.
    if (result.Accepted()) TemplateFileName = result.Files.front();
    Refresh();
}

void TReportWizardForm::RepFileBtnClick()
{
    FileDialogOptions options = RepSaveDialog;
    // The suggested name goes to the dialog alone. After a cancel ReportFileName is still empty
    // and Next stays hidden.
    options.FileName = ReportFileName.empty() ? std::string("nowy.doc") : ReportFileName;
    FileDialogResult result = Services().Dialogs().SaveFile(options);
    if (result.Accepted()) ReportFileName = result.Files.front();
    Refresh();
}

// ---- the source page ----

void TReportWizardForm::SourceAnyRBClick(int tag)
{
    // Set even when no list can be made, because the radio buttons do not exclude each other:
    // Refresh needs Source to check the clicked one and uncheck the rest.
    Source = byte(tag);
    if (!ProjectWindow) {
        Refresh();
        return;
    }
    std::vector<VQuirnRecord*> records;
    // Gives null for a missing record and for one of another type, so the loops below can pass any
    // node's record.
    auto thermogram = [](VRecord* r) { return r && r->Info.Type == rtQuirn ? dynamic_cast<VQuirnRecord*>(r) : nullptr; };
    switch (tag) {
    case 1:
    case 4:
        // One walk serves both sources. With five thermograms of which two are flagged InReport,
        // tag 1 collects five and tag 4 two.
        for (TTreeNode* n = ProjectWindow->TreeView->First(); n; n = TProjectTree::Next(n))
            if (VQuirnRecord* r = thermogram(n->Record()); r && (tag == 1 || r->Info.InReport)) records.push_back(r);
        break;
    case 2:
        // When SelectRecords gives no list, records stays empty; the old list is still cleared
        // below, and Refresh hides Next.
        if (auto chosen = ProjectWindow->SelectRecords(false))
            for (VRecord* r : *chosen)
                if (VQuirnRecord* q = thermogram(r)) records.push_back(q);
        break;
    case 3:
        if (VQuirnRecord* r = ProjectWindow->GetSelectedRecord()) records.push_back(r);
        break;
    default: break;
    }
    // A new list: the graphs hung under the old one go.
    ClearTree();
    // The tree owns the nodes but not the records. The order of adding becomes the index that
    // GetRecord takes.
    for (VQuirnRecord* r : records) QuirnTreeView->addTopLevelItem(new TReportNode(r));
    Refresh();
}

// ---- the extras page ----

void TReportWizardForm::ShowSelectedItem()
{
    // Runs on a change of selection and from Refresh on page 2. The preview is drawn into
    // PreviewBitmap once here, so a repaint has nothing to do but scale the bitmap.
    TReportNode* node = SelectedNode();
    VRecord* data = node ? node->Data() : nullptr;
    PreviewPanel->setVisible(data != nullptr);
    // Clearing deletes the old actions together with their bound tags, so an area of the record
    // selected before cannot be picked any more.
    TreeMenuAddHistItem->clear();
    TreeMenuAddLineItem->clear();
    auto* record = dynamic_cast<VQuirnRecord*>(data);
    if (record) {
        // The whole image first, then every area but points; lines only for line graphs.
        auto add = [this](QMenu* menu, int tag, const std::string& caption, bool histogram) {
            QAction* item = menu->addAction(Q(caption));
            item->setData(tag);
            Bind(item, &QAction::triggered, this, [this, tag, histogram](bool) {
                if (histogram)
                    TreeMenuAddHistItemClick(tag);
                else
                    TreeMenuAddLineItemClick(tag);
            });
        };
        add(TreeMenuAddHistItem, -1, Text(TextWholeImage), true);
        // The tag is the area's index and not its place in the menu, as some areas are skipped.
        // With a point at 0 and a line at 1, the histogram menu holds tags -1 and 1 and the line
        // menu holds 1.
        for (int i = 0; i < record->Areas.InUse(); ++i) {
            const VArea* area = record->Areas.GetArea(i);
            if (!area) continue;
            if (area->Kind != AREA_POINT) add(TreeMenuAddHistItem, i, area->GetDescription(), true);
            if (area->Kind == AREA_LINE) add(TreeMenuAddLineItem, i, area->GetDescription(), false);
        }
    }
    // Hides a submenu without entries, as both are for a graph's node and the line one is for a
    // record without lines.
    TreeMenuAddHistItem->menuAction()->setVisible(!TreeMenuAddHistItem->isEmpty());
    TreeMenuAddLineItem->menuAction()->setVisible(!TreeMenuAddLineItem->isEmpty());
    // True for a graph: there is data, but it is no thermogram.
    const bool extra = data && !record;
    TreeMenuEditItem->setVisible(extra);
    EditBtn->setEnabled(extra);
    // Remove is offered even with nothing selected; TreeMenuRemoveItemClick tests for that itself.
    TreeMenuRemoveItem->setVisible(true);
    if (!data) return;

    VQuirnRecord* owner = record;
    // For a graph the name shown is that of the record it hangs under.
    if (!owner && node->parent()) owner = dynamic_cast<VQuirnRecord*>(static_cast<TReportNode*>(node->parent())->Data());
    RecordNameLabel->setText(owner ? Q(owner->Info.Name.Text()) : QString());
    if (record) {
        ShowText(ObjectTypeLabel, TextThermogram);
        ShowText(AreaDescLabel, TextWholeImage);
        const VFrame* frame = record->GetCurrentFrame();
        // The bitmap takes the frame's own size and is scaled when painted. Without a frame or its
        // temperatures a tiny bitmap in the no-value colour stands in.
        if (frame && record->GetTempBuffer(ReportTempBuffer.get(), 0)) {
            PreviewBitmap.SetSize(frame->Width, frame->Height);
            DrawThermogram(&PreviewBitmap, record, ReportTempBuffer.get(), 0);
        } else {
            PreviewBitmap.SetSize(4, 3);
            ClearBitmap(&PreviewBitmap, TColor(NoValuePixel));
        }
    } else {
        // The box has a border of two pixels on each side, so its 264 by 200 gives a bitmap of 260
        // by 196, which fits the inside without scaling. The lower limit of 8 keeps the size
        // positive for a very small box.
        PreviewBitmap.SetSize(std::max(PreviewPaintBox->Width() - 4, 8), std::max(PreviewPaintBox->Height() - 4, 8));
        ClearBitmap(&PreviewBitmap, clWhite);
        TCanvas* canvas = PreviewBitmap.Canvas();
        canvas->Font.Name = "Small Fonts";
        canvas->Font.SetSize(7);
        const TRect all(0, 0, PreviewBitmap.Width(), PreviewBitmap.Height());
        if (auto* h = dynamic_cast<VHistogramRecord*>(data)) {
            ShowText(ObjectTypeLabel, TextHistogram);
            AreaDescLabel->setText(Q(h->Area.GetDescription()));
            DrawHistogram(canvas, &all, h);
        } else if (auto* l = dynamic_cast<VLineGraphRecord*>(data)) {
            ShowText(ObjectTypeLabel, TextLineGraph);
            AreaDescLabel->setText(Q(l->Area.GetDescription()));
            DrawLineGraph(canvas, &all, l);
        }
    }
    PreviewPaintBox->Invalidate();
}

void TReportWizardForm::PreviewPaintBoxPaint()
{
    TCanvas* canvas = PreviewPaintBox->Canvas();
    const TRect box(0, 0, PreviewPaintBox->Width(), PreviewPaintBox->Height());
    canvas->Brush.SetColor(clBtnFace);
    canvas->FillRect(box);
    // The inset of 2 leaves room for the two frames drawn next, a black one at the edge and a
    // white one inside it. FrameRect draws with the brush, so its colour is set before each.
    StretchDrawFit(canvas, TRect(2, 2, box.right - 2, box.bottom - 2), &PreviewBitmap, true);
    canvas->Brush.SetColor(clBlack);
    canvas->FrameRect(box);
    canvas->Brush.SetColor(clWhite);
    canvas->FrameRect(TRect(1, 1, box.right - 1, box.bottom - 1));
}

void TReportWizardForm::AddExtra(std::unique_ptr<VRecord> extra, const std::string& text, int image)
{
    TReportNode* parent = SelectedNode();
    // With nothing selected the graph is freed on return, since extra still owns it.
    if (!parent) return;
    auto* node = new TReportNode(std::move(extra));
    node->setText(0, Q(text));
    node->setIcon(0, TreeIcon(image));
    // From here on the parent node owns the new one. The selection stays on the record, so another
    // graph can be added straight away.
    parent->addChild(node);
    parent->setExpanded(true);
    Refresh();
}

void TReportWizardForm::TreeMenuAddHistItemClick(int tag)
{
    TReportNode* node = SelectedNode();
    auto* record = node ? dynamic_cast<VQuirnRecord*>(node->Data()) : nullptr;
    if (!record) return;
    const VArea* area = tag >= 0 ? record->Areas.GetArea(tag) : nullptr;
    // A null area means the whole image to the histogram, so an index that finds no area has to
    // stop here or it would pass for tag -1.
    if (tag >= 0 && !area) return;
    auto histogram = std::make_unique<VHistogramRecord>(record, area);
    // The caption is built before the move, which leaves histogram empty.
    const std::string text = Text(TextHistogram) + ": " + histogram->Area.GetDescription();
    AddExtra(std::move(histogram), text, HistogramImage);
}

void TReportWizardForm::TreeMenuAddLineItemClick(int tag)
{
    TReportNode* node = SelectedNode();
    auto* record = node ? dynamic_cast<VQuirnRecord*>(node->Data()) : nullptr;
    // A line graph needs an area, so tag -1 ends up as null here and is refused, unlike for a
    // histogram.
    const VArea* area = record && tag >= 0 ? record->Areas.GetArea(tag) : nullptr;
    if (!area || area->Kind != AREA_LINE) return;
    auto line = std::make_unique<VLineGraphRecord>(record, area);
    const std::string text = Text(TextLineGraph) + ": " + line->Area.GetDescription();
    AddExtra(std::move(line), text, LineGraphImage);
}

// Expects node->Extra to be set, which the caller tests. The node has to live until show()
// returns, and show() has to return only after the window is done, because the graph is taken back
// right then.
void TReportWizardForm::EditExtra(TReportNode* node)
{
    // The graph window shows the extra in place of its own record, which
    // it gets back afterwards; it cannot print from here.
    PrintPrefs& prefs = Preferences.PrintPrefs;
    // Kept so that work in the graph window leaves the flag as it was; it is 0 while the window
    // shows.
    const byte graphChanged = prefs.GraphChanged;
    // Generic because the two windows hold different record types; Graph is read from the holder
    // itself.
    auto lend = [&](auto& holderRecord, std::string& title, const std::function<void()>& show) {
        using Graph = typename std::remove_reference_t<decltype(holderRecord)>::element_type;
        auto own = std::move(holderRecord);
        std::string ownTitle = std::move(title);
        // The cast is right because the tests below choose the window by the graph's actual type.
        // The node's Extra is null from here until the restore.
        holderRecord.reset(static_cast<Graph*>(node->Extra.release()));
        title = node->text(0).toStdString();
        // Done in a destructor, so the graph and the window's own record go back even when show()
        // throws.
        struct Restore {
            std::function<void()> fn;
            ~Restore() { fn(); }
        } restore{[&] {
            // The graph has to leave the holder first: putting the window's own record in earlier
            // would delete it.
            node->Extra = std::move(holderRecord);
            holderRecord = std::move(own);
            title = std::move(ownTitle);
            prefs.GraphChanged = graphChanged;
        }};
        prefs.GraphChanged = 0;
        show();
    };
    // The kind of graph picks the window. When the window or the function that shows it is
    // missing, nothing is lent.
    if (dynamic_cast<VHistogramRecord*>(node->Extra.get())) {
        if (WindowRegistry.Histogram && WindowRegistry.Main.HistogramWindow)
            lend(WindowRegistry.Histogram->Record, WindowRegistry.Histogram->Title, WindowRegistry.Main.HistogramWindow);
    } else if (dynamic_cast<VLineGraphRecord*>(node->Extra.get())) {
        if (WindowRegistry.LineProfile && WindowRegistry.Main.LineWindow)
            lend(WindowRegistry.LineProfile->Profile, WindowRegistry.LineProfile->Title, WindowRegistry.Main.LineWindow);
    }
}

void TReportWizardForm::TreeMenuEditItemClick()
{
    TReportNode* node = SelectedNode();
    // A record's node has no Extra and is passed over, which matters as a double click on it lands
    // here too. The Refresh after it redraws the preview with the edits.
    if (node && node->Extra) EditExtra(node);
    Refresh();
}

// Deleting a node takes it out of the tree as well; the record it pointed to stays in the project.
void TReportWizardForm::TreeMenuRemoveItemClick()
{
    // A record's node takes its graphs with it.
    if (TReportNode* node = SelectedNode(); node && node->Data()) delete node;
    // Another node, or none, is current now, so the menus and the preview are built anew.
    Refresh();
}
