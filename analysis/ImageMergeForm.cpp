/*
 * Builds the image merge window, connects its controls and menu, and turns the composed workspace
 * into a new record of the active project. The constructor makes the widgets, FormCreate registers
 * the window's language, opening and timer callbacks, and FormDestroy takes the last two back.
 * Each showing resets the view and recomposes; closing drops the images. Mouse input on the two
 * paint boxes arrives through eventFilter, which passes it to the view or palette handlers.
 * Images, Selected, Workspace and Result are the shared state: Selected is an index into Images or
 * -1, and Result is a rectangle in workspace pixels that CreateBtnClick copies out.
 */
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
#include <new>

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

// The palette bitmap and its paint box both take this size, so the bitmap is painted one to one
// and a mouse position in the box is also a position in the bitmap.
constexpr int kScaleWidth = 96;
constexpr int kScaleHeight = 272;
constexpr int kPanelWidth = 236;
// Least time between two blinks of the selected image's outline, so a full black and white cycle
// takes about a second.
constexpr std::uint32_t kRepaintMs = 500;

// fromStdString reads the bytes as UTF-8, so texts passed through here must be in that encoding.
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TImageMergeForm::TImageMergeForm() : ScaleBitmap(kScaleWidth, kScaleHeight)
{
    // Only the size: the 20 MB of values are made when the first image is
    // composed, so the window costs nothing at program start.
    Workspace.Width = 2560;
    // At four bytes a value, 2560 x 1920 makes 19,660,800 bytes. Recompose allocates them once
    // there is an image and HasData still says no.
    Workspace.Height = 1920;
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
    // Without tracking, Qt sends move events only while a button is held, and the view would hear
    // nothing of a hovering mouse.
    ViewPaintBox->setMouseTracking(true);
    ViewPaintBox->setMinimumSize(200, 150);
    ViewPaintBox->installEventFilter(this);
    // With this policy a right click becomes the customContextMenuRequested signal, which is bound
    // to the pop-up menu further down.
    ViewPaintBox->setContextMenuPolicy(Qt::CustomContextMenu);
    ViewPaintBox->OnPaint = [this] { PaintView(); };
    ViewHScrollBar = new QScrollBar(Qt::Horizontal, viewPanel);
    ViewHScrollBar->setObjectName("ViewHScrollBar");
    ViewVScrollBar = new QScrollBar(Qt::Vertical, viewPanel);
    ViewVScrollBar->setObjectName("ViewVScrollBar");
    grid->addWidget(ViewPaintBox, 0, 0);
    grid->addWidget(ViewVScrollBar, 0, 1);
    grid->addWidget(ViewHScrollBar, 1, 0);
    // The stretch of 1 gives the view all the width that is left, since the panel beside it is
    // fixed.
    layout->addWidget(viewPanel, 1);

    auto* panel = new QWidget(this);
    panel->setFixedWidth(kPanelWidth);
    layout->addWidget(panel);
    // These helpers place widgets by fixed coordinates because the group boxes have no layout. A
    // new control needs its own free spot, and a longer translated caption does not widen its
    // button.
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

    // The English captions here and below stand until ApplyLanguage replaces them.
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
    // The fixed size decides in the end: the box is 96 x 272 and, moved to row 24, ends at 296
    // inside the 300 high group box.
    PalettePaintBox->setFixedSize(kScaleWidth, kScaleHeight);
    PalettePaintBox->move(4, 24);
    PalettePaintBox->setMouseTracking(true);
    PalettePaintBox->installEventFilter(this);
    PalettePaintBox->OnPaint = [this] { PalettePaintBox->Canvas()->Draw(0, 0, &ScaleBitmap); };
    // Left edge of the column beside the scale: 96 + 10 = 106. The controls in it are up to 124
    // wide and so end at 230, within the panel's 236.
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
    // In percent, so the bar covers zoom factors from 0.1 to 4.0.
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

    // ApplyLanguage finds the entries by position: drawing order, center, restore, adjust,
    // palette, zoom, borders. Whoever inserts or moves one here has to change the id lists and the
    // indices 0, 4 and 5 there.
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName("PopupMenu");
    QMenu* order = PopupMenu->addMenu("Drawing order");
    order->setObjectName("OrderItem");
    const char* orderCaptions[] = {"Bring to front", "Move up", "Move down", "Send to back"};
    // The tag is what OrderClick receives: 0 front, 1 up, 2 down, 3 back. The four order buttons
    // below pass the same numbers.
    for (int tag = 0; tag < 4; ++tag) {
        QAction* a = order->addAction(orderCaptions[tag]);
        Bind(a, &QAction::triggered, this, [this, tag](bool) { OrderClick(tag); });
        SelectedImageItems.push_back(a);
    }
    // The submenu's own entry goes into the list too, so with no image selected the whole submenu
    // is greyed and not just its items.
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
    // Left empty here; UpdateControls fills it with the palettes at each refresh, which is why its
    // entries get no language ids.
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
        // The handler pointer is copied into the lambda, because the table it comes from is gone
        // by the time the entry is clicked.
        Bind(a, &QAction::triggered, this, [this, h = handler](bool) { (this->*h)(); });
    }
    BordersItem = PopupMenu->addAction("Draw borders");
    BordersItem->setCheckable(true);
    Bind(BordersItem, &QAction::triggered, this, [this](bool) { BordersItemClick(); });

    // The signal gives the point relative to the paint box, while popup wants screen coordinates.
    Bind(ViewPaintBox, &QWidget::customContextMenuRequested, this,
         [this](const QPoint& p) { PopupMenu->popup(ViewPaintBox->mapToGlobal(p)); });
    // Qt reports row -1 when the list has no current row, for instance after it has been cleared,
    // so the handler has to accept that value.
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
    // Bound to clicked and not to toggled, so the setChecked in UpdateControls does not run the
    // handler.
    Bind(BordersCB, &QCheckBox::clicked, this, [this](bool) { BordersCBClick(); });
    // The modified flag is set by typing and cleared by setText. Leaving the field untouched
    // therefore applies nothing, even though a commit is reported.
    OnCommit(ResultWidthEdit, [this] {
        if (ResultWidthEdit->isModified()) ResultWidthEditExit();
    });
    OnCommit(ResultHeightEdit, [this] {
        if (ResultHeightEdit->isModified()) ResultHeightEditExit();
    });
    Bind(CreateBtn, &QPushButton::clicked, this, [this](bool) { CreateBtnClick(); });
    Bind(CloseBtn, &QPushButton::clicked, this, [this](bool) { CloseBtnClick(); });

    SetCaption("Image merge");
    // Depends on the workspace size set at the top of the constructor. FormShow computes it again,
    // so a result area changed in one session does not carry over to the next.
    Result = InitialResultRect(Workspace.Width, Workspace.Height);
}

