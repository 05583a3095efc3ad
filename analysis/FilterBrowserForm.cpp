/*
 * Lets the user choose how the active project window filters its thermogram, and opens the
 * filter-matrix editor. Data comes in through RefreshRecord, which takes the window's settings,
 * and Refresh, which shows them in the controls. A user's change goes the other way: a handler
 * alters the copy in Filters, and RefreshChild stores it in the project window and has that
 * redrawn. Updating separates the two directions, so that filling the controls is not taken for a
 * user's choice. FormCreate registers the callbacks that drive the form, and they capture this.
 */
#include "analysis/FilterBrowserForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "analysis/EditFilterForm.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/NameTables.h"
#include "platform/forms/Guard.h"
#include "platform/gfx/Graphics.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"

TFilterBrowserForm* FilterBrowserForm = nullptr;

namespace {

constexpr int kLayoutEntry = 4;
constexpr unsigned kRefreshFlags = rfTempBuffer | rfImageBitmap | rfViewBitmap | rfView | rfOverlays;
// Image filters from this number on use the editable kernels: filter 8 is kernel 0, filter 9 is
// kernel 1.
constexpr int kFirstUserFilter = 8;

// Refills a list with the eleven filter names of the current language,
// keeping the chosen entry.
void FillFilterNames(QComboBox* box)
{
    // Clearing and refilling would move the current index and signal each move, so the index is
    // saved first and signals stay blocked until the function returns. A new, empty list gives -1,
    // which leaves no entry chosen.
    const int index = box->currentIndex();
    const QSignalBlocker quiet(box);
    box->clear();
    for (int type = 0; type < FilterCount; ++type) box->addItem(QString::fromUtf8(FilterNames[type]));
    box->setCurrentIndex(index);
}

QColor ToQColor(TColor colour)
{
    // System colours such as clWindow must be resolved to real ones before the bytes are split.
    // Red is the lowest byte: 0x0000FF gives QColor(255, 0, 0).
    const TColor c = ColorToRGB(colour);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// A list with data is clWindowText on clWindow, without clGrayText on cl3DLight.
void SetListState(QComboBox* box, bool enabled)
{
    box->setEnabled(enabled);
    QPalette palette = box->palette();
    // Qt paints a disabled widget from the Disabled group, so setting the active colours alone
    // would not show on a greyed list.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, ToQColor(enabled ? clWindowText : clGrayText));
        palette.setColor(group, QPalette::ButtonText, ToQColor(enabled ? clWindowText : clGrayText));
        palette.setColor(group, QPalette::Base, ToQColor(enabled ? clWindow : cl3DLight));
        palette.setColor(group, QPalette::Button, ToQColor(enabled ? clWindow : cl3DLight));
    }
    box->setPalette(palette);
}

}  // namespace

TFilterBrowserForm::TFilterBrowserForm()
{
    CalcLabel = new QLabel("Temperature filter:", this);
    CalcLabel->setObjectName("CalcLabel");
    CalcLabel->setGeometry(8, 6, 184, 16);
    CalcFilterCB = new QComboBox(this);
    CalcFilterCB->setObjectName("CalcFilterCB");
    CalcFilterCB->setGeometry(8, 22, 184, 22);
    ShowLabel = new QLabel("Image filter:", this);
    ShowLabel->setObjectName("ShowLabel");
    ShowLabel->setGeometry(8, 50, 184, 16);
    ShowFilterCB = new QComboBox(this);
    ShowFilterCB->setObjectName("ShowFilterCB");
    ShowFilterCB->setGeometry(8, 66, 184, 22);
    SmoothCB = new QCheckBox("Antialiasing", this);
    SmoothCB->setObjectName("SmoothCB");
    SmoothCB->setGeometry(8, 96, 184, 18);
    EditBtn = new QPushButton("Edit Filter Matrixes", this);
    EditBtn->setObjectName("EditBtn");
    EditBtn->setGeometry(8, 122, 184, 25);
    FillFilterNames(CalcFilterCB);
    FillFilterNames(ShowFilterCB);
    setFixedSize(200, 155);

    // currentIndexChanged also fires when code sets the index, which is why the handlers test
    // Updating. The clicked signal of the check box comes from the user, not from setChecked.
    Bind(CalcFilterCB, &QComboBox::currentIndexChanged, this, [this](int) { CalcFilterCBChange(); });
    Bind(ShowFilterCB, &QComboBox::currentIndexChanged, this, [this](int) { ShowFilterCBChange(); });
    Bind(SmoothCB, &QCheckBox::clicked, this, [this](bool) { SmoothCBClick(); });
    Bind(EditBtn, &QPushButton::clicked, this, [this](bool) { EditBtnClick(); });
    SetCaption("Filters");
}

void TFilterBrowserForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::FilterBrowser, this, [this] { ApplyLanguage(); });
    // The second callback gathers what the display depends on. Only whether a record is selected
    // goes in, not which one, because Refresh shows nothing else of it. Without a project window
    // the null pointer is the sole input, as there are no settings to read.
    WindowRegistry.SetRecordRefresh(
        RecordWindow::FilterBrowser, [this] { RefreshRecord(); },
        [] {
            TMDIChild* child = ActiveProjectWindow();
            TWindowInputs inputs;
            inputs << child;
            if (child)
                inputs << (child->GetSelectedRecord() != nullptr) << child->FilterSettings.TempFilter
                       << child->FilterSettings.ImageFilter << child->FilterSettings.SmoothStretch;
            return inputs;
        });
    WindowRegistry.SetLayoutWindow(kLayoutEntry, this);
}

