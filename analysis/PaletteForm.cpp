/*
 * Shows and changes how the selected thermogram of the active project window is displayed:
 * palette, mixing with the photo, limits, isotherm and the sub-range dragged on the colour scale.
 * The form keeps no copy of these settings. A handler fetches the record through Record, writes to
 * its ViewParams and calls RefreshChild, which redraws this panel and then the project window; the
 * palette buttons run the project window's own commands instead. Between mouse events the form
 * remembers the part under the pointer and the start of a drag. ApplyPaletteEdit and DragSubRange
 * hold the limiting rules and touch no control.
 */
#include "analysis/PaletteForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QEvent>
#include <QPixmap>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <cfloat>

#include "analysis/GetTempForm.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/NumberFormat.h"
#include "core/text/NumericHelpers.h"
#include "core/text/Units.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/ImageList.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/PaletteScale.h"

TPaletteForm* PaletteForm = nullptr;

namespace {

constexpr int kLayoutEntry = 1;
// The bitmap and the paint box share this size, so mouse coordinates are also bitmap coordinates.
constexpr int kScaleWidth = 96;
constexpr int kScaleHeight = 272;
// The gap a typed limit keeps from the other limit, degrees.
constexpr float kLimitGap = 2.0f;
// The isotherm's width is limited in degrees Celsius, whatever unit is shown.
constexpr float kIsoRangeLowest = 0.1f;
constexpr float kIsoRangeHighest = 10.0f;
// TransparencyTrackBarChange multiplies by 0.0625, which is 1 / 16, so the two have to change
// together.
constexpr int kTransparencySteps = 16;

// FLT_MAX marks a value that is not set.
bool HasValue(float v) { return v != FLT_MAX; }

// Both ends must be known and the range must not be empty or reversed before rows can be turned
// into degrees.
bool RangeUsable(const VCalib& c) { return HasValue(c.TMin) && HasValue(c.TMax) && c.TMax > c.TMin; }

// Degrees Fahrenheit are 1.8 times finer; a kelvin is a degree Celsius.
float DifferenceFactor(byte unit) { return unit == tuFahrenheit ? 1.8f : 1.0f; }

// Images 2 (high) and 1 (low) of the main window's icon list beside the
// limit edits; none before the main window exists.
QPixmap LimitPicture(bool high)
{
    const TImageList* icons = WindowRegistry.Main.Icons;
    const int index = high ? 2 : 1;
    if (!icons || index >= icons->Count()) return {};
    TBitmap bitmap(icons->Width(), icons->Height());
    // Filled with the label's own background colour, so the parts the icon leaves undrawn do not
    // stand out.
    ClearBitmap(&bitmap, clBtnFace);
    icons->Draw(bitmap.Canvas(), 0, 0, index);
    return QPixmap::fromImage(bitmap.Image());
}

// Colours a label's background, which shows because the constructor turned on autoFillBackground
// for these labels. A TColor keeps red in its lowest byte, so 0x0000FF is red; ColorToRGB first
// resolves system colours such as clBtnFace.
void SetPanelColour(QLabel* panel, TColor colour)
{
    const TColor c = ColorToRGB(colour);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    panel->setPalette(palette);
}

}  // namespace

// Applies one typed text to view. False means the text was refused and view is unchanged; the
// caller then neither marks the project nor refreshes.
bool ApplyPaletteEdit(PaletteEdit edit, const std::string& text, byte unit, const VCalib& calibration,
                      VViewParams& view)
{
    // Blank text removes a limit. The isotherm's width cannot be removed this way, so a blank is
    // refused there.
    if (text.find_first_not_of(" \t") == std::string::npos) {
        if (edit == PaletteEdit::LimitHigh) view.LimitHigh = FLT_MAX;
        if (edit == PaletteEdit::LimitLow) view.LimitLow = FLT_MAX;
        return edit != PaletteEdit::IsoRange;
    }
    float typed = 0;
    if (!TryTextToFloat(text, typed)) return false;
    switch (edit) {
    case PaletteEdit::LimitHigh: {
        // Without a low limit there is no gap to keep: the measuring range
        // alone bounds it.
        float v = ConvertTemperature(typed, unit, tuCelsius);
        if (HasValue(calibration.TMax)) v = std::min(v, calibration.TMax);
        // With a low limit of 30, a typed 25 becomes 32.
        if (HasValue(view.LimitLow)) v = std::max(v, view.LimitLow + kLimitGap);
        view.LimitHigh = v;
        break;
    }
    case PaletteEdit::LimitLow: {
        float v = ConvertTemperature(typed, unit, tuCelsius);
        if (HasValue(calibration.TMin)) v = std::max(v, calibration.TMin);
        // The same gap from the other side: below a high limit of 32, a typed 31 becomes 30.
        if (HasValue(view.LimitHigh)) v = std::min(v, view.LimitHigh - kLimitGap);
        view.LimitLow = v;
        break;
    }
    case PaletteEdit::IsoRange:
        // A width is a difference of temperatures, so it is only scaled, without the Fahrenheit
        // offset of 32: 9 degrees Fahrenheit are stored as 5 Celsius.
        view.IsoRange = ClampFloat(typed / DifferenceFactor(unit), kIsoRangeLowest, kIsoRangeHighest);
        break;
    }
    return true;
}

