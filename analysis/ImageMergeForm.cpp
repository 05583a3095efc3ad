#include "analysis/ImageMergeForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "analysis/GetTempForm.h"
#include "analysis/ImageAdjustForm.h"
#include "analysis/PaletteForm.h"
#include "analysis/RecordNameForm.h"
#include "analysis/ToolForm.h"
#include "analysis/WorkspaceSizeForm.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/NumberFormat.h"
#include "platform/base/Clock.h"
#include "platform/base/Numeric.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "platform/gfx/Canvas.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/Markers.h"
#include "view/draw/PaletteScale.h"
#include "view/draw/Thumbnail.h"

TImageMergeForm* ImageMergeForm = nullptr;

namespace {

constexpr int kScaleWidth = 96;
constexpr int kScaleHeight = 272;
constexpr int kPanelWidth = 236;
constexpr std::uint32_t kRepaintMs = 500;
// The palette the view takes after images were added.
constexpr int kMergePaletteId = 3;
constexpr float kZoomStep = 1.1f;
// Corner strokes drawn instead of full outlines, screen pixels.
constexpr int kStroke = 20;
constexpr int kStrokeMinDistance = 5;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A palette's colours in scan-line order (red and blue exchanged).
void ScanLinePalette(const PaletteEntry& entry, std::uint32_t* out)
{
    for (int i = 0; i < PaletteEntry::ColourCount; ++i) {
        const TColor c = entry.Colours[i];
        out[i] = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
}

std::vector<std::uint32_t*> RowsOf(TBitmap& bitmap)
{
    std::vector<std::uint32_t*> rows(std::size_t(bitmap.Height()));
    for (int y = 0; y < bitmap.Height(); ++y) rows[std::size_t(y)] = bitmap.ScanLine(y);
    return rows;
}

// The whole text as a whole number; false for anything else.
bool TextToInt(const QString& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

}  // namespace

TImageMergeForm::TImageMergeForm() : Workspace(2560, 1920, 0), ScaleBitmap(kScaleWidth, kScaleHeight)
{
    setWindowFlags(Qt::Window);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* viewPanel = new QWidget(this);
    auto* grid = new QGridLayout(viewPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    ViewPaintBox = new TPaintBox(viewPanel);
    ViewPaintBox->setObjectName("ViewPaintBox");
    ViewPaintBox->setCursor(Qt::CrossCursor);
    ViewPaintBox->setMouseTracking(true);
    ViewPaintBox->setMinimumSize(200, 150);
    ViewPaintBox->installEventFilter(this);
    ViewPaintBox->setContextMenuPolicy(Qt::CustomContextMenu);
    ViewPaintBox->OnPaint = [this] { PaintView(); };
    ViewHScrollBar = new QScrollBar(Qt::Horizontal, viewPanel);
    ViewHScrollBar->setObjectName("ViewHScrollBar");
    ViewVScrollBar = new QScrollBar(Qt::Vertical, viewPanel);
    ViewVScrollBar->setObjectName("ViewVScrollBar");
    grid->addWidget(ViewPaintBox, 0, 0);
    grid->addWidget(ViewVScrollBar, 0, 1);
    grid->addWidget(ViewHScrollBar, 1, 0);
    layout->addWidget(viewPanel, 1);

    auto* panel = new QWidget(this);
    panel->setFixedWidth(kPanelWidth);
    layout->addWidget(panel);
    auto button = [](QWidget* parent, const char* name, const char* text, int x, int y, int w) {
        auto* b = new QPushButton(text, parent);
        b->setObjectName(name);
        b->setGeometry(x, y, w, 22);
        return b;
    };
    auto tool = [](QWidget* parent, const char* name, const char* text, int x, int y, int w) {
        auto* b = new QToolButton(parent);
        b->setObjectName(name);
        b->setText(text);
        b->setGeometry(x, y, w, 20);
        return b;
    };
    auto label = [](QWidget* parent, const char* name, const char* text, int x, int y, int w) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(name);
        l->setGeometry(x, y, w, 18);
        return l;
    };
    auto sunken = [&label](QWidget* parent, const char* name, int x, int y, int w) {
        QLabel* l = label(parent, name, "", x, y, w);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return l;
    };

    SourceGroupBox = new QGroupBox("Source images", panel);
    SourceGroupBox->setObjectName("SourceGroupBox");
    SourceGroupBox->setGeometry(0, 0, kPanelWidth, 286);
    ImagesListView = new QListWidget(SourceGroupBox);
    ImagesListView->setObjectName("ImagesListView");
    ImagesListView->setIconSize(QSize(ThumbnailIconWidth + 4, ThumbnailIconHeight + 4));
    ImagesListView->setGeometry(6, 20, kPanelWidth - 12, 96);
    AddBtn = button(SourceGroupBox, "AddBtn", "Add image(s)...", 6, 120, 110);
    DeleteBtn = button(SourceGroupBox, "DeleteBtn", "Delete selected", 120, 120, 110);
    RemoveAllBtn = button(SourceGroupBox, "RemoveAllBtn", "Remove all", 120, 146, 110);
    SelectedLabel = label(SourceGroupBox, "SelectedLabel", "Selected image:", 6, 172, 200);
    FrontBtn = button(SourceGroupBox, "FrontBtn", "Bring to front", 6, 192, 110);
    UpBtn = button(SourceGroupBox, "UpBtn", "Move up", 120, 192, 110);
    DownBtn = button(SourceGroupBox, "DownBtn", "Move down", 120, 216, 110);
    BackBtn = button(SourceGroupBox, "BackBtn", "Send to back", 6, 216, 110);
    CenterBtn = button(SourceGroupBox, "CenterBtn", "Move to center", 6, 240, 110);
    RestoreBtn = button(SourceGroupBox, "RestoreBtn", "Restore size", 120, 240, 110);
    AdjustBtn = button(SourceGroupBox, "AdjustBtn", "Image adjust...", 6, 262, 224);

    WorkspaceGroupBox = new QGroupBox("Workspace", panel);
    WorkspaceGroupBox->setObjectName("WorkspaceGroupBox");
    WorkspaceGroupBox->setGeometry(0, 290, kPanelWidth, 300);
    PalettePaintBox = new TPaintBox(WorkspaceGroupBox);
    PalettePaintBox->setObjectName("PalettePaintBox");
    PalettePaintBox->setGeometry(4, 40, kScaleWidth, kScaleHeight - 20);
    PalettePaintBox->setFixedSize(kScaleWidth, kScaleHeight);
    PalettePaintBox->move(4, 24);
    PalettePaintBox->setMouseTracking(true);
    PalettePaintBox->installEventFilter(this);
    PalettePaintBox->OnPaint = [this] { PalettePaintBox->Canvas()->Draw(0, 0, &ScaleBitmap); };
    const int x = kScaleWidth + 10;
    PalettePrevBtn = tool(WorkspaceGroupBox, "PalettePrevBtn", "<", x, 20, 22);
    PaletteLabel = label(WorkspaceGroupBox, "PaletteLabel", "", x + 24, 21, 24);
    PaletteLabel->setAlignment(Qt::AlignCenter);
    PaletteNextBtn = tool(WorkspaceGroupBox, "PaletteNextBtn", ">", x + 50, 20, 22);
    PaletteAutoBtn = tool(WorkspaceGroupBox, "PaletteAutoBtn", "A", x + 74, 20, 22);
    DimensionsLabel = label(WorkspaceGroupBox, "DimensionsLabel", "Dimmensions:", x, 46, 120);
    WorkspaceSizePanel = sunken(WorkspaceGroupBox, "WorkspaceSizePanel", x, 64, 120);
    ChangeSizeBtn = button(WorkspaceGroupBox, "ChangeSizeBtn", "Change...", x, 86, 120);
    ZoomLabel = label(WorkspaceGroupBox, "ZoomLabel", "Zoom:", x, 114, 120);
    ZoomInBtn = tool(WorkspaceGroupBox, "ZoomInBtn", "In", x, 132, 58);
    ZoomOutBtn = tool(WorkspaceGroupBox, "ZoomOutBtn", "Out", x + 62, 132, 58);
    Zoom100Btn = tool(WorkspaceGroupBox, "Zoom100Btn", "100%", x, 154, 58);
    ZoomFitBtn = tool(WorkspaceGroupBox, "ZoomFitBtn", "Fit", x + 62, 154, 58);
    ZoomScrollBar = new QScrollBar(Qt::Horizontal, WorkspaceGroupBox);
    ZoomScrollBar->setObjectName("ZoomScrollBar");
    ZoomScrollBar->setRange(10, 400);
    ZoomScrollBar->setGeometry(x, 178, 120, 16);
    BordersCB = new QCheckBox("Draw borders", WorkspaceGroupBox);
    BordersCB->setObjectName("BordersCB");
    BordersCB->setGeometry(x, 198, 124, 18);
    CursorLabel = label(WorkspaceGroupBox, "CursorLabel", "Cursor:", x, 220, 120);
    CursorXPanel = sunken(WorkspaceGroupBox, "CursorXPanel", x, 238, 58);
    CursorYPanel = sunken(WorkspaceGroupBox, "CursorYPanel", x + 62, 238, 58);
    TemperatureLabel = label(WorkspaceGroupBox, "TemperatureLabel", "Temperature:", x, 258, 120);
    TemperaturePanel = sunken(WorkspaceGroupBox, "TemperaturePanel", x, 276, 80);
    TemperatureUnitLabel = label(WorkspaceGroupBox, "TemperatureUnitLabel", "°C", x + 84, 276, 36);

    ResultGroupBox = new QGroupBox("Result image:", panel);
    ResultGroupBox->setObjectName("ResultGroupBox");
    ResultGroupBox->setGeometry(0, 594, kPanelWidth, 72);
    ResultWidthLabel = label(ResultGroupBox, "ResultWidthLabel", "Width:", 6, 22, 60);
    ResultWidthEdit = new QLineEdit(ResultGroupBox);
    ResultWidthEdit->setObjectName("ResultWidthEdit");
    ResultWidthEdit->setGeometry(70, 20, 80, 22);
    ResultHeightLabel = label(ResultGroupBox, "ResultHeightLabel", "Height:", 6, 46, 60);
    ResultHeightEdit = new QLineEdit(ResultGroupBox);
    ResultHeightEdit->setObjectName("ResultHeightEdit");
    ResultHeightEdit->setGeometry(70, 44, 80, 22);

    CreateBtn = button(panel, "CreateBtn", "Create", 0, 676, 114);
    CloseBtn = button(panel, "CloseBtn", "Close", 120, 676, 114);
    LoadBtn = button(panel, "LoadBtn", "Load...", 0, 702, 114);
    SaveBtn = button(panel, "SaveBtn", "Save...", 120, 702, 114);
    LoadBtn->hide();
    SaveBtn->hide();

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName("PopupMenu");
    QMenu* order = PopupMenu->addMenu("Drawing order");
    order->setObjectName("OrderItem");
    const char* orderCaptions[] = {"Bring to front", "Move up", "Move down", "Send to back"};
    for (int tag = 0; tag < 4; ++tag) {
        QAction* a = order->addAction(orderCaptions[tag]);
        Bind(a, &QAction::triggered, this, [this, tag](bool) { OrderClick(tag); });
        SelectedImageItems.push_back(a);
    }
    SelectedImageItems.push_back(order->menuAction());
    QAction* center = PopupMenu->addAction("Move to center");
    QAction* restore = PopupMenu->addAction("Restore size");
    QAction* adjust = PopupMenu->addAction("Image adjust...");
    for (QAction* a : {center, restore, adjust}) SelectedImageItems.push_back(a);
    Bind(center, &QAction::triggered, this, [this](bool) { CenterBtnClick(); });
    Bind(restore, &QAction::triggered, this, [this](bool) { RestoreBtnClick(); });
    Bind(adjust, &QAction::triggered, this, [this](bool) { AdjustBtnClick(); });
    QMenu* palette = PopupMenu->addMenu("Palette");
    palette->setObjectName("PaletteItem");
    PaletteSelectMenu = palette->addMenu("Select");
    PaletteSelectMenu->setObjectName("PaletteSelectItem");
    QAction* paletteAdjust = palette->addAction("Adjust");
    Bind(paletteAdjust, &QAction::triggered, this, [this](bool) { PaletteAutoBtnClick(); });
    QMenu* zoom = PopupMenu->addMenu("Zoom");
    zoom->setObjectName("ZoomItem");
    const std::pair<const char*, void (TImageMergeForm::*)()> zooms[] = {{"In", &TImageMergeForm::ZoomInClick},
                                                                         {"Out", &TImageMergeForm::ZoomOutClick},
                                                                         {"100%", &TImageMergeForm::Zoom100Click},
                                                                         {"Fit", &TImageMergeForm::ZoomFitClick}};
    for (const auto& [caption, handler] : zooms) {
        QAction* a = zoom->addAction(caption);
        Bind(a, &QAction::triggered, this, [this, h = handler](bool) { (this->*h)(); });
    }
    BordersItem = PopupMenu->addAction("Draw borders");
    BordersItem->setCheckable(true);
    Bind(BordersItem, &QAction::triggered, this, [this](bool) { BordersItemClick(); });

    Bind(ViewPaintBox, &QWidget::customContextMenuRequested, this,
         [this](const QPoint& p) { PopupMenu->popup(ViewPaintBox->mapToGlobal(p)); });
    Bind(ImagesListView, &QListWidget::currentRowChanged, this, [this](int row) { ImagesListViewChange(row); });
    Bind(AddBtn, &QPushButton::clicked, this, [this](bool) { AddBtnClick(); });
    Bind(DeleteBtn, &QPushButton::clicked, this, [this](bool) { DeleteBtnClick(); });
    Bind(RemoveAllBtn, &QPushButton::clicked, this, [this](bool) { RemoveAllBtnClick(); });
    const std::pair<QPushButton*, int> orderButtons[] = {{FrontBtn, 0}, {UpBtn, 1}, {DownBtn, 2}, {BackBtn, 3}};
    for (const auto& [b, tag] : orderButtons)
        Bind(b, &QPushButton::clicked, this, [this, t = tag](bool) { OrderClick(t); });
    Bind(CenterBtn, &QPushButton::clicked, this, [this](bool) { CenterBtnClick(); });
    Bind(RestoreBtn, &QPushButton::clicked, this, [this](bool) { RestoreBtnClick(); });
    Bind(AdjustBtn, &QPushButton::clicked, this, [this](bool) { AdjustBtnClick(); });
    Bind(PalettePrevBtn, &QToolButton::clicked, this, [this](bool) { PalettePrevBtnClick(); });
    Bind(PaletteNextBtn, &QToolButton::clicked, this, [this](bool) { PaletteNextBtnClick(); });
    Bind(PaletteAutoBtn, &QToolButton::clicked, this, [this](bool) { PaletteAutoBtnClick(); });
    Bind(ChangeSizeBtn, &QPushButton::clicked, this, [this](bool) { ChangeSizeBtnClick(); });
    Bind(ZoomInBtn, &QToolButton::clicked, this, [this](bool) { ZoomInClick(); });
    Bind(ZoomOutBtn, &QToolButton::clicked, this, [this](bool) { ZoomOutClick(); });
    Bind(Zoom100Btn, &QToolButton::clicked, this, [this](bool) { Zoom100Click(); });
    Bind(ZoomFitBtn, &QToolButton::clicked, this, [this](bool) { ZoomFitClick(); });
    // Moves by the user only: UpdateControls sets the bars with signals blocked.
    Bind(ZoomScrollBar, &QScrollBar::valueChanged, this, [this](int) { ZoomScrollBarChange(); });
    Bind(ViewHScrollBar, &QScrollBar::valueChanged, this, [this](int) { ViewScrollBarChange(); });
    Bind(ViewVScrollBar, &QScrollBar::valueChanged, this, [this](int) { ViewScrollBarChange(); });
    Bind(BordersCB, &QCheckBox::clicked, this, [this](bool) { BordersCBClick(); });
    OnCommit(ResultWidthEdit, [this] {
        if (ResultWidthEdit->isModified()) ResultWidthEditExit();
    });
    OnCommit(ResultHeightEdit, [this] {
        if (ResultHeightEdit->isModified()) ResultHeightEditExit();
    });
    Bind(CreateBtn, &QPushButton::clicked, this, [this](bool) { CreateBtnClick(); });
    Bind(CloseBtn, &QPushButton::clicked, this, [this](bool) { CloseBtnClick(); });

    SetCaption("Image merge");
    Result = InitialResultRect(Workspace.Width, Workspace.Height);
}

TImageMergeForm::~TImageMergeForm() = default;

void TImageMergeForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::ImageMerge, this, [this] { ApplyLanguage(); });
    const TPoint screen = Services().System().ScreenSize();
    resize(std::max(screen.x, 640), std::max(screen.y, 480));
    ClearBitmap(&ScaleBitmap, clBtnFace);
    WindowRegistry.Main.ImageMerge = [this] { ShowModal(); };
    WindowRegistry.SetTickOperation(TickWindow::ImageMerge, this, [this] { Tick(); });
}