// Nothing is deleted by hand: the widgets have Qt parents that delete them, and the images are
// dropped in FormDestroy.
TImageMergeForm::~TImageMergeForm() = default;

void TImageMergeForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::ImageMerge, this, [this] { ApplyLanguage(); });
    const TPoint screen = Services().System().ScreenSize();
    // Fills the screen but goes no lower than 640 x 480; a screen of 1920 x 1080 gives just that
    // size.
    resize(std::max(screen.x, 640), std::max(screen.y, 480));
    ClearBitmap(&ScaleBitmap, clBtnFace);
    // This callback and the timer one below hold a bare pointer to the window, so FormDestroy has
    // to take both back before the window goes.
    WindowRegistry.Main.ImageMerge = [this] { ShowModal(); };
    WindowRegistry.SetTickOperation(TickWindow::ImageMerge, this, [this] { Tick(); });
}

void TImageMergeForm::FormDestroy()
{
    // The callbacks are cleared before the images are removed, so neither an open request nor a
    // tick can reach a window that is being taken down.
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
    // A button's tool tip has the id right after its caption: 6301013 is the caption of AddBtn and
    // 6301014 its tip. New buttons in this table must keep to that pairing.
    for (const auto& [b, id] : buttons) {
        b->setText(Q(LanguageText(id)));
        b->setToolTip(Q(LanguageText(id + 1)));
    }
    const std::pair<QToolButton*, int> tools[] = {
        {PalettePrevBtn, 6303024}, {PaletteNextBtn, 6303034}, {PaletteAutoBtn, 6303044}, {ZoomInBtn, 6303214},
        {ZoomOutBtn, 6303224},     {Zoom100Btn, 6303234},     {ZoomFitBtn, 6303244},
    };
    for (const auto& [b, id] : tools) b->setToolTip(Q(LanguageText(id)));
    // The zoom buttons show words and need captions as well, each numbered one below its tip. The
    // palette buttons keep the signs given in the constructor.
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
    // Bounded by both the entries present and the seven ids, so neither list is read past its end
    // if one grows.
    for (int i = 0; i < int(top.size()) && i < 7; ++i) top[i]->setText(Q(LanguageText(topIds[i])));
    auto subTexts = [](QAction* parent, std::initializer_list<int> ids) {
        // An entry without a submenu has nothing to name. Below, ids beyond the number of items
        // are ignored.
        if (!parent->menu()) return;
        const QList<QAction*> items = parent->menu()->actions();
        int i = 0;
        for (int id : ids)
            if (i < int(items.size())) items[i++]->setText(Q(LanguageText(id)));
    };
    subTexts(top[0], {6350011, 6350021, 6350031, 6350041});
    // Names the two entries Select and Adjust. The palettes inside Select carry their own names
    // and are not touched.
    subTexts(top[4], {6354011, 6354021});
    subTexts(top[5], {6355011, 6355021, 6355031, 6355041});
}

