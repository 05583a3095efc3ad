/*
 * Edits the choices for exporting temperatures as text and carries the export out. Options holds
 * the choices: each handler writes its change there at once and calls RefreshControls, which sets
 * all controls from Options again. The main window's command enters through
 * FileExportTextItemClick, which checks the password gate, notes whether an area is selected,
 * shows the dialog and, once it is accepted, asks for a file and calls ExportText. The unit of the
 * limits follows the active project window, so it is looked up anew whenever limits are shown or
 * typed.
 */
#include "output/ExportTextForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cfloat>
#include <initializer_list>
#include <utility>

#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/Services.h"
#include "view/MDIChild.h"
#include "view/PasswordGate.h"
#include "view/TextExportDialog.h"
#include "view/WindowRegistry.h"

TExportTextForm* ExportTextForm = nullptr;

namespace {

// The range of a limit in degrees Celsius, applied after the typed value has been converted.
constexpr float kLowestLimit = -20.0f, kHighestLimit = 1500.0f;
// Codes are filtered over the whole sample range.
constexpr float kLowestCode = 0.0f, kHighestCode = 65535.0f;

QString Q(const std::string& s) { return QString::fromStdString(s); }

TMDIChild* ExportedWindow()
{
    // Null when no function is registered to find the window, or when that function finds none;
    // the callers check for it.
    return WindowRegistry.Main.ActiveProjectWindow ? WindowRegistry.Main.ActiveProjectWindow() : nullptr;
}

// The limits are compared with the values the window exports, so they are
// typed and shown in those values' unit.
byte TempUnit()
{
    // Without a window the unit from the preferences serves, so the dialog can be filled before
    // any project is open.
    const TMDIChild* window = ExportedWindow();
    return window ? window->ValueUnit() : ShownUnit(false, Preferences.GeneralPrefs.TempUnit);
}


}  // namespace