void TImageMergeForm::FormDestroy()
{
    WindowRegistry.Main.ImageMerge = nullptr;
    WindowRegistry.SetTickOperation(TickWindow::ImageMerge, nullptr, {});
    RemoveImages();
}

void TImageMergeForm::ApplyLanguage()
{
    SetCaption(LanguageText(6300005));
    const std::pair<QGroupBox*, int> boxes[] = {
        {SourceGroupBox, 6301005}, {WorkspaceGroupBox, 6303005}, {ResultGroupBox, 6304005}};
    for (const auto& [b, id] : boxes) b->setTitle(Q(LanguageText(id)));
    const std::pair<QPushButton*, int> buttons[] = {
        {AddBtn, 6301013},     {DeleteBtn, 6301023}, {RemoveAllBtn, 6301033},  {FrontBtn, 6302013},
        {UpBtn, 6302023},      {DownBtn, 6302033},   {BackBtn, 6302043},       {CenterBtn, 6302053},
        {RestoreBtn, 6302063}, {AdjustBtn, 6302073}, {ChangeSizeBtn, 6303113}, {CreateBtn, 6305003},
        {CloseBtn, 6305013},   {LoadBtn, 6305023},   {SaveBtn, 6305033},
    };
    for (const auto& [b, id] : buttons) {
        b->setText(Q(LanguageText(id)));
        b->setToolTip(Q(LanguageText(id + 1)));
    }
    const std::pair<QToolButton*, int> tools[] = {
        {PalettePrevBtn, 6303024}, {PaletteNextBtn, 6303034}, {PaletteAutoBtn, 6303044}, {ZoomInBtn, 6303214},
        {ZoomOutBtn, 6303224},     {Zoom100Btn, 6303234},     {ZoomFitBtn, 6303244},
    };
    for (const auto& [b, id] : tools) b->setToolTip(Q(LanguageText(id)));
    for (const auto& [b, id] : {std::pair{ZoomInBtn, 6303213}, std::pair{ZoomOutBtn, 6303223},
                                std::pair{Zoom100Btn, 6303233}, std::pair{ZoomFitBtn, 6303243}})
        b->setText(Q(LanguageText(id)));
    const std::pair<QLabel*, int> labels[] = {
        {SelectedLabel, 6302005},    {DimensionsLabel, 6303105},  {ZoomLabel, 6303205},         {CursorLabel, 6303405},
        {TemperatureLabel, 6303505}, {ResultWidthLabel, 6304015}, {ResultHeightLabel, 6304025},
    };
    for (const auto& [l, id] : labels) l->setText(Q(LanguageText(id)));
    const std::pair<QWidget*, int> hints[] = {
        {ImagesListView, 6301016}, {PalettePaintBox, 6303016}, {PaletteLabel, 6303026},     {ZoomScrollBar, 6303256},
        {BordersCB, 6303306},      {ResultWidthEdit, 6304016}, {ResultHeightEdit, 6304026}, {ViewPaintBox, 6300016},
    };
    for (const auto& [w, id] : hints) w->setToolTip(Q(LanguageText(id)));
    BordersCB->setText(Q(LanguageText(6303305)));

    // The pop-up menu in the order it was built.
    const QList<QAction*> top = PopupMenu->actions();
    const int topIds[] = {6350001, 6351001, 6352001, 6353001, 6354001, 6355001, 6356001};
    for (int i = 0; i < int(top.size()) && i < 7; ++i) top[i]->setText(Q(LanguageText(topIds[i])));
    auto subTexts = [](QAction* parent, std::initializer_list<int> ids) {
        if (!parent->menu()) return;
        const QList<QAction*> items = parent->menu()->actions();
        int i = 0;
        for (int id : ids)
            if (i < int(items.size())) items[i++]->setText(Q(LanguageText(id)));
    };
    subTexts(top[0], {6350011, 6350021, 6350031, 6350041});
    subTexts(top[4], {6354011, 6354021});
    subTexts(top[5], {6355011, 6355021, 6355031, 6355041});
}