// Returns the id of the button pressed, such as IDOK, for the caller to compare.
int TImageMergeForm::Ask(int textId, unsigned flags)
{
    return Services().Messages().MessageBox(LanguageText(textId), "QUIRN", flags);
}

// The pointers are borrowed: Images goes on owning the data, so the result must be used before an
// image is added or removed. It follows the list's order, which ComposeMerge receives.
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
    // Needs the current sizes of paint box and workspace, so it is computed at each showing and
    // not once in the constructor.
    Zoom = MergeFitZoom(ViewPaintBox->Width(), ViewPaintBox->Height(), Workspace.Width, Workspace.Height);
    OffsetX = OffsetY = 0;
    Borders = true;
    MouseMode = 0;
    Handle = mhNone;
    // Runs with an empty list too. The workspace is then not allocated, but the controls, palette
    // and view are still brought in line with the values reset above.
    Recompose();
}

void TImageMergeForm::FormClose(TCloseAction&)
{
    // Dropped at closing, so the image data takes no memory while the window is hidden. The list
    // is rebuilt afterwards, when Images is already empty.
    RemoveImages();
    RebuildList();
}

void TImageMergeForm::RemoveImages()
{
    while (!Images.empty()) Images.pop_back();
    // Must go along with emptying the list: the drawing code indexes Images whenever Selected is 0
    // or more.
    Selected = -1;
}

void TImageMergeForm::Tick()
{
    // Only a selected image blinks; with none selected the outline stays as last drawn. The
    // interval counts from the last paint of any kind, so steady mouse work causes no extra
    // redraws.
    if (GetTickCount() - LastPaint >= kRepaintMs && Selected >= 0) RedrawOutlinesAndPaint();
}

// ---- create and close