AnsiString IsoRangeText(float celsius, byte unit)
{
    // Tested before the multiplication, which would overflow FLT_MAX for Fahrenheit.
    if (!HasValue(celsius)) return {};
    return FloatToText(celsius * DifferenceFactor(unit), 1);
}

// Moves the sub-range for a drag from startRow to row. It returns true only when a value really
// changed, which lets the caller skip a costly redraw for mouse moves that have no effect.
bool DragSubRange(byte part, float startMin, float startMax, int startRow, int row, const VCalib& calibration,
                  VViewParams& view)
{
    if (!RangeUsable(calibration) || !HasValue(view.SubRangeMin) || !HasValue(view.SubRangeMax)) return false;
    if (!HasValue(startMin) || !HasValue(startMax)) return false;
    const float tmin = calibration.TMin, tmax = calibration.TMax;
    // The full measuring range corresponds to 255 rows, and rows count downward, so moving up
    // raises the value. With a range of 102 degrees, 10 rows up add 4. The shift is applied to the
    // values at the start of the drag, so overshooting a limit does not build up and moving back
    // restores them.
    const float d = float(startRow - row) * (tmax - tmin) / 255.0f;
    const float span = calibration.GetMinSpan();
    float low = view.SubRangeMin, high = view.SubRangeMax;
    switch (part) {
    // The low marker stays at least span below the high one; the bound at tmin is applied last.
    case psLowMarker: low = std::max(std::min(startMin + d, high - span), tmin); break;
    case psHighMarker: high = std::min(std::max(startMax + d, low + span), tmax); break;
    case psRangeBar: {
        // The bar keeps its width and stops at the ends: 20..30 within 0..100, dragged far up,
        // becomes 90..100.
        const float w = high - low;
        low = std::min(std::max(startMin + d, tmin), tmax - w);
        high = low + w;
        break;
    }
    default: return false;
    }
    if (low == view.SubRangeMin && high == view.SubRangeMax) return false;
    view.SubRangeMin = low;
    view.SubRangeMax = high;
    return true;
}