TExportTextForm::TExportTextForm()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // Every control takes the size its text needs, so that a longer
    // language's texts fit too; the window follows its contents.
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 7);
    page->setSpacing(4);
    page->setSizeConstraint(QLayout::SetFixedSize);
    // Adds each group to the page as it is made, so the order of the calls is the order on the
    // window. The group's own layout is what radio and the filter rows below add to.
    auto group = [this, page](const char* name, const char* title) {
        auto* g = new QGroupBox(title, this);
        g->setObjectName(name);
        auto* rows = new QVBoxLayout(g);
        rows->setSpacing(2);
        page->addWidget(g);
        return g;
    };
    // Radio buttons with the same parent exclude one another in Qt, so the group box alone keeps
    // the choices of one group apart from those of the others.
    auto radio = [](QGroupBox* parent, const char* name, const char* text) {
        auto* r = new QRadioButton(text, parent);
        r->setObjectName(name);
        parent->layout()->addWidget(r);
        return r;
    };
    SourceGB = group("SourceGB", "Source of data");
    SourceSelectedRB = radio(SourceGB, "SourceSelectedRB", "Selected image");
    SourceListRB = radio(SourceGB, "SourceListRB", "Build list of images");
    SourceAllRB = radio(SourceGB, "SourceAllRB", "All images in project");
    RangeGB = group("RangeGB", "Range of data");
    RangeFullRB = radio(RangeGB, "RangeFullRB", "Full image");
    RangeAreaRB = radio(RangeGB, "RangeAreaRB", "Active area");
    ContentsGB = group("ContentsGB", "Contents");
    ContentsPointsRB = radio(ContentsGB, "ContentsPointsRB", "Temperature of all points");
    // The doubled ampersand shows as a single one; alone it would mark a shortcut key.
    ContentsStatRB = radio(ContentsGB, "ContentsStatRB", "Minimal, maximal && average temperature");
    FilterGB = group("FilterGB", "Filter");
    auto* limits = new QGridLayout;
    limits->setColumnStretch(0, 1);
    // layout() returns the base class, which has no addLayout. The cast holds because group gives
    // every box a QVBoxLayout.
    static_cast<QVBoxLayout*>(FilterGB->layout())->addLayout(limits);
    // Builds one row of the filter: the edit is returned, the check box and the unit label go out
    // through the pointers.
    auto limitRow = [this, limits](const char* checkName, const char* text, const char* editName,
                                   const char* unitName, int row, QCheckBox** check, QLabel** unit) {
        *check = new QCheckBox(text, FilterGB);
        (*check)->setObjectName(checkName);
        auto* edit = new QLineEdit(FilterGB);
        edit->setObjectName(editName);
        edit->setFixedWidth(52);
        *unit = new QLabel("'C", FilterGB);
        (*unit)->setObjectName(unitName);
        (*unit)->setMinimumWidth(26);
        limits->addWidget(*check, row, 0);
        limits->addWidget(edit, row, 1);
        limits->addWidget(*unit, row, 2);
        return edit;
    };
    FilterLoLimitEdit = limitRow("LoLimitValidCB", "Temperatures greather than", "FilterLoLimitEdit",
                                 "FilterLoUnitLabel", 0, &LoLimitValidCB, &FilterLoUnitLabel);
    FilterHiLimitEdit = limitRow("HiLimitValidCB", "Temperatures less than", "FilterHiLimitEdit",
                                 "FilterHiUnitLabel", 1, &HiLimitValidCB, &FilterHiUnitLabel);
    GetFromPaletteBtn = new QPushButton("Get from current palette settings", FilterGB);
    GetFromPaletteBtn->setObjectName("GetFromPaletteBtn");
    FilterGB->layout()->addWidget(GetFromPaletteBtn);
    ExportBtn = new QPushButton("Export", this);
    ExportBtn->setObjectName("ExportBtn");
    ExportBtn->setToolTip("Accept changes");
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {ExportBtn, CancelBtn}) {
        b->setMinimumSize(75, 25);
        buttons->addWidget(b);
    }
    page->addSpacing(2);
    page->addLayout(buttons);
    SetCaption("ExportTextForm");

    // The numbers are the values that Options.Source takes, and RefreshControls compares with the
    // same ones; the two lists below do likewise for Range and Contents.
    const std::pair<QRadioButton*, int> sources[] = {{SourceSelectedRB, 0}, {SourceListRB, 1}, {SourceAllRB, 2}};
    for (const auto& [button, tag] : sources)
        Bind(button, &QRadioButton::clicked, this, [this, tag = tag](bool) { SourceAnyRBClick(tag); });
    const std::pair<QRadioButton*, int> ranges[] = {{RangeFullRB, 0}, {RangeAreaRB, 1}};
    for (const auto& [button, tag] : ranges)
        Bind(button, &QRadioButton::clicked, this, [this, tag = tag](bool) { RangeAnyRBClick(tag); });
    const std::pair<QRadioButton*, int> contents[] = {{ContentsPointsRB, 0}, {ContentsStatRB, 1}};
    for (const auto& [button, tag] : contents)
        Bind(button, &QRadioButton::clicked, this, [this, tag = tag](bool) { ContentsAnyRBClick(tag); });
    Bind(LoLimitValidCB, &QCheckBox::clicked, this, [this](bool) { LoLimitValidCBClick(); });
    Bind(HiLimitValidCB, &QCheckBox::clicked, this, [this](bool) { HiLimitValidCBClick(); });
    // Only a text the user has changed is taken over. Leaving an untouched field must not read the
    // shown text back, as it may be rounded, over the stored limit.
    for (QLineEdit* edit : {FilterLoLimitEdit, FilterHiLimitEdit})
        OnCommit(edit, [this, edit] {
            if (edit->isModified()) FilterAnyEditExit(edit);
        });
    Bind(GetFromPaletteBtn, &QPushButton::clicked, this, [this](bool) { GetFromPaletteBtnClick(); });
    Bind(ExportBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrOk); });
    Bind(CancelBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
    Bind(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this, [this] { SetModalResult(mrCancel); });
}

void TExportTextForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::ExportText, this, [this] { ApplyLanguage(); });
    // The command refers to this form, so FormDestroy replaces it with an empty one.
    WindowRegistry.SetMainCommand("FileExportTextItem", [this] { FileExportTextItemClick(); });
    RefreshControls();
}

void TExportTextForm::FormDestroy() { WindowRegistry.SetMainCommand("FileExportTextItem", {}); }

