/*
 * Shows the selected record's photo in a paint box and lets the user shift and scale it.
 * RefreshRecord brings data in: it looks up the active project window, copies the photo to
 * FotoBitmap, sets HasFoto and loads the up-downs; painting then works from that copy alone.
 * AnyUpDownClick takes data the other way, writing a changed position into the record and having
 * both the panel and the project window redrawn. Signals are blocked while the up-downs are
 * loaded, which keeps the two directions from setting each other off.
 */
#include "analysis/FotoPreviewForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/records/QuirnRecord.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/NumberFormat.h"
#include "platform/forms/Guard.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Graphics.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/FotoBitmap.h"

TFotoPreviewForm* FotoPreviewForm = nullptr;

namespace {

constexpr int kLayoutEntry = 6;
constexpr int kOffsetRange = 100;
// Positions are percentages and the inverse of the stored scale: 33 stands for a scale of about
// 3.03 and 300 for about 0.33.
constexpr int kScaleLow = 33, kScaleHigh = 300;

// The up-down position of a scale: 100 / scale, rounded; unscaled for a
// scale that has none.
int ScalePosition(float scale)
{
    // Written as a negation so that NaN, which fails every comparison, is caught together with
    // zero and negative scales.
    if (!(scale > 0) || !std::isfinite(scale)) return 100;
    // A scale of 0.5 gives 200, and one of 8 gives 12.5, which is raised to 33. Clamping before
    // rounding keeps the huge quotient of a tiny scale within what an integer can hold.
    return int(std::lround(std::clamp(100.0 / scale, double(kScaleLow), double(kScaleHigh))));
}

// Taken in 64 bits so that the caller can negate a stored offset without overflow before it is
// clamped.
int UpDownOffset(std::int64_t offset) { return int(std::clamp<std::int64_t>(offset, -kOffsetRange, kOffsetRange)); }

QSpinBox* UpDown(QWidget* parent, const char* name, int low, int high)
{
    auto* u = new QSpinBox(parent);
    u->setObjectName(name);
    u->setRange(low, high);
    u->setFixedWidth(64);
    return u;
}

}  // namespace

TFotoPreviewForm::TFotoPreviewForm()
{
    // The only sizeable tool window.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    FotoPanel = new QWidget(this);
    FotoPanel->setObjectName("FotoPanel");
    FotoPaintBox = new TPaintBox(FotoPanel);
    FotoPaintBox->setObjectName("FotoPaintBox");
    FotoPaintBox->setMinimumSize(64, 48);
    FotoPaintBox->OnPaint = [this] { FotoPaintBoxPaint(); };
    auto* fotoLayout = new QVBoxLayout(FotoPanel);
    fotoLayout->setContentsMargins(0, 0, 0, 0);
    fotoLayout->addWidget(FotoPaintBox);

    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName("BottomPanel");
    auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(text, BottomPanel);
        l->setObjectName(name);
        return l;
    };
    PositionLabel = label("PositionLabel", "Position:");
    ScaleLabel = label("ScaleLabel", "Scale:");
    SizeLabel = label("SizeLabel", "Image Size:");
    InfoLabel = label("InfoLabel", "");
    PreviewLabel = label("PreviewLabel", "");
    OffsetPanel = label("OffsetPanel", "");
    ScalePanel = label("ScalePanel", "");
    for (QLabel* panel : {OffsetPanel, ScalePanel}) panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    OffsetXUpDown = UpDown(BottomPanel, "OffsetXUpDown", -kOffsetRange, kOffsetRange);
    OffsetYUpDown = UpDown(BottomPanel, "OffsetYUpDown", -kOffsetRange, kOffsetRange);
    ScaleXUpDown = UpDown(BottomPanel, "ScaleXUpDown", kScaleLow, kScaleHigh);
    ScaleYUpDown = UpDown(BottomPanel, "ScaleYUpDown", kScaleLow, kScaleHigh);
    auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(text, BottomPanel);
        b->setObjectName(name);
        return b;
    };
    LoadBtn = button("LoadBtn", "Load...");
    SaveBtn = button("SaveBtn", "Save...");
    RemoveBtn = button("RemoveBtn", "Remove");

    auto* grid = new QGridLayout(BottomPanel);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->addWidget(PositionLabel, 0, 0);
    grid->addWidget(OffsetXUpDown, 0, 1);
    grid->addWidget(OffsetYUpDown, 0, 2);
    grid->addWidget(OffsetPanel, 0, 3);
    grid->addWidget(ScaleLabel, 1, 0);
    grid->addWidget(ScaleXUpDown, 1, 1);
    grid->addWidget(ScaleYUpDown, 1, 2);
    grid->addWidget(ScalePanel, 1, 3);
    grid->addWidget(SizeLabel, 2, 0);
    grid->addWidget(InfoLabel, 2, 1, 1, 2);
    grid->addWidget(PreviewLabel, 2, 3);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {LoadBtn, SaveBtn, RemoveBtn}) buttons->addWidget(b);
    grid->addLayout(buttons, 3, 0, 1, 4);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // The stretch factors give all extra height to the photo, while the rows of controls keep
    // theirs.
    layout->addWidget(FotoPanel, 1);
    layout->addWidget(BottomPanel, 0);
    resize(340, 400);

    // valueChanged also fires when code sets a value, so anything that loads these boxes has to
    // block their signals first.
    for (QSpinBox* u : {OffsetXUpDown, OffsetYUpDown, ScaleXUpDown, ScaleYUpDown})
        Bind(u, &QSpinBox::valueChanged, this, [this, u](int) { AnyUpDownClick(u); });
    Bind(LoadBtn, &QPushButton::clicked, this, [this](bool) { LoadBtnClick(); });
    Bind(SaveBtn, &QPushButton::clicked, this, [this](bool) { SaveBtnClick(); });
    Bind(RemoveBtn, &QPushButton::clicked, this, [this](bool) { RemoveBtnClick(); });
    SetCaption("Photo");
}

void TFotoPreviewForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::FotoPreview, this, [this] { ApplyLanguage(); });
    WindowRegistry.SetRecordRefresh(RecordWindow::FotoPreview, [this] { RefreshRecord(); });
    WindowRegistry.SetLayoutWindow(kLayoutEntry, this);
}

void TFotoPreviewForm::FormDestroy()
{
    // The registered callback captures this form and must not outlive it.
    WindowRegistry.SetRecordRefresh(RecordWindow::FotoPreview, {});
    // The entry is released only while it still names this form, so a window registered there
    // since keeps its place.
    if (WindowRegistry.LayoutWindow(kLayoutEntry) == this) WindowRegistry.SetLayoutWindow(kLayoutEntry, nullptr);
}

void TFotoPreviewForm::ApplyLanguage()
{
    auto text = [](int id) { return QString::fromStdString(LanguageText(id)); };
    SetCaption(LanguageText(5800005));
    FotoPaintBox->setToolTip(text(5801006));
    const std::pair<QPushButton*, int> buttons[] = {{LoadBtn, 5802013}, {SaveBtn, 5802023}, {RemoveBtn, 5802033}};
    // A button's hint has the number after its caption: 5802013 is the text of Load and 5802014
    // its hint.
    for (const auto& [b, id] : buttons) {
        b->setText(text(id));
        b->setToolTip(text(id + 1));
    }
    PositionLabel->setText(text(5803015));
    // The label and its two boxes share one hint. The casts give the list a single element type,
    // which it cannot deduce from labels and spin boxes mixed.
    for (QWidget* w : {static_cast<QWidget*>(PositionLabel), static_cast<QWidget*>(OffsetXUpDown),
                       static_cast<QWidget*>(OffsetYUpDown)})
        w->setToolTip(text(5803016));
    ScaleLabel->setText(text(5803025));
    for (QWidget* w : {static_cast<QWidget*>(ScaleLabel), static_cast<QWidget*>(ScaleXUpDown),
                       static_cast<QWidget*>(ScaleYUpDown)})
        w->setToolTip(text(5803026));
    SizeLabel->setText(text(5804015));
}

// The record is asked for on each call and not kept, so a changed selection is followed. The
// result is null when there is no window, including one that has closed since the last refresh.
VQuirnRecord* TFotoPreviewForm::Record() const { return Child ? Child->GetSelectedRecord() : nullptr; }