int TImageMergeForm::Ask(int textId, unsigned flags)
{
    return Services().Messages().MessageBox(LanguageText(textId), "QUIRN", flags);
}

std::vector<const VMergeData*> TImageMergeForm::ImageData() const
{
    std::vector<const VMergeData*> data;
    data.reserve(Images.size());
    for (const MergeImage& image : Images) data.push_back(image.Data.get());
    return data;
}

// ---- opening, closing, timer

void TImageMergeForm::FormShow()
{
    Result = InitialResultRect(Workspace.Width, Workspace.Height);
    Zoom = MergeFitZoom(ViewPaintBox->Width(), ViewPaintBox->Height(), Workspace.Width, Workspace.Height);
    OffsetX = OffsetY = 0;
    Borders = true;
    MouseMode = 0;
    Handle = mhNone;
    Recompose();
}

void TImageMergeForm::FormClose(TCloseAction&)
{
    RemoveImages();
    RebuildList();
}

void TImageMergeForm::RemoveImages()
{
    while (!Images.empty()) Images.pop_back();
    Selected = -1;
}

void TImageMergeForm::Tick()
{
    if (GetTickCount() - LastPaint >= kRepaintMs && Selected >= 0) RedrawOutlinesAndPaint();
}

// ---- the three refresh levels