void TExportTextForm::FormShow()
{
    // RefreshControls disables the choice of the area when there is none, so a range kept from an
    // earlier showing falls back to the full image. FileExportTextItemClick sets AreaAvailable
    // before the dialog is shown.
    if (!AreaAvailable && Options.Range == 1) Options.Range = 0;
    RefreshControls();
}

void TExportTextForm::ApplyLanguage()
{
    SetCaption(LanguageText(4300005));
    const std::pair<QGroupBox*, int> groups[] = {
        {SourceGB, 4302015}, {RangeGB, 4303015}, {ContentsGB, 4304015}, {FilterGB, 4305015}};
    // A group's tooltip has the number after its title: 4302015 is the title and 4302016 the
    // tooltip.
    for (const auto& [group, id] : groups) {
        group->setTitle(Q(LanguageText(id)));
        group->setToolTip(Q(LanguageText(id + 1)));
    }
    const std::pair<QAbstractButton*, int> buttons[] = {
        {SourceSelectedRB, 4302025}, {SourceListRB, 4302035},     {SourceAllRB, 4302045},
        {RangeFullRB, 4303025},      {RangeAreaRB, 4303035},      {ContentsPointsRB, 4304025},
        {ContentsStatRB, 4304035},   {GetFromPaletteBtn, 4305045}, {ExportBtn, 4301013},
        {CancelBtn, 4301023}};
    for (const auto& [button, id] : buttons) button->setText(Q(LanguageText(id)));
    ExportBtn->setToolTip(Q(LanguageText(4301014)));
    // Must follow the loop over the groups, which gives FilterGB the tooltip for temperatures;
    // with codes this call puts the other one in its place.
    ApplyLimitCaptions(TempUnit());
}

void TExportTextForm::ApplyLimitCaptions(byte unit)
{
    // Remembered so that RefreshControls can tell when the captions no longer fit the unit.
    captionUnit_ = unit;
    const bool codes = unit == tuCodes;
    FilterGB->setToolTip(Q(LanguageText(codes ? 4305017 : 4305016)));
    LoLimitValidCB->setText(Q(LanguageText(codes ? 4305026 : 4305025)));
    HiLimitValidCB->setText(Q(LanguageText(codes ? 4305036 : 4305035)));
}

void TExportTextForm::RefreshControls()
{
    WriteLog("ExportTextForm->RefreshControls()");
    // While this is set, the handlers of the radio buttons and check boxes return at once, so
    // controls that are only half refreshed cannot write to Options.
    updating_ = true;
    SourceSelectedRB->setChecked(Options.Source == 0);
    SourceListRB->setChecked(Options.Source == 1);
    SourceAllRB->setChecked(Options.Source == 2);
    RangeFullRB->setChecked(Options.Range == 0);
    RangeAreaRB->setChecked(Options.Range == 1);
    RangeAreaRB->setEnabled(AreaAvailable);
    ContentsPointsRB->setChecked(Options.Contents == 0);
    ContentsStatRB->setChecked(Options.Contents == 1);
    // The filter applies to the export of points only; with the statistics chosen its controls are
    // disabled, but the limits stay in Options.
    const bool points = Options.Contents == 0;
    for (QWidget* w : std::initializer_list<QWidget*>{FilterGB, LoLimitValidCB, HiLimitValidCB, FilterLoLimitEdit,
                                                      FilterHiLimitEdit, GetFromPaletteBtn})
        w->setEnabled(points);
    const byte unit = TempUnit();
    // The captions differ only between codes and temperatures. A change from one temperature unit
    // to another needs just the new symbol and numbers set below.
    if ((unit == tuCodes) != (captionUnit_ == tuCodes)) ApplyLimitCaptions(unit);
    // The palette's limits are temperatures, no limits for codes.
    GetFromPaletteBtn->setEnabled(points && unit != tuCodes);
    LoLimitValidCB->setChecked(Options.LoLimitValid);
    HiLimitValidCB->setChecked(Options.HiLimitValid);
    FilterLoLimitEdit->setText(Q(TemperatureToText(Options.LoLimit, unit, -1, false)));
    FilterHiLimitEdit->setText(Q(TemperatureToText(Options.HiLimit, unit, -1, false)));
    FilterLoLimitEdit->setModified(false);
    FilterHiLimitEdit->setModified(false);
    // Window text with the filter in use, grey text without.
    const QColor colour = points ? palette().color(QPalette::WindowText) : QColor(0x80, 0x80, 0x80);
    for (QLabel* label : {FilterLoUnitLabel, FilterHiUnitLabel}) {
        label->setText(QString::fromUtf8(ShownUnitSymbol(unit)));
        QPalette p = label->palette();
        // Sets the colour for all states of the label, so the grey also shows while the disabled
        // group box disables its labels.
        p.setColor(QPalette::WindowText, colour);
        label->setPalette(p);
    }
    updating_ = false;
}