void TFilterBrowserForm::FormDestroy()
{
    // The empty callback replaces the one holding this. The layout entry is cleared only while it
    // still names this form, so another window registered there is left alone.
    WindowRegistry.SetRecordRefresh(RecordWindow::FilterBrowser, {});
    if (WindowRegistry.LayoutWindow(kLayoutEntry) == this) WindowRegistry.SetLayoutWindow(kLayoutEntry, nullptr);
}

void TFilterBrowserForm::ApplyLanguage()
{
    SetCaption(LanguageText(1600005));
    EditBtn->setText(QString::fromStdString(LanguageText(1601013)));
    EditBtn->setToolTip(QString::fromStdString(LanguageText(1601014)));
    SmoothCB->setText(QString::fromStdString(LanguageText(1602015)));
    SmoothCB->setToolTip(QString::fromStdString(LanguageText(1602016)));
    CalcLabel->setText(QString::fromStdString(LanguageText(1602025)));
    CalcFilterCB->setToolTip(QString::fromStdString(LanguageText(1602026)));
    ShowLabel->setText(QString::fromStdString(LanguageText(1602035)));
    ShowFilterCB->setToolTip(QString::fromStdString(LanguageText(1602036)));
    Updating = true;
    FillFilterNames(CalcFilterCB);
    FillFilterNames(ShowFilterCB);
    Updating = false;
}

// Replaces the whole copy. Without a project window it falls back to default settings, and Enabled
// needs both a window and a selected record.
void TFilterBrowserForm::RefreshRecord()
{
    WriteTrace("FilterBrowserForm->RefreshRecord()");
    Child = ActiveProjectWindow();
    Filters = Child ? Child->FilterSettings : VFilterSettings();
    Enabled = Child && Child->GetSelectedRecord();
    Refresh();
}

void TFilterBrowserForm::Refresh()
{
    WriteTrace("FilterBrowserForm->Refresh()");
    Updating = true;
    // The editor works on the kernels in Preferences, so its button stays usable without a record.
    EditBtn->setEnabled(true);
    SetListState(CalcFilterCB, Enabled);
    SetListState(ShowFilterCB, Enabled);
    // A stored number past the end shows as the last entry: with eleven filters, 200 gives index
    // 10. Only the display is limited; Filters keeps its value. Without a record, -1 leaves the
    // list blank.
    CalcFilterCB->setCurrentIndex(Enabled ? std::min<int>(Filters.TempFilter, FilterCount - 1) : -1);
    ShowFilterCB->setCurrentIndex(Enabled ? std::min<int>(Filters.ImageFilter, FilterCount - 1) : -1);
    SetFontColour(CalcLabel, Enabled ? clBtnText : clGrayText);
    SetFontColour(ShowLabel, Enabled ? clBtnText : clGrayText);
    SmoothCB->setEnabled(Enabled);
    SmoothCB->setChecked(Enabled && Filters.SmoothStretch);
    Updating = false;
}

// Refresh runs first because the copy may have changed without its control, as after the filter
// editor. The settings must be stored before the project window is refreshed, or it would redraw
// with the old ones. Child turns null by itself when its window is destroyed.
void TFilterBrowserForm::RefreshChild()
{
    WriteTrace("FilterBrowserForm->RefreshChild()");
    if (!Enabled || !Child) return;
    Refresh();
    Child->FilterSettings = Filters;
    RefreshProjectWindow(Child, kRefreshFlags, false);
}

void TFilterBrowserForm::CalcFilterCBChange()
{
    // An index of -1 means no entry and would become 255 as a byte.
    if (Updating || CalcFilterCB->currentIndex() < 0) return;
    Filters.TempFilter = byte(CalcFilterCB->currentIndex());
    RefreshChild();
}

void TFilterBrowserForm::ShowFilterCBChange()
{
    if (Updating || ShowFilterCB->currentIndex() < 0) return;
    Filters.ImageFilter = byte(ShowFilterCB->currentIndex());
    RefreshChild();
}

void TFilterBrowserForm::SmoothCBClick()
{
    if (Updating) return;
    // The new state comes from the copy, not from the check box; any nonzero value turns to 0.
    // Refresh then sets the box to match.
    Filters.SmoothStretch = Filters.SmoothStretch ? 0 : 1;
    RefreshChild();
}

void TFilterBrowserForm::EditBtnClick()
{
    if (Updating || !EditFilterForm) return;
    // The editor gets its own copy of the kernels, so leaving it without OK keeps Preferences as
    // they were.
    std::copy(std::begin(Preferences.FilterKernels), std::end(Preferences.FilterKernels), EditFilterForm->Kernels);
    // Image filter 9 opens the editor on kernel 1. A filter that is not a user filter leaves the
    // editor's own selection.
    if (Filters.ImageFilter >= kFirstUserFilter && Filters.ImageFilter < kFirstUserFilter + TEditFilterForm::KernelCount)
        EditFilterForm->Select(Filters.ImageFilter - kFirstUserFilter);
    if (EditFilterForm->ShowModal() != mrOk) return;
    std::copy(std::begin(EditFilterForm->Kernels), std::end(EditFilterForm->Kernels), Preferences.FilterKernels);
    // OK also chooses the edited kernel as image filter: Selected() of 2 gives filter 10. Without
    // a record RefreshChild returns at once, yet the kernels stay stored in Preferences.
    Filters.ImageFilter = byte(kFirstUserFilter + EditFilterForm->Selected());
    RefreshChild();
}