void TImageMergeForm::Recompose()
{
    for (std::size_t i = 0; i < Images.size(); ++i) Images[i].Data->Order = int(i);
    ComposeMerge(Workspace, ImageData());
    RefreshView();
}

void TImageMergeForm::RefreshView()
{
    UpdateControls();
    DrawPaletteBitmap();
    RenderWorkspace();
    RedrawOutlinesAndPaint();
}

void TImageMergeForm::RedrawOutlinesAndPaint()
{
    DrawOutlines();
    ViewPaintBox->Invalidate();
    ViewPaintBox->Repaint();
}

void TImageMergeForm::PaintView()
{
    TCanvas* canvas = ViewPaintBox->Canvas();
    if (ViewBitmap.Width() != ViewPaintBox->Width() || ViewBitmap.Height() != ViewPaintBox->Height()) {
        RenderWorkspace();
        DrawOutlines();
    }
    canvas->Draw(0, 0, &OutlineBitmap);
    LastPaint = GetTickCount();
}

void TImageMergeForm::UpdateControls()
{
    const int vw = ViewPaintBox->Width(), vh = ViewPaintBox->Height();
    const std::pair<QScrollBar*, MergeScroll> bars[] = {
        {ViewHScrollBar, MergeScrollState(vw, Workspace.Width, Zoom, OffsetX)},
        {ViewVScrollBar, MergeScrollState(vh, Workspace.Height, Zoom, OffsetY)}};
    for (const auto& [bar, s] : bars) {
        const QSignalBlocker quiet(bar);
        bar->setEnabled(s.Enabled);
        if (s.Enabled) {
            bar->setRange(s.Min, s.Max);
            bar->setPageStep(s.Page);
            bar->setValue(s.Position);
        } else {
            bar->setRange(0, 0);
            (bar == ViewHScrollBar ? OffsetX : OffsetY) = 0;
        }
    }
    WorkspaceSizePanel->setText(QString("%1 x  %2").arg(Workspace.Width).arg(Workspace.Height));
    {
        const QSignalBlocker quiet(ZoomScrollBar);
        ZoomScrollBar->setValue(RoundToInt(Zoom * 100.0f));
    }
    BordersCB->setChecked(Borders);
    BordersItem->setChecked(Borders);
    CursorXPanel->clear();
    CursorYPanel->clear();
    TemperaturePanel->clear();
    ResultWidthEdit->setText(QString::number(Result.Width()));
    ResultHeightEdit->setText(QString::number(Result.Height()));
    const bool selected = Selected >= 0;
    for (QPushButton* b : {DeleteBtn, FrontBtn, UpBtn, DownBtn, BackBtn, CenterBtn, RestoreBtn, AdjustBtn})
        b->setEnabled(selected);
    for (QAction* a : SelectedImageItems) a->setEnabled(selected);

    PaletteSelectMenu->clear();
    for (int i = 0; i < Preferences.PaletteCount(); ++i) {
        const PaletteEntry& entry = Preferences.Palettes[std::size_t(i)];
        const std::string name(entry.Name, strnlen(entry.Name, PaletteEntry::NameSize));
        QAction* a = PaletteSelectMenu->addAction(QString("%1) %2").arg(i + 1).arg(Q(name)));
        a->setCheckable(true);
        a->setChecked(entry.Id == View.PaletteId);
        const int id = entry.Id;
        Bind(a, &QAction::triggered, this, [this, id](bool) { PaletteSelectClick(id); });
    }
}