void TExportTextForm::SourceAnyRBClick(int tag)
{
    // A click on the choice already made changes nothing and needs no refresh.
    if (updating_ || Options.Source == tag) return;
    Options.Source = byte(tag);
    RefreshControls();
}

void TExportTextForm::RangeAnyRBClick(int tag)
{
    if (updating_ || Options.Range == tag) return;
    Options.Range = byte(tag);
    RefreshControls();
}

void TExportTextForm::ContentsAnyRBClick(int tag)
{
    if (updating_ || Options.Contents == tag) return;
    Options.Contents = byte(tag);
    // The refresh also enables or disables the filter, which depends on this choice.
    RefreshControls();
}

void TExportTextForm::LoLimitValidCBClick()
{
    // Only the use of the limit is switched; its number stays in Options and counts again when the
    // box is ticked.
    if (updating_ || Options.LoLimitValid == LoLimitValidCB->isChecked()) return;
    Options.LoLimitValid = LoLimitValidCB->isChecked();
    RefreshControls();
}

void TExportTextForm::HiLimitValidCBClick()
{
    if (updating_ || Options.HiLimitValid == HiLimitValidCB->isChecked()) return;
    Options.HiLimitValid = HiLimitValidCB->isChecked();
    RefreshControls();
}

void TExportTextForm::FilterAnyEditExit(QLineEdit* edit)
{
    float typed = 0;
    // A text that is no number is refused, and Options keeps the old limit.
    if (!TryTextToFloat(edit->text().toStdString(), typed)) return RefuseText(edit);
    const byte unit = TempUnit();
    const bool codes = unit == tuCodes;
    // Converted first, then held to the range: with Celsius shown, 2000 becomes 1500 and -50
    // becomes -20. For codes the bounds are 0 and 65535.
    const float value = std::clamp(ConvertTemperature(typed, unit, tuCelsius), codes ? kLowestCode : kLowestLimit,
                                   codes ? kHighestCode : kHighestLimit);
    (edit == FilterLoLimitEdit ? Options.LoLimit : Options.HiLimit) = value;
    // Shows the limit as it was stored, perhaps held to the range, and clears the edit's modified
    // mark.
    RefreshControls();
}

void TExportTextForm::GetFromPaletteBtnClick()
{
    TMDIChild* window = ExportedWindow();
    const VQuirnRecord* record = window ? window->GetSelectedRecord() : nullptr;
    if (!record) return;
    // A limit without value would cut every point: the old one stays.
    if (record->ViewParams.LimitLow != FLT_MAX) Options.LoLimit = record->ViewParams.LimitLow;
    // Each limit is taken on its own, so one may change while the other stays. Whether the limits
    // are in use is left as the check boxes say.
    if (record->ViewParams.LimitHigh != FLT_MAX) Options.HiLimit = record->ViewParams.LimitHigh;
    RefreshControls();
}

void TExportTextForm::FileExportTextItemClick()
{
    TMDIChild* window = ExportedWindow();
    if (!window || !window->GetSelectedRecord()) return;
    if (!PassPasswordGate(GuardedAction::ExportText)) return;
    // Set before ShowModal, because FormShow and RefreshControls decide by it whether the area can
    // be chosen.
    AreaAvailable = window->GetSelectedArea() != nullptr;
    if (ShowModal() != mrOk) return;
    const FileDialogResult chosen = Services().Dialogs().SaveFile(TextExportDialog());
    if (!chosen.Accepted()) return;
    // Shown until the function returns, so it covers the whole export but not the dialogs before
    // it.
    THourglass hourglass;
    ExportText(*window, chosen.Files.front(), Options);
}