// Places the controls at fixed positions, the scale on the left and the settings in a column to
// its right. The captions given here are replaced by ApplyLanguage.
TPaletteForm::TPaletteForm() : ScaleBitmap(kScaleWidth, kScaleHeight)
{
    auto toolButton = [this](const char* name, const char* text, int x) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setGeometry(x, 2, 22, 20);
        return b;
    };
    PalPrevBtn = toolButton("PalPrevBtn", "<", 4);
    PaletteLabel = new QLabel(this);
    PaletteLabel->setObjectName("PaletteLabel");
    PaletteLabel->setAlignment(Qt::AlignCenter);
    PaletteLabel->setGeometry(28, 4, 24, 16);
    PalNextBtn = toolButton("PalNextBtn", ">", 54);
    PalAutoBtn = toolButton("PalAutoBtn", "A", 78);
    PalettePaintBox = new TPaintBox(this);
    PalettePaintBox->setObjectName("PalettePaintBox");
    PalettePaintBox->setGeometry(4, 26, kScaleWidth, kScaleHeight);
    // Without tracking, Qt reports moves only while a button is held, and the part under an idle
    // pointer could not be followed.
    PalettePaintBox->setMouseTracking(true);
    // Painting just copies the bitmap; its contents are drawn in RefreshPalette.
    PalettePaintBox->OnPaint = [this] { PalettePaintBox->Canvas()->Draw(0, 0, &ScaleBitmap); };
    PalettePaintBox->OnMouseDown = [this](int x, int y) { PalettePaintBoxMouseDown(x, y); };
    PalettePaintBox->OnMouseMove = [this](int x, int y) { PalettePaintBoxMouseMove(x, y); };
    PalettePaintBox->OnMouseUp = [this] { PalettePaintBoxMouseUp(); };
    PalettePaintBox->OnDblClick = [this] { PalettePaintBoxDblClick(); };

    const int x = kScaleWidth + 10;
    auto radio = [this](const char* name, const char* text, int y) {
        auto* b = new QRadioButton(text, this);
        b->setObjectName(name);
        b->setGeometry(x, y, 92, 18);
        return b;
    };
    InfraredRB = radio("InfraredRB", "Infrared", 26);
    MixingRB = radio("MixingRB", "Mixing", 44);
    LimitRB = radio("LimitRB", "Limit", 62);
    RangeRB = radio("RangeRB", "Range", 80);
    // The record decides which one is checked, and without a record none is.
    for (QRadioButton* b : {InfraredRB, MixingRB, LimitRB, RangeRB}) b->setAutoExclusive(false);

    Transparency1Label = new QLabel("100%", this);
    Transparency1Label->setObjectName("Transparency1Label");
    Transparency1Label->setGeometry(x + 24, 104, 40, 14);
    TransparencyTrackBar = new QSlider(Qt::Vertical, this);
    TransparencyTrackBar->setObjectName("TransparencyTrackBar");
    TransparencyTrackBar->setRange(0, kTransparencySteps);
    // Position 0 at the top.
    TransparencyTrackBar->setInvertedAppearance(true);
    // Turns the keys and the wheel round as well, so that they move the handle the way it appears
    // to go.
    TransparencyTrackBar->setInvertedControls(true);
    TransparencyTrackBar->setGeometry(x, 102, 20, 80);
    Transparency0Label = new QLabel("0%", this);
    Transparency0Label->setObjectName("Transparency0Label");
    Transparency0Label->setGeometry(x + 24, 168, 40, 14);

    auto edit = [this](const char* name, int y) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setGeometry(x + 20, y, 46, 20);
        return e;
    };
    auto label = [this](const char* name, int x0, int y) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setGeometry(x0, y + 2, 26, 16);
        return l;
    };
    auto picture = [this](const char* name, int y) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setAutoFillBackground(true);
        l->setGeometry(x, y + 2, 16, 16);
        return l;
    };
    LimitHighImage = picture("LimitHighImage", 188);
    LimitHighEdit = edit("LimitHighEdit", 188);
    LimitHighUnitLabel = label("LimitHighUnitLabel", x + 68, 188);
    LimitLowImage = picture("LimitLowImage", 212);
    LimitLowEdit = edit("LimitLowEdit", 212);
    LimitLowUnitLabel = label("LimitLowUnitLabel", x + 68, 212);
    IsoEnabledCB = new QCheckBox("Isotherm", this);
    IsoEnabledCB->setObjectName("IsoEnabledCB");
    IsoEnabledCB->setGeometry(x, 240, 76, 18);
    IsoColorPanel = new QLabel(this);
    IsoColorPanel->setObjectName("IsoColorPanel");
    IsoColorPanel->setAutoFillBackground(true);
    IsoColorPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    IsoColorPanel->setGeometry(x + 78, 240, 16, 16);
    // A QLabel has no click signal, so eventFilter picks up the press on the colour field.
    IsoColorPanel->installEventFilter(this);
    IsoRangeEdit = new QLineEdit(this);
    IsoRangeEdit->setObjectName("IsoRangeEdit");
    IsoRangeEdit->setGeometry(x + 20, 262, 46, 20);
    IsoRangeUnitLabel = label("IsoRangeUnitLabel", x + 68, 262);
    setFixedSize(x + 100, kScaleHeight + 30);

    Bind(PalPrevBtn, &QToolButton::clicked, this, [this](bool) { PalPrevBtnClick(); });
    Bind(PalNextBtn, &QToolButton::clicked, this, [this](bool) { PalNextBtnClick(); });
    Bind(PalAutoBtn, &QToolButton::clicked, this, [this](bool) { PalAutoBtnClick(); });
    // The arguments are the display mode and the mix type, and the mix types follow the order of
    // the mixed array in RefreshPalette. The clicked signal is used because setChecked does not
    // emit it, so a refresh cannot trigger these handlers.
    Bind(InfraredRB, &QRadioButton::clicked, this, [this](bool) { ModeRBClick(0, 0); });
    Bind(MixingRB, &QRadioButton::clicked, this, [this](bool) { ModeRBClick(2, 0); });
    Bind(LimitRB, &QRadioButton::clicked, this, [this](bool) { ModeRBClick(2, 1); });
    Bind(RangeRB, &QRadioButton::clicked, this, [this](bool) { ModeRBClick(2, 2); });
    // Moves by the user only: the refresh sets the bar with its signals blocked.
    Bind(TransparencyTrackBar, &QSlider::valueChanged, this, [this](int) { TransparencyTrackBarChange(); });
    Bind(IsoEnabledCB, &QCheckBox::clicked, this, [this](bool) { IsoEnabledCBClick(); });
    for (QLineEdit* e : {LimitHighEdit, LimitLowEdit, IsoRangeEdit})
        OnCommit(e, [this, e] {
            // Merely leaving an edit must not store its rounded text or mark the project as
            // modified.
            if (e->isModified()) AnyEditExit(e);
        });
    SetCaption("Palette");
}

void TPaletteForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::Palette, this, [this] { ApplyLanguage(); });
    // Gives the bitmap defined contents in case the box is painted before the first refresh.
    ClearBitmap(&ScaleBitmap, clBtnFace);
    WindowRegistry.SetRecordRefresh(RecordWindow::Palette, [this] { RefreshRecord(); });
    WindowRegistry.SetLayoutWindow(kLayoutEntry, this);
}

// Takes back the refresh function, which captures this form. The layout entry is cleared only if
// it still points here, so that another window's registration is not lost.
void TPaletteForm::FormDestroy()
{
    WindowRegistry.SetRecordRefresh(RecordWindow::Palette, {});
    if (WindowRegistry.LayoutWindow(kLayoutEntry) == this) WindowRegistry.SetLayoutWindow(kLayoutEntry, nullptr);
}

void TPaletteForm::ApplyLanguage()
{
    SetCaption(LanguageText(900005));
    const std::pair<QWidget*, int> hints[] = {
        {PalettePaintBox, 901016}, {PaletteLabel, 901026},         {PalPrevBtn, 902014},    {PalNextBtn, 902024},
        {PalAutoBtn, 902034},      {InfraredRB, 903066},           {MixingRB, 903016},      {RangeRB, 903056},
        {LimitRB, 904016},         {TransparencyTrackBar, 903046}, {LimitHighEdit, 904026}, {LimitLowEdit, 904036},
    };
    for (const auto& [control, id] : hints) control->setToolTip(QString::fromStdString(LanguageText(id)));
    // Where a control has both a caption and a hint, the hint's id is one higher: 903015 and
    // 903016 for Mixing.
    const std::pair<QAbstractButton*, int> captions[] = {
        {InfraredRB, 903065}, {MixingRB, 903015}, {RangeRB, 903055}, {LimitRB, 904015}, {IsoEnabledCB, 904045}};
    for (const auto& [control, id] : captions) control->setText(QString::fromStdString(LanguageText(id)));
}

// Returns the selected record, or null without an active project window or a selection. The child
// can be set while the record is null, so callers test the record, which guarantees a child as
// well.
VQuirnRecord* TPaletteForm::Record(TMDIChild** child)
{
    TMDIChild* active = ActiveProjectWindow();
    if (child) *child = active;
    return active ? active->GetSelectedRecord() : nullptr;
}

// Redraws the panel alone; it is the function the registry holds for changes of the record.
void TPaletteForm::RefreshRecord()
{
    WriteTrace("PaletteForm->RefreshRecord()");
    RefreshPalette();
}

// Used after a change made in this panel: the project window is redrawn as well, with all its
// parts.
void TPaletteForm::RefreshChild()
{
    WriteTrace("PaletteForm->RefreshChild()");
    TMDIChild* child = ActiveProjectWindow();
    if (!child) return;
    RefreshPalette();
    RefreshProjectWindow(child, rfAll, true);
}