void TImageMergeForm::DrawPaletteBitmap()
{
    ClearBitmap(&ScaleBitmap, clBtnFace);
    const int index =
        View.PaletteId >= 0 && View.PaletteId <= 0xFFFF ? Preferences.FindPalette(std::uint16_t(View.PaletteId)) : -1;
    const bool shown = !Images.empty() && index >= 0;
    if (shown)
        DrawPaletteScale(ScaleBitmap.Canvas(), Preferences.Palettes[std::size_t(index)].Colours, &Calib, &View,
                         PaletteMousePart);
    PaletteLabel->setText(shown ? QString::number(index + 1) : QString());
    for (QToolButton* b : {PalettePrevBtn, PaletteNextBtn, PaletteAutoBtn}) b->setEnabled(!Images.empty());
    PalettePaintBox->Invalidate();
    PalettePaintBox->update();
}

TRect TImageMergeForm::WorkspaceRectOnScreen() const
{
    return MergeWorkspaceRect(ViewPaintBox->Width(), ViewPaintBox->Height(), Workspace.Width, Workspace.Height, Zoom,
                              OffsetX, OffsetY);
}

TRect TImageMergeForm::ResultRectOnScreen() const
{
    const TRect ws = WorkspaceRectOnScreen();
    const TPoint a = MergeToScreen(ws, Workspace.Width, Workspace.Height, {Result.left, Result.top});
    const TPoint b = MergeToScreen(ws, Workspace.Width, Workspace.Height, {Result.right, Result.bottom});
    return TRect(a.x, a.y, b.x, b.y);
}

TPoint TImageMergeForm::ToWorkspace(int x, int y) const
{
    return MergeFromScreen(WorkspaceRectOnScreen(), Workspace.Width, Workspace.Height, {x, y});
}

void TImageMergeForm::RenderWorkspace()
{
    const int w = ViewPaintBox->Width(), h = ViewPaintBox->Height();
    if (ViewBitmap.Width() != w || ViewBitmap.Height() != h || viewRows_.size() != std::size_t(h)) {
        ViewBitmap.SetSize(w, h);
        viewRows_ = RowsOf(ViewBitmap);
    }
    std::uint32_t palette[PaletteEntry::ColourCount] = {};
    const PaletteEntry* entry = View.PaletteId >= 0 && View.PaletteId <= 0xFFFF
                                    ? Preferences.GetPalette(std::uint16_t(View.PaletteId))
                                    : nullptr;
    if (entry) ScanLinePalette(*entry, palette);
    MergeRenderInput in;
    in.Rows = viewRows_.data();
    in.ViewWidth = w;
    in.ViewHeight = h;
    in.Workspace = &Workspace;
    in.AnyImage = !Images.empty();
    in.WorkspaceRect = WorkspaceRectOnScreen();
    in.ResultRect = ResultRectOnScreen();
    in.Palette = entry ? palette : nullptr;
    in.Lower = View.SubRangeMin;
    in.Upper = View.SubRangeMax;
    RenderMerge(in);
}

// ---- outlines

MergeCorners TImageMergeForm::ActiveCorners() const
{
    if (Selected >= 0) return Images[std::size_t(Selected)].Data->Corners;
    return RectCorners(Result);
}

TPoint TImageMergeForm::ActiveCentre() const
{
    if (Selected >= 0) return MergeCentre(Images[std::size_t(Selected)].Data->Corners);
    return {(Result.left + Result.right) / 2, (Result.top + Result.bottom) / 2};
}

int TImageMergeForm::HandleUnder(TPoint p) const { return MergeHandleAt(ActiveCorners(), ActiveCentre(), p, Zoom); }

void TImageMergeForm::DrawQuad(TCanvas* canvas, const MergeCorners& corners)
{
    const TRect ws = WorkspaceRectOnScreen();
    MergeCorners s;
    for (int i = 0; i < 4; ++i)
        s[std::size_t(i)] = MergeToScreen(ws, Workspace.Width, Workspace.Height, corners[std::size_t(i)]);
    if (Borders) {
        canvas->Polyline({s[mcTopLeft], s[mcTopRight], s[mcBottomRight], s[mcBottomLeft], s[mcTopLeft]});
        return;
    }
    // Strokes from each corner toward its two neighbours.
    const int neighbours[4][2] = {
        {mcTopRight, mcBottomLeft}, {mcTopLeft, mcBottomRight}, {mcTopLeft, mcBottomRight}, {mcTopRight, mcBottomLeft}};
    for (int c = 0; c < 4; ++c)
        for (int n : neighbours[c]) {
            const TPoint a = s[std::size_t(c)], b = s[std::size_t(n)];
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d < kStrokeMinDistance) continue;
            canvas->MoveTo(a.x, a.y);
            canvas->LineTo(a.x + RoundToInt(dx * kStroke / d), a.y + RoundToInt(dy * kStroke / d));
        }
}

void TImageMergeForm::DrawOutlines()
{
    if (OutlineBitmap.Width() != ViewBitmap.Width() || OutlineBitmap.Height() != ViewBitmap.Height() ||
        ViewBitmap.Width() != ViewPaintBox->Width() || ViewBitmap.Height() != ViewPaintBox->Height()) {
        RenderWorkspace();
    }
    OutlineBitmap.Assign(ViewBitmap);
    TCanvas* canvas = OutlineBitmap.Canvas();
    canvas->Pen.Width = 1;
    canvas->Pen.Mode = pmCopy;
    canvas->Pen.Style = psDot;
    canvas->Pen.Color = TColor(0x808080);
    canvas->Brush.SetColor(TColor(0xC0C0C0));
    for (int i = int(Images.size()) - 1; i >= 0; --i)
        if (i != Selected) DrawQuad(canvas, Images[std::size_t(i)].Data->Corners);

    const TRect r = ResultRectOnScreen();
    canvas->Brush.SetColor(TColor(0x008000));
    canvas->FrameRect(TRect(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1));

    Blink = !Blink;
    canvas->Pen.Color = Blink ? clBlack : clWhite;
    canvas->Brush.SetColor(Blink ? clWhite : clBlack);
    DrawQuad(canvas, ActiveCorners());
    canvas->Pen.Style = psSolid;
    const TRect ws = WorkspaceRectOnScreen();
    const MergeCorners corners = ActiveCorners();
    for (int i = 0; i < 4; ++i) {
        const TPoint p = MergeToScreen(ws, Workspace.Width, Workspace.Height, corners[std::size_t(i)]);
        DrawMarker(canvas, p.x, p.y, Handle == i + 1 ? 4 : 2);
    }
    const TPoint c = MergeToScreen(ws, Workspace.Width, Workspace.Height, ActiveCentre());
    DrawMarker(canvas, c.x, c.y, Handle == mhCentre ? 8 : 5);
}