void TFotoPreviewForm::RefreshRecord()
{
    WriteTrace("FotoPreviewForm->RefreshRecord()");
    Child = ActiveProjectWindow();
    const VQuirnRecord* record = Record();
    // The order matters: the record is tested before its photo is read, and the copy is made only
    // when there is data. A failed copy counts as no photo. Without a photo the bitmap can still
    // hold earlier pixels, so its users must look at HasFoto first.
    HasFoto = record && record->Foto.HasData() && CopyFotoToBitmap(record->Foto, &FotoBitmap);
    // Loading needs only a record to put the photo in; everything below needs a photo already
    // there.
    LoadBtn->setEnabled(record != nullptr);
    for (QWidget* w : {static_cast<QWidget*>(SaveBtn), static_cast<QWidget*>(RemoveBtn),
                       static_cast<QWidget*>(OffsetXUpDown), static_cast<QWidget*>(OffsetYUpDown),
                       static_cast<QWidget*>(ScaleXUpDown), static_cast<QWidget*>(ScaleYUpDown)})
        w->setEnabled(HasFoto);
    for (QLabel* l : {PositionLabel, ScaleLabel, SizeLabel}) SetFontColour(l, HasFoto ? clWindowText : clGrayText);
    {
        // The blockers last to the closing brace. Without them each setValue that changes a box
        // would run AnyUpDownClick, which would write the clamped position over the stored value,
        // mark the project as modified and refresh again from inside this refresh.
        const QSignalBlocker x(OffsetXUpDown), y(OffsetYUpDown), sx(ScaleXUpDown), sy(ScaleYUpDown);
        // Null here sends every control below to its neutral state: offset 0, scale 100, empty
        // text.
        const VFoto* foto = HasFoto ? &record->Foto : nullptr;
        // The horizontal offset is shown with its sign turned: a stored 12 appears as -12, and
        // AnyUpDownClick turns it back.
        OffsetXUpDown->setValue(foto ? UpDownOffset(-std::int64_t(foto->OffsetX)) : 0);
        OffsetYUpDown->setValue(foto ? UpDownOffset(foto->OffsetY) : 0);
        ScaleXUpDown->setValue(foto ? ScalePosition(foto->ScaleX) : 100);
        ScaleYUpDown->setValue(foto ? ScalePosition(foto->ScaleY) : 100);
        // The panel gives the offsets unclamped: a stored OffsetX of -250 reads 250 here while its
        // up-down stops at 100.
        OffsetPanel->setText(foto ? QString::fromStdString(std::to_string(-std::int64_t(foto->OffsetX)) + " ; " +
                                                           std::to_string(foto->OffsetY))
                                  : QString());
        // These are the stored factors, not percentages, so an up-down at 200 stands beside 0.5.
        ScalePanel->setText(foto ? QString::fromStdString(FloatToText(foto->ScaleX, 3) + " ; " +
                                                          FloatToText(foto->ScaleY, 3))
                                 : QString());
    }
    FotoPaintBox->Invalidate();
    FotoPaintBox->update();
}

void TFotoPreviewForm::RefreshChild()
{
    WriteTrace("FotoPreviewForm->RefreshChild()");
    TMDIChild* active = ActiveProjectWindow();
    if (!active) return;
    RefreshRecord();
    RefreshProjectWindow(active, rfAll, true);
}

void TFotoPreviewForm::FotoPaintBoxPaint()
{
    TCanvas* c = FotoPaintBox->Canvas();
    const int W = FotoPaintBox->Width(), H = FotoPaintBox->Height();
    c->Brush.Style = bsSolid;
    c->Brush.SetColor(clBtnFace);
    // The size tests also protect the divisions by width and height further down.
    if (!HasFoto || FotoBitmap.Width() < 1 || FotoBitmap.Height() < 1) {
        c->FillRect(TRect(0, 0, W, H));
        InfoLabel->clear();
        PreviewLabel->clear();
        return;
    }
    // The fitted photo need not cover the whole box, so the background is laid down first.
    c->FillRect(TRect(0, 0, W, H));
    StretchDrawFit(c, TRect(0, 0, W, H), &FotoBitmap, false);
    const int w = FotoBitmap.Width(), h = FotoBitmap.Height();
    InfoLabel->setText(QString("%1x%2").arg(w).arg(h));
    // Truncating each ratio truncates the smaller one.
    const std::int64_t percent = std::min(std::int64_t(100) * W / w, std::int64_t(100) * H / h);
    // A 640x480 photo in a 320x200 box has ratios of 50 and 41, so 41% is shown.
    PreviewLabel->setText(QString("(%1%)").arg(percent));
}

void TFotoPreviewForm::AnyUpDownClick(QSpinBox* upDown)
{
    VQuirnRecord* record = Record();
    // A record can only come from a living Child, so this test also covers the use of Child below.
    if (!record) return;
    const int position = upDown->value();
    VFoto& foto = record->Foto;
    // These undo the conversions in RefreshRecord: an X position of 10 is stored as -10, and a
    // scale position of 200 as 0.5, which loads as 200 again.
    if (upDown == OffsetXUpDown)
        foto.OffsetX = -position;
    else if (upDown == OffsetYUpDown)
        foto.OffsetY = position;
    else if (position > 0 && upDown == ScaleXUpDown)
        foto.ScaleX = 100.0f / float(position);
    else if (position > 0 && upDown == ScaleYUpDown)
        foto.ScaleY = 100.0f / float(position);
    // RefreshChild sets Child anew from the active window, so the mark is made first, while Child
    // is still the window whose record was changed.
    Child->Modified = true;
    RefreshChild();
}

void TFotoPreviewForm::LoadBtnClick()
{
    // Child becomes null by itself when its window closes, so a click after that does nothing.
    if (Child) Child->VImageFotoLoadItemClick();
}

void TFotoPreviewForm::SaveBtnClick()
{
    // RefreshRecord disables Save and Remove while there is no photo, so only the window is tested
    // in these two handlers.
    if (Child) Child->VImageFotoSaveItemClick();
}

void TFotoPreviewForm::RemoveBtnClick()
{
    if (Child) Child->VImageFotoRemoveItemClick();
}