// Brings each control in line with the record, or greys and empties it. Three flags decide: p for
// a known palette, a for a record shown with display type 0, and f for such a record that also has
// a photo. As a and f imply a record, the tests below can read view after them.
void TPaletteForm::RefreshPalette()
{
    WriteTrace("PaletteForm->RefreshPalette()");
    TMDIChild* child = nullptr;
    VQuirnRecord* record = Record(&child);
    const VViewParams* view = record ? &record->ViewParams : nullptr;
    // The range is checked before the cast, since a larger id would wrap round: 65537 would look
    // up palette 1.
    const bool p = view && view->PaletteId >= 0 && view->PaletteId <= 0xFFFF &&
                   Preferences.FindPalette(std::uint16_t(view->PaletteId)) >= 0;
    const bool a = record && child->DisplayType == 0;
    const bool f = a && record->Foto.HasData();
    // The limits and the isotherm are compared with the picture's values:
    // codes in a raw view, so without a temperature unit.
    const byte unit = child ? child->ValueUnit() : ShownUnit(false, Preferences.GeneralPrefs.TempUnit);

    // Cleared each time, so that without a palette the old scale does not stay visible.
    ClearBitmap(&ScaleBitmap, clBtnFace);
    if (p) {
        const int index = Preferences.FindPalette(std::uint16_t(view->PaletteId));
        PaletteLabel->setText(QString::number(index + 1));
        const VFrame* frame = record->GetCurrentFrame();
        // The scale is drawn with MousePart, which is why a change of the part under the pointer
        // needs a refresh.
        DrawPaletteScale(ScaleBitmap.Canvas(), Preferences.Palettes[std::size_t(index)].Colours, &record->Calib, view,
                         MousePart, ScaleCodes(unit, frame));
    } else {
        SetCaption(LanguageText(900005));
        PaletteLabel->setText(QString());
    }
    for (QToolButton* b : {PalPrevBtn, PalNextBtn, PalAutoBtn}) b->setEnabled(p);
    SetFontColour(PaletteLabel, p ? clBtnText : clGrayText);

    InfraredRB->setEnabled(a);
    // Infrared is also checked when the record asks for the photo but has none, so that one mode
    // is always marked for a usable record.
    InfraredRB->setChecked(a && (view->DisplayMode != VViewParams::DisplayWithPhoto || !f));
    QRadioButton* const mixed[] = {MixingRB, LimitRB, RangeRB};
    // The position in mixed is the MixType value that ModeRBClick stores.
    for (int type = 0; type < 3; ++type) {
        mixed[type]->setEnabled(f);
        mixed[type]->setChecked(f && view->DisplayMode == VViewParams::DisplayWithPhoto && view->MixType == type);
    }
    for (QWidget* w : {static_cast<QWidget*>(TransparencyTrackBar), static_cast<QWidget*>(Transparency1Label),
                       static_cast<QWidget*>(Transparency0Label)})
        w->setVisible(f);
    if (f) {
        // Without the block, setValue would run TransparencyTrackBarChange, which marks the
        // project as modified and starts another refresh.
        const QSignalBlocker quiet(TransparencyTrackBar);
        // The top position, 0, means full transparency. A value of 0.75 gives (1 - 0.75) * 16 = 4.
        TransparencyTrackBar->setValue(RoundToInt((1.0f - view->Transparency) * kTransparencySteps));
    }

    const QString unitName = QString::fromUtf8(ShownUnitSymbol(unit));
    // The limits belong to the mixed display, so without a photo they are emptied and disabled.
    const std::pair<QLineEdit*, float> limits[] = {{LimitHighEdit, f ? view->LimitHigh : FLT_MAX},
                                                   {LimitLowEdit, f ? view->LimitLow : FLT_MAX}};
    for (const auto& [edit, value] : limits) {
        SetEditState(edit, f);
        ShowValue(edit, f ? QString::fromStdString(TemperatureToText(value, unit, 1, false)) : QString());
    }
    for (QLabel* l : {LimitHighUnitLabel, LimitLowUnitLabel, IsoRangeUnitLabel}) {
        l->setText(unitName);
        SetFontColour(l, f ? clWindowText : clGrayText);
    }
    for (QLabel* l : {LimitHighImage, LimitLowImage}) {
        SetPanelColour(l, clBtnFace);
        l->setPixmap(f ? LimitPicture(l == LimitHighImage) : QPixmap());
    }

    // The isotherm works on the thermogram alone and needs no photo, hence a instead of f.
    IsoEnabledCB->setEnabled(a);
    IsoEnabledCB->setChecked(a && view->IsoEnabled);
    SetEditState(IsoRangeEdit, a);
    ShowValue(IsoRangeEdit, a ? QString::fromStdString(IsoRangeText(view->IsoRange, unit)) : QString());
    SetPanelColour(IsoColorPanel, a ? view->IsoColor : clBtnFace);

    PalettePaintBox->Invalidate();
    PalettePaintBox->update();
}