// ---- the image list

void TImageMergeForm::RebuildList()
{
    const QSignalBlocker quiet(ImagesListView);
    ImagesListView->clear();
    for (const MergeImage& image : Images) {
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(image.Icon.Image())), Q(image.Name));
        ImagesListView->addItem(item);
    }
    ImagesListView->setCurrentRow(Selected);
}

void TImageMergeForm::SortImages()
{
    const VMergeData* selected = Selected >= 0 ? Images[std::size_t(Selected)].Data.get() : nullptr;
    std::stable_sort(Images.begin(), Images.end(),
                     [](const MergeImage& a, const MergeImage& b) { return a.Data->Order < b.Data->Order; });
    Selected = -1;
    for (std::size_t i = 0; i < Images.size(); ++i)
        if (Images[i].Data.get() == selected) Selected = int(i);
}

void TImageMergeForm::ImagesListViewChange(int row)
{
    Selected = row >= 0 && row < int(Images.size()) ? row : -1;
    RefreshView();
}

void TImageMergeForm::SetRangeFromImages()
{
    float low = 0, high = 0;
    if (FindMergeValueRange(ImageData(), low, high)) {
        View.SubRangeMin = low;
        View.SubRangeMax = high;
    } else {
        View.SubRangeMin = Calib.TMin;
        View.SubRangeMax = Calib.TMax;
    }
}

void TImageMergeForm::AddBtnClick()
{
    TMDIChild* child = TToolForm::ActiveProjectWindow();
    if (!child || !WindowRegistry.Main.SelectRecords) return;
    const std::optional<std::vector<VRecord*>> chosen =
        WindowRegistry.Main.SelectRecords(*child, RecordChoiceFlags{true, true, true});
    if (!chosen || chosen->empty()) return;
    std::vector<VQuirnRecord*> records;
    for (VRecord* r : *chosen)
        if (auto* q = dynamic_cast<VQuirnRecord*>(r)) records.push_back(q);

    if (Images.empty()) {
        for (VQuirnRecord* r : records) Calib = r->Calib;
    } else {
        // Yes takes the calibration of the first record that differs, No
        // keeps the workspace's; either way the workspace keeps a usable one.
        for (VQuirnRecord* r : records)
            if (VCalib::Differs(r->Calib, Calib)) {
                if (Ask(6361009, MB_YESNO | MB_ICONEXCLAMATION) == IDYES) Calib = r->Calib;
                break;
            }
    }

    const int W = Workspace.Width, H = Workspace.Height;
    TBitmap preview(ThumbnailSmallWidth + 4, ThumbnailSmallHeight + 4);
    TBitmap icon(ThumbnailIconWidth + 4, ThumbnailIconHeight + 4);
    std::vector<std::uint32_t*> previewRows = RowsOf(preview), iconRows = RowsOf(icon);
    for (std::size_t i = 0; i < records.size(); ++i) {
        VQuirnRecord* record = records[i];
        const VFrame* frame = record->GetCurrentFrame();
        if (!frame) continue;
        const int w = frame->Width, h = frame->Height;
        const std::string name = record->Info.Name.Text();
        if (w > W || h > H) {
            Services().Messages().MessageBox(LanguageText(6366009) + " \"" + name + "\" " + LanguageText(6366019),
                                             "QUIRN", MB_OK | MB_ICONSTOP);
            continue;
        }
        auto data = std::make_unique<VMergeData>(w, h, -1 - int(i));
        if (!data->HasData() || !record->GetTempArray(data->Buffer.data(), w * h)) continue;
        std::uint32_t palette[PaletteEntry::ColourCount] = {};
        const std::uint16_t id = std::uint16_t(record->ViewParams.PaletteId);
        if (const PaletteEntry* entry = Preferences.GetPalette(id)) ScanLinePalette(*entry, palette);
        DrawThumbnail(previewRows.data(), iconRows.data(), palette, data->Buffer.data(), record, false);
        const int r1 = Random.Next(), r2 = Random.Next();
        data->PlaceAt(int(std::int64_t(r1) * (W - w) / 32767), int(std::int64_t(r2) * (H - h) / 32767));
        Images.push_back({std::move(data), name, icon});
    }
    View.PaletteId = kMergePaletteId;
    SetRangeFromImages();
    SortImages();
    RebuildList();
    Recompose();
}