void TImageMergeForm::CreateBtnClick()
{
    // The record goes into a project, so without an active project window there is nothing to
    // create and no name is asked for.
    TMDIChild* child = TToolForm::ActiveProjectWindow();
    if (!child || !RecordNameForm) return;
    if (RecordNameForm->ShowModal() != mrOk) return;
    // The dialog may have outlived the project window.
    child = TToolForm::ActiveProjectWindow();
    if (!child) return;
    // One result pixel is one workspace pixel. The zoom of the view has no influence on the
    // record's size.
    const int w = Result.Width(), h = Result.Height();
    VFrame frame;
    if (!frame.SetGeometry(w, h, TRect(0, 0, w, h))) return;
    frame.DataMode = fdmNormal;
    // Built once before the loops, from the same calibration that is stored in the record below,
    // so the raw values read back as the temperatures they came from.
    const VTempToRaw toRaw(Calib);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The result rectangle may reach past the workspace. With Result.left at -10, the
            // first ten columns have a negative wx, count as outside and become raw 0.
            const int wx = Result.left + x, wy = Result.top + y;
            const bool inside =
                wx >= 0 && wy >= 0 && wx < Workspace.Width && wy < Workspace.Height && Workspace.HasData();
            // FLT_MAX stands for no temperature, and pixels outside the workspace get it too, so
            // one test below handles both cases.
            const float v = inside ? Workspace.Row(wy)[wx] : FLT_MAX;
            // The empty mark is tested before the conversion, since it is no temperature. The
            // clamp comes before the narrowing: a raw value of 70000 becomes 65535, where a plain
            // cast would wrap it to 4464.
            frame.SetPixel(x, y, v == FLT_MAX ? 0 : std::uint16_t(std::clamp(toRaw(v), 0, 65535)));
        }
    auto record = std::make_unique<VQuirnRecord>();
    record->Info.Name.Set(RecordNameForm->Name);
    record->Info.DateTime = Now();
    record->Calib = Calib;
    // The new record opens with the palette and temperature range the user set in the merge
    // window.
    record->ViewParams = View;
    VMeasureParams& m = record->MeasureParams;
    // Fixed values and not those of a source image, because the pixels may come from several
    // images with different ones.
    m.Emis = 1.0f;
    m.TAmb = 20.0f;
    m.TAtm = 20.0f;
    m.RHum = 0.5f;
    m.Dist = 1.0f;
    m.Scale = 1.0f;
    // Without its frame there is no thermogram: the guard tells of the short
    // memory, and the images stay for another try.
    if (record->Frames.Add(frame) < 0) throw std::bad_alloc();
    // AddItem takes the base type. After this move record is empty, so anything still to be set on
    // it belongs above.
    std::unique_ptr<VRecord> item = std::move(record);
    // A record the project refuses goes, and the images stay for another try.
    if (!child->AddItem(item, true)) return;
    // Reached only once the project has taken the record. The failures above return or throw
    // before it, which leaves the window open with its images.
    SetModalResult(mrOk);
}

void TImageMergeForm::CloseBtnClick()
{
    // Closing loses the arrangement, so the question comes up only when there are images to lose.
    if (!Images.empty() && Ask(6365009, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
    SetModalResult(mrCancel);
}

bool TImageMergeForm::eventFilter(QObject* watched, QEvent* event)
{
    // Gives null for events that are not mouse events, and those go on to the base class at the
    // end.
    const auto* mouse = dynamic_cast<const QMouseEvent*>(event);
    if (mouse && (watched == ViewPaintBox || watched == PalettePaintBox)) {
        const bool view = watched == ViewPaintBox;
        // The position is relative to the watched paint box, which is what the view and palette
        // handlers expect.
        const QPoint p = mouse->position().toPoint();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton)
                RunGuarded([&] { view ? ViewMouseDown(p.x(), p.y()) : PaletteMouseDown(p.x(), p.y()); });
            // Only the left press is consumed. Other buttons go on to the paint box, so a right
            // click can still bring up the context menu.
            return mouse->button() == Qt::LeftButton;
        case QEvent::MouseMove:
            // Qt does not support exceptions leaving an event handler, so the handlers run inside
            // RunGuarded.
            RunGuarded([&] { view ? ViewMouseMove(p.x(), p.y()) : PaletteMouseMove(p.x(), p.y()); });
            return true;
        case QEvent::MouseButtonRelease:
            // The release ends a palette drag. A release of another button is consumed without
            // effect, so a right click in the middle of a drag does not end it.
            if (mouse->button() == Qt::LeftButton) RunGuarded([&] { view ? ViewMouseUp() : PaletteMouseUp(); });
            return true;
        case QEvent::MouseButtonDblClick:
            // Qt sends the second press of a double-click as this event and not as a press. The
            // palette handler uses the part found by the first press; in the view a double-click
            // starts nothing.
            if (!view && mouse->button() == Qt::LeftButton) RunGuarded([&] { PaletteDblClick(); });
            return true;
        default: break;
        }
    }
    return TForm::eventFilter(watched, event);
}