// The palette commands refresh the project window with every step, this
// window and the main menu included.
void TPaletteForm::PalPrevBtnClick()
{
    TMDIChild* child = nullptr;
    // The record serves only as a test that something is selected; the command itself works on the
    // project window.
    if (Record(&child)) child->VPalettePreviousItemClick();
}

void TPaletteForm::PalNextBtnClick()
{
    TMDIChild* child = nullptr;
    if (Record(&child)) child->VPaletteNextItemClick();
}

void TPaletteForm::PalAutoBtnClick()
{
    TMDIChild* child = nullptr;
    if (Record(&child)) child->VPaletteAutoItemClick();
}

void TPaletteForm::ModeRBClick(int mode, int mixType)
{
    TMDIChild* child = nullptr;
    VQuirnRecord* record = Record(&child);
    if (!record) return;
    VViewParams& view = record->ViewParams;
    // In infrared mode the mix type plays no part, so it is left out of the comparison.
    const bool same = mode == 0 ? view.DisplayMode == 0 : view.DisplayMode == mode && view.MixType == mixType;
    if (!same) {
        view.DisplayMode = std::int8_t(mode);
        // Kept when switching to infrared, so the record still holds the last mix type.
        if (mode != 0) view.MixType = std::int8_t(mixType);
        child->Modified = true;
    }
    // Also needed when nothing changed: with auto-exclusion off, clicking the checked button
    // unchecks it, and the refresh checks it again.
    RefreshChild();
}

void TPaletteForm::TransparencyTrackBarChange()
{
    TMDIChild* child = nullptr;
    VQuirnRecord* record = Record(&child);
    if (!record) return;
    // The reverse of the setting in RefreshPalette: position 4 gives 12 * 0.0625 = 0.75.
    record->ViewParams.Transparency = float(kTransparencySteps - TransparencyTrackBar->value()) * 0.0625f;
    child->Modified = true;
    RefreshChild();
}

void TPaletteForm::IsoEnabledCBClick()
{
    VQuirnRecord* record = Record();
    if (!record) return;
    record->ViewParams.IsoEnabled = IsoEnabledCB->isChecked();
    RefreshChild();
}

void TPaletteForm::IsoColorPanelClick()
{
    VQuirnRecord* record = Record();
    if (!record) return;
    const std::optional<TColor> colour = Services().Dialogs().PickColour(record->ViewParams.IsoColor);
    // The dialog may have outlived the project window or its selection.
    record = Record();
    if (!record) return;
    // An empty result leaves the colour as it was.
    if (colour && *colour != record->ViewParams.IsoColor) record->ViewParams.IsoColor = *colour;
    RefreshChild();
}

// Reads the text in the unit that RefreshPalette showed it in, taken from the same ValueUnit.
// Project and views are touched only if the text was accepted.
void TPaletteForm::AnyEditExit(QLineEdit* edit)
{
    TMDIChild* child = nullptr;
    VQuirnRecord* record = Record(&child);
    if (!record) return;
    const PaletteEdit which = edit == LimitHighEdit  ? PaletteEdit::LimitHigh
                              : edit == LimitLowEdit ? PaletteEdit::LimitLow
                                                     : PaletteEdit::IsoRange;
    if (!ApplyPaletteEdit(which, edit->text().toStdString(), child->ValueUnit(), record->Calib, record->ViewParams))
        return RefuseText(edit);
    child->Modified = true;
    RefreshChild();
}