void TImageMergeForm::DeleteBtnClick()
{
    if (Selected < 0) return;
    if (Ask(6362009, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
    Images.erase(Images.begin() + Selected);
    Selected = -1;
    RebuildList();
    Recompose();
}

void TImageMergeForm::RemoveAllBtnClick()
{
    if (Images.empty()) return;
    if (Ask(6363009, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
    RemoveImages();
    RebuildList();
    Recompose();
}

void TImageMergeForm::OrderClick(int tag)
{
    if (Selected < 0) return;
    const std::vector<int> order = MergeOrderAfter(int(Images.size()), Selected, tag);
    for (std::size_t i = 0; i < Images.size(); ++i) Images[i].Data->Order = order[i];
    SortImages();
    RebuildList();
    Recompose();
}

void TImageMergeForm::CenterBtnClick()
{
    if (Selected < 0) return;
    VMergeData& data = *Images[std::size_t(Selected)].Data;
    const TPoint target = ToWorkspace(ViewPaintBox->Width() / 2, ViewPaintBox->Height() / 2);
    const TPoint centre = MergeCentre(data.Corners);
    for (TPoint& p : data.Corners) p = {p.x + target.x - centre.x, p.y + target.y - centre.y};
    Recompose();
}

void TImageMergeForm::RestoreBtnClick()
{
    if (Selected < 0) return;
    if (Ask(6364009, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
    VMergeData& data = *Images[std::size_t(Selected)].Data;
    const TPoint c = MergeCentre(data.Corners);
    data.PlaceAt(c.x - data.Width / 2, c.y - data.Height / 2);
    Recompose();
}

void TImageMergeForm::UpdateSelectedImage(bool recompose, float correction, const MergeCorners& corners)
{
    if (Selected < 0) return;
    VMergeData& data = *Images[std::size_t(Selected)].Data;
    data.Corners = corners;
    data.Offset = correction;
    if (recompose)
        Recompose();
    else
        RefreshView();
}

void TImageMergeForm::AdjustBtnClick()
{
    if (Selected < 0 || !ImageAdjustForm) return;
    VMergeData* data = Images[std::size_t(Selected)].Data.get();
    const MergeCorners corners = data->Corners;
    const float offset = data->Offset;
    ImageAdjustForm->Corners = corners;
    ImageAdjustForm->Correction = offset;
    ImageAdjustForm->UpdateImage = [this](bool recompose, float correction, const MergeCorners& c) {
        UpdateSelectedImage(recompose, correction, c);
    };
    const int result = ImageAdjustForm->ShowModal();
    ImageAdjustForm->UpdateImage = nullptr;
    // The list cannot change while the dialog is open; the image is the same.
    if (result == mrOk) {
        data->Corners = ImageAdjustForm->Corners;
        data->Offset = ImageAdjustForm->Correction;
    } else {
        data->Corners = corners;
        data->Offset = offset;
    }
    Recompose();
}

void TImageMergeForm::ChangeSizeBtnClick()
{
    if (!WorkspaceSizeForm) return;
    WorkspaceSizeForm->WorkspaceWidth = Workspace.Width;
    WorkspaceSizeForm->WorkspaceHeight = Workspace.Height;
    if (WorkspaceSizeForm->ShowModal() != mrOk) return;
    Workspace.Resize(WorkspaceSizeForm->WorkspaceWidth, WorkspaceSizeForm->WorkspaceHeight, 0);
    Result = InitialResultRect(Workspace.Width, Workspace.Height);
    Zoom = MergeFitZoom(ViewPaintBox->Width(), ViewPaintBox->Height(), Workspace.Width, Workspace.Height);
    OffsetX = OffsetY = 0;
    // The placed images keep their corners and show on the new workspace at once.
    Recompose();
}

// Text that is no whole number leaves the rectangle as it was.
void TImageMergeForm::ResultWidthEditExit()
{
    int typed = 0;
    if (TextToInt(ResultWidthEdit->text(), typed))
        SetResultExtent(Result.left, Result.right, typed, ResultMinWidth, ResultMaxWidth, Workspace.Width);
    RefreshView();
}

void TImageMergeForm::ResultHeightEditExit()
{
    int typed = 0;
    if (TextToInt(ResultHeightEdit->text(), typed))
        SetResultExtent(Result.top, Result.bottom, typed, ResultMinHeight, ResultMaxHeight, Workspace.Height);
    RefreshView();
}

// ---- zoom and scrolling

void TImageMergeForm::ZoomInClick()
{
    Zoom = std::min(Zoom * kZoomStep, MergeMaxZoom);
    RefreshView();
}

void TImageMergeForm::ZoomOutClick()
{
    Zoom = std::max(Zoom / kZoomStep, MergeMinZoom);
    RefreshView();
}

void TImageMergeForm::Zoom100Click()
{
    Zoom = 1.0f;
    RefreshView();
}

void TImageMergeForm::ZoomFitClick()
{
    Zoom = MergeFitZoom(ViewPaintBox->Width(), ViewPaintBox->Height(), Workspace.Width, Workspace.Height);
    OffsetX = OffsetY = 0;
    RefreshView();
}

void TImageMergeForm::ZoomScrollBarChange()
{
    const int p = ZoomScrollBar->value();
    if (p == RoundToInt(Zoom * 100.0f)) return;
    Zoom = float(p) * 0.01f;
    RefreshView();
}

void TImageMergeForm::ViewScrollBarChange()
{
    bool changed = false;
    for (auto [bar, offset] : {std::pair{ViewHScrollBar, &OffsetX}, std::pair{ViewVScrollBar, &OffsetY}}) {
        if (!bar->isEnabled()) continue;
        const int v = bar->value() - bar->maximum() / 2;
        if (v != *offset) {
            *offset = v;
            changed = true;
        }
    }
    if (changed) RefreshView();
}

void TImageMergeForm::BordersCBClick()
{
    Borders = BordersCB->isChecked();
    RefreshView();
}

void TImageMergeForm::BordersItemClick()
{
    Borders = !Borders;
    RefreshView();
}

// ---- palette

void TImageMergeForm::PalettePrevBtnClick()
{
    const int n = Preferences.PaletteCount();
    if (n == 0 || Images.empty()) return;
    const int index = Preferences.FindPalette(std::uint16_t(View.PaletteId));
    View.PaletteId = Preferences.Palettes[std::size_t(index <= 0 ? n - 1 : index - 1)].Id;
    RefreshView();
}

void TImageMergeForm::PaletteNextBtnClick()
{
    const int n = Preferences.PaletteCount();
    if (n == 0 || Images.empty()) return;
    const int index = Preferences.FindPalette(std::uint16_t(View.PaletteId));
    View.PaletteId = Preferences.Palettes[std::size_t(index < 0 || index >= n - 1 ? 0 : index + 1)].Id;
    RefreshView();
}

void TImageMergeForm::PaletteAutoBtnClick()
{
    SetRangeFromImages();
    RefreshView();
}

void TImageMergeForm::PaletteSelectClick(int paletteId)
{
    View.PaletteId = paletteId;
    RefreshView();
}

void TImageMergeForm::PaletteMouseDown(int x, int y)
{
    PaletteMousePos = {x, y};
    if (Images.empty()) return;
    PaletteMousePart = HitTestPaletteScale(&View, Calib.TMin, Calib.TMax, x, y);
    if (PaletteMousePart >= psLowText && PaletteMousePart <= psHighLabel) {
        PaletteDblClick();
        return;
    }
    PaletteDragPart = PaletteMousePart;
    if (PaletteDragPart == psColourBar) {
        View.SubRangeMin = Calib.TMin;
        View.SubRangeMax = Calib.TMax;
    }
    if (PaletteDragPart != psNothing) {
        DragStartMin = View.SubRangeMin;
        DragStartMax = View.SubRangeMax;
        DragStartRow = y;
    }
    RefreshView();
}

void TImageMergeForm::PaletteMouseMove(int x, int y)
{
    PaletteMousePos = {x, y};
    if (Images.empty()) return;
    if (PaletteDragPart == psNothing) {
        // Hovering changes only the highlighted part of the scale.
        const byte part = HitTestPaletteScale(&View, Calib.TMin, Calib.TMax, x, y);
        if (part != PaletteMousePart) {
            PaletteMousePart = part;
            DrawPaletteBitmap();
        }
        return;
    }
    if (DragSubRange(PaletteDragPart, DragStartMin, DragStartMax, DragStartRow, y, Calib, View)) RefreshView();
}

void TImageMergeForm::PaletteMouseUp()
{
    PaletteDragPart = psNothing;
    RefreshView();
}

void TImageMergeForm::PaletteDblClick()
{
    const byte part = PaletteMousePart;
    if (!Images.empty() && GetTempForm && part != psNothing && part != psRangeBar) {
        const bool low = part == psLowMarker || part == psLowText || part == psLowLabel;
        const QPoint at = PalettePaintBox->mapToGlobal(QPoint(PaletteMousePos.x + 8, PaletteMousePos.y + 8));
        GetTempForm->RequestedLeft = at.x();
        GetTempForm->RequestedTop = at.y();
        GetTempForm->Value = low ? View.SubRangeMin : View.SubRangeMax;
        if (GetTempForm->ShowModal() == mrOk) {
            if (low)
                View.SetSubRangeMin(GetTempForm->Value, Calib.TMin, Calib.TMax);
            else
                View.SetSubRangeMax(GetTempForm->Value, Calib.TMin, Calib.TMax);
        }
    }
    PaletteMousePart = PaletteDragPart = psNothing;
    RefreshView();
}

// ---- the view's mouse

void TImageMergeForm::ViewMouseMove(int x, int y)
{
    const TPoint p = ToWorkspace(x, y);
    CursorXPanel->setText(QString::number(p.x));
    CursorYPanel->setText(QString::number(p.y));
    const bool inside = p.x >= 0 && p.y >= 0 && p.x < Workspace.Width && p.y < Workspace.Height && Workspace.HasData();
    const float v = inside ? Workspace.Row(p.y)[p.x] : FLT_MAX;
    TemperaturePanel->setText(v == FLT_MAX ? QString() : Q(FloatToText(v, 1)));

    switch (MouseMode) {
    case 0: {
        const int h = HandleUnder(p);
        if (h != Handle) {
            Handle = h;
            RedrawOutlinesAndPaint();
        }
        break;
    }
    case 1: {
        if (Selected < 0) break;
        MergeCorners& c = Images[std::size_t(Selected)].Data->Corners;
        if (Handle >= 1 && Handle <= 4)
            c[std::size_t(Handle - 1)] = p;
        else if (Handle == mhCentre)
            for (TPoint& q : c) q = {q.x + p.x - PreviousMouse.x, q.y + p.y - PreviousMouse.y};
        RedrawOutlinesAndPaint();
        break;
    }
    case 2:
        Result = DragResultRect(Result, Handle, p, PreviousMouse, Workspace.Width, Workspace.Height);
        RedrawOutlinesAndPaint();
        break;
    default: break;
    }
    PreviousMouse = p;
}

void TImageMergeForm::ViewMouseDown(int x, int y)
{
    const TPoint p = ToWorkspace(x, y);
    Handle = HandleUnder(p);
    if (Handle == mhNone) {
        std::vector<MergeCorners> quads;
        for (const MergeImage& image : Images) quads.push_back(image.Data->Corners);
        const int hit = MergeImageAt(quads, p);
        if (hit != Selected) {
            Selected = hit;
            const QSignalBlocker quiet(ImagesListView);
            ImagesListView->setCurrentRow(Selected);
            RefreshView();
        } else {
            RedrawOutlinesAndPaint();
        }
    } else {
        MouseMode = Selected >= 0 ? 1 : 2;
    }
    PressMouse = p;
    PreviousMouse = p;
}

void TImageMergeForm::ViewMouseUp()
{
    const byte mode = MouseMode;
    MouseMode = 0;
    if (mode == 1)
        Recompose();
    else if (mode == 2)
        RefreshView();
}

// ---- create and close

void TImageMergeForm::CreateBtnClick()
{
    TMDIChild* child = TToolForm::ActiveProjectWindow();
    if (!child || !RecordNameForm) return;
    if (RecordNameForm->ShowModal() != mrOk) return;
    // The dialog may have outlived the project window.
    child = TToolForm::ActiveProjectWindow();
    if (!child) return;
    const int w = Result.Width(), h = Result.Height();
    VFrame frame;
    if (!frame.SetGeometry(w, h, TRect(0, 0, w, h))) return;
    frame.DataMode = fdmNormal;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int wx = Result.left + x, wy = Result.top + y;
            const bool inside = wx >= 0 && wy >= 0 && wx < Workspace.Width && wy < Workspace.Height;
            const float v = inside ? Workspace.Row(wy)[wx] : FLT_MAX;
            frame.SetPixel(x, y, v == FLT_MAX ? 0 : std::uint16_t(std::clamp(Calib.TempToRaw(v), 0, 65535)));
        }
    auto record = std::make_unique<VQuirnRecord>();
    record->Info.Name.Set(RecordNameForm->Name);
    record->Info.DateTime = Now();
    record->Calib = Calib;
    record->ViewParams = View;
    VMeasureParams& m = record->MeasureParams;
    m.Emis = 1.0f;
    m.TAmb = 20.0f;
    m.TAtm = 20.0f;
    m.RHum = 0.5f;
    m.Dist = 1.0f;
    m.Scale = 1.0f;
    record->Frames.Add(frame);
    std::unique_ptr<VRecord> item = std::move(record);
    // A record the project refuses goes, and the images stay for another try.
    if (!child->AddItem(item, true)) return;
    SetModalResult(mrOk);
}

void TImageMergeForm::CloseBtnClick()
{
    if (!Images.empty() && Ask(6365009, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
    SetModalResult(mrCancel);
}

bool TImageMergeForm::eventFilter(QObject* watched, QEvent* event)
{
    const auto* mouse = dynamic_cast<const QMouseEvent*>(event);
    if (mouse && (watched == ViewPaintBox || watched == PalettePaintBox)) {
        const bool view = watched == ViewPaintBox;
        const QPoint p = mouse->position().toPoint();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton)
                RunGuarded([&] { view ? ViewMouseDown(p.x(), p.y()) : PaletteMouseDown(p.x(), p.y()); });
            return mouse->button() == Qt::LeftButton;
        case QEvent::MouseMove:
            RunGuarded([&] { view ? ViewMouseMove(p.x(), p.y()) : PaletteMouseMove(p.x(), p.y()); });
            return true;
        case QEvent::MouseButtonRelease:
            if (mouse->button() == Qt::LeftButton) RunGuarded([&] { view ? ViewMouseUp() : PaletteMouseUp(); });
            return true;
        case QEvent::MouseButtonDblClick:
            if (!view && mouse->button() == Qt::LeftButton) RunGuarded([&] { PaletteDblClick(); });
            return true;
        default: break;
        }
    }
    return TForm::eventFilter(watched, event);
}