// Decides what a press begins: a value entry on a text or label, a reset on the colour bar, or a
// drag of a marker or the range bar.
void TPaletteForm::PalettePaintBoxMouseDown(int x, int y)
{
    MousePos = {x, y};
    VQuirnRecord* record = Record();
    if (!record) return;
    const VCalib& calib = record->Calib;
    MousePart = HitTestPaletteScale(&record->ViewParams, calib.TMin, calib.TMax, x, y);
    // Relies on the texts and labels having consecutive part numbers from psLowText to
    // psHighLabel. A single press on them opens the entry popup, and no drag begins.
    if (MousePart >= psLowText && MousePart <= psHighLabel) {
        PalettePaintBoxDblClick();
        return;
    }
    DragPart = MousePart;
    // A press on the plain colour bar widens the sub-range to the full measuring range. The moves
    // that follow do nothing, as DragSubRange knows no such part.
    if (DragPart == psColourBar && RangeUsable(calib)) {
        record->ViewParams.SubRangeMin = calib.TMin;
        record->ViewParams.SubRangeMax = calib.TMax;
    }
    if (DragPart != psNothing) {
        // Saved after the possible reset, because DragSubRange measures the whole drag from these
        // values.
        DragStartMin = record->ViewParams.SubRangeMin;
        DragStartMax = record->ViewParams.SubRangeMax;
        DragStartRow = y;
    }
    RefreshChild();
}

void TPaletteForm::PalettePaintBoxMouseMove(int x, int y)
{
    MousePos = {x, y};
    VQuirnRecord* record = Record();
    if (!record) return;
    // With no drag going on, a move only follows the part under the pointer. The panel is redrawn
    // when that part changes, and the project window is left alone.
    if (DragPart == psNothing) {
        const byte part = HitTestPaletteScale(&record->ViewParams, record->Calib.TMin, record->Calib.TMax, x, y);
        if (part != MousePart) {
            MousePart = part;
            RefreshPalette();
        }
        return;
    }
    // During a drag the part stays the one first pressed, even when the pointer leaves it.
    if (DragSubRange(DragPart, DragStartMin, DragStartMax, DragStartRow, y, record->Calib, record->ViewParams))
        RefreshChild();
}

void TPaletteForm::PalettePaintBoxMouseUp()
{
    DragPart = psNothing;
    RefreshChild();
}

// Asks for one end of the sub-range in a popup at the pointer. It is reached by a double click and
// also directly from PalettePaintBoxMouseDown.
void TPaletteForm::PalettePaintBoxDblClick()
{
    TMDIChild* child = nullptr;
    VQuirnRecord* record = Record(&child);
    if (record && GetTempForm && MousePart != psNothing && MousePart != psRangeBar) {
        // Any part that is not one of the three low ones sets the high end.
        const bool low = MousePart == psLowMarker || MousePart == psLowText || MousePart == psLowLabel;
        // MousePos is relative to the paint box, while the popup is placed in screen coordinates.
        const QPoint at = PalettePaintBox->mapToGlobal(QPoint(MousePos.x, MousePos.y));
        GetTempForm->RequestedLeft = at.x();
        GetTempForm->RequestedTop = at.y();
        GetTempForm->SetScale(record->Calib, ScaleCodes(child->ValueUnit(), record->GetCurrentFrame()));
        GetTempForm->Value = low ? record->ViewParams.SubRangeMin : record->ViewParams.SubRangeMax;
        const int result = GetTempForm->ShowModal();
        // The popup may have outlived the project window or its selection.
        record = Record();
        if (record && result == mrOk) {
            // Read again from the record fetched after the popup closed, as the selection may be
            // another one now.
            const float tmin = record->Calib.TMin, tmax = record->Calib.TMax;
            if (low)
                record->ViewParams.SetSubRangeMin(GetTempForm->Value, tmin, tmax);
            else
                record->ViewParams.SetSubRangeMax(GetTempForm->Value, tmin, tmax);
        }
    }
    // The release of the button may have gone to the popup, so the drag is ended here. The next
    // move finds the part under the pointer afresh.
    DragPart = MousePart = psNothing;
    RefreshChild();
}

bool TPaletteForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == IsoColorPanel && event->type() == QEvent::MouseButtonPress) {
        RunGuarded([this] { IsoColorPanelClick(); });
        // The press counts as handled and does not reach the label; other events take the base
        // class's path.
        return true;
    }
    return TToolForm::eventFilter(watched, event);
}
