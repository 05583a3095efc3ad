/*
 * Edits a camera's device parameters in a modal window: serials, versions, date, camera offsets,
 * lenses and ranges. DeviceParams is the single working copy; committed edits and button handlers
 * change it directly, and the Refresh methods then rebuild the widgets from it. Handlers that
 * change lenses or ranges refresh the grids first and the controls last, because RefreshControls
 * reads the selected rows and the counts that the earlier steps settle. Lens and range details are
 * entered in two shared modal forms, whose fields are filled before showing and read back only
 * after OK. Loading and saving go through the device file functions.
 */
#include "device/DeviceParamsForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

#include "core/settings/Preferences.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "device/DeviceFiles.h"
#include "device/LensEditForm.h"
#include "device/RangeParamsForm.h"
#include "device/StringGrid.h"
#include "platform/base/Clock.h"
#include "platform/base/Locale.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"

TDeviceParamsForm* DeviceParamsForm = nullptr;

namespace {

// One limit bounds the lens names, the range entries and the ranges alike, so the handlers compare
// each of these counts with it.
constexpr int kMax = VDeviceParams::MaxEntries;

// The number of the digits at [from, from + count) of text; false for a
// blank or any other character there.
bool DigitsAt(const std::string& text, std::size_t from, std::size_t count, int& value)
{
    // Text that is too short is refused here, which lets callers use fixed offsets without
    // checking the length first. The output is assigned only after the last digit, so a failed
    // read leaves the caller's value alone.
    if (from + count > text.size()) return false;
    int v = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        v = v * 10 + (text[i] - '0');
    }
    value = v;
    return true;
}

// The number of a number edit; false while any position of its mask is
// blank.
bool MaskNumber(const std::string& text, int& value) { return DigitsAt(text, 0, text.size(), value) && !text.empty(); }

// Packs three fields into one integer as major * 1000000 + minor * 1000 + build: 3012045 gives
// "03.12.045". ParseVersion is the inverse, and both depend on the field widths of the version
// edits' mask.
std::string VersionText(std::int32_t v)
{
    return IntToZeroPaddedStr(v / 1000000, 2) + "." + IntToZeroPaddedStr((v / 1000) % 1000, 2) + "." +
           IntToZeroPaddedStr(v % 1000, 3);
}

bool ParseVersion(const std::string& text, std::int32_t& version)
{
    int a, b, c;
    // Offsets 0, 3 and 6 step over the separators at positions 2 and 5, which are not checked. All
    // three fields must be complete before version is written, so "03.1_.045" changes nothing.
    if (!DigitsAt(text, 0, 2, a) || !DigitsAt(text, 3, 2, b) || !DigitsAt(text, 6, 3, c)) return false;
    version = a * 1000000 + b * 1000 + c;
    return true;
}

// The separator of the user's short date: the first character of it that
// is not a digit.
char DateSeparator()
{
    // A sample date is formatted and scanned: "03.02.2001" yields '.', for instance. The hyphen
    // serves only when the formatted text holds nothing but digits.
    for (char c : LocaleShortDate(EncodeDate(2001, 2, 3)))
        if (!std::isdigit(static_cast<unsigned char>(c))) return c;
    return '-';
}

std::string TemperatureCell(float celsius)
{
    return TemperatureToText(celsius, Preferences.GeneralPrefs.TempUnit, 1, true);
}

int HighestRangeIndex(const VDeviceParams& p, int entries)
{
    // Starting at -1 makes an empty list come out as zero ranges once the callers add 1.
    int highest = -1;
    for (int i = 0; i < entries; ++i) highest = std::max(highest, int(p.Ranges[i].RangeIdx));
    return highest;
}

void Message(const char* text) { Services().Messages().MessageBox(text, "QUIRN", MB_OK | MB_ICONSTOP); }

}  // namespace

std::string ManufactDateText(TDateTime date)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    const char sep = DateSeparator();
    // The order is year, month, day whatever the locale; only the separator follows the user's
    // settings. ParseManufactDate and the mask of the date edit rely on this fixed layout of ten
    // characters.
    return IntToZeroPaddedStr(y, 4) + sep + IntToZeroPaddedStr(m, 2) + sep + IntToZeroPaddedStr(d, 2);
}

bool ParseManufactDate(const std::string& text, TDateTime& date)
{
    int y, m, d;
    // Reads the digits at 0-3, 5-6 and 8-9 and ignores the separators between them, so a date
    // parses whichever separator it was written with. TryEncodeDate then turns down complete but
    // impossible dates such as month 13.
    if (!DigitsAt(text, 0, 4, y) || !DigitsAt(text, 5, 2, m) || !DigitsAt(text, 8, 2, d)) return false;
    return TryEncodeDate(y, m, d, date);
}

TDeviceParamsForm::TDeviceParamsForm()
{
    setObjectName("DeviceParamsForm");
    SetCaption("Device Params");
    auto mask = [this](const char* name, const QString& inputMask) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setInputMask(inputMask);
        return edit;
    };
    // The part after the semicolon makes '_' the blank character. Unfilled positions therefore
    // show as underscores in the displayed text, and DigitsAt refuses them.
    Serial1MaskEdit = mask("Serial1MaskEdit", "0000;_");
    Serial2MaskEdit = mask("Serial2MaskEdit", "00;_");
    FpaSerialMaskEdit = mask("FpaSerialMaskEdit", "000000000;_");
    SoftwareMaskEdit = mask("SoftwareMaskEdit", "99.99.999;_");
    HardwareMaskEdit = mask("HardwareMaskEdit", "99.99.999;_");
    const QString sep = QString(QChar(DateSeparator()));
    // A separator that is a mask character is given escaped.
    const QString literal = QString("AaNnXx90Dd#HhBb><![]{}\\").contains(sep) ? "\\" + sep : sep;
    // With '-' as separator the mask reads "9999-99-99;_". An unescaped mask character here would
    // become an input position of its own and shift the offsets ParseManufactDate reads.
    ManufactMaskEdit = mask("ManufactMaskEdit", "9999" + literal + "99" + literal + "99;_");
    CamX0MaskEdit = mask("CamX0MaskEdit", "0000;_");
    CamY0MaskEdit = mask("CamY0MaskEdit", "0000;_");
    ShutterTimeMaskEdit = mask("ShutterTimeMaskEdit", "0000;_");
    TodayBtn = new QPushButton("Today", this);
    LensesStringGrid = NewStringGrid(this, 2, 8, 1);
    LensNewBtn = new QPushButton("New", this);
    LensRemoveBtn = new QPushButton("Remove", this);
    LensEditBtn = new QPushButton("Edit...", this);
    RangesStringGrid = NewStringGrid(this, 4, 2, 1);
    RangeNewBtn = new QPushButton("New", this);
    RangeRemoveBtn = new QPushButton("Remove", this);
    RangeEditBtn = new QPushButton("Edit...", this);
    LoadBtn = new QPushButton("Load...", this);
    SaveBtn = new QPushButton("Save...", this);
    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");

    auto* fields = new QGridLayout;
    int row = 0;
    // Adds one row of label and up to three widgets; row is captured by reference, so the calls
    // below set the order from top to bottom.
    auto line = [&](const char* label, QWidget* a, QWidget* b = nullptr, QWidget* c = nullptr) {
        fields->addWidget(new QLabel(label, this), row, 0);
        fields->addWidget(a, row, 1);
        if (b) fields->addWidget(b, row, 2);
        if (c) fields->addWidget(c, row, 3);
        ++row;
    };
    line("Device Serial:", Serial1MaskEdit, new QLabel("/", this), Serial2MaskEdit);
    line("FPA Serial:", FpaSerialMaskEdit);
    line("Software Version:", SoftwareMaskEdit);
    line("Hardware Version:", HardwareMaskEdit);
    line("Manufactured:", ManufactMaskEdit, TodayBtn);
    line("Visible Camera - X0:", CamX0MaskEdit, new QLabel("Y0:", this), CamY0MaskEdit);
    line("Shutter Time:", ShutterTimeMaskEdit);

    auto section = [this](const char* title, QTableWidget* grid, QPushButton* a, QPushButton* b, QPushButton* c) {
        auto* box = new QGroupBox(title, this);
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(a);
        buttons->addWidget(b);
        buttons->addWidget(c);
        buttons->addStretch();
        auto* l = new QHBoxLayout(box);
        l->addWidget(grid);
        l->addLayout(buttons);
        return box;
    };
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(LoadBtn);
    bottom->addWidget(SaveBtn);
    bottom->addStretch();
    bottom->addWidget(OkBtn);
    bottom->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(section("Lenses", LensesStringGrid, LensNewBtn, LensRemoveBtn, LensEditBtn));
    layout->addWidget(section("Ranges", RangesStringGrid, RangeNewBtn, RangeRemoveBtn, RangeEditBtn));
    layout->addLayout(bottom);

    for (QLineEdit* edit : {Serial1MaskEdit, Serial2MaskEdit, FpaSerialMaskEdit, SoftwareMaskEdit, HardwareMaskEdit,
                            ManufactMaskEdit, CamX0MaskEdit, CamY0MaskEdit, ShutterTimeMaskEdit})
        OnCommit(edit, [this, edit] { AnyMaskEditExit(edit); });
    // Each handler is run inside RunGuarded rather than connected directly, so a new button should
    // be wired through this helper as well.
    auto click = [this](QPushButton* b, void (TDeviceParamsForm::*handler)()) {
        QObject::connect(b, &QPushButton::clicked, [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
    };
    click(TodayBtn, &TDeviceParamsForm::TodayBtnClick);
    click(LensNewBtn, &TDeviceParamsForm::LensNewBtnClick);
    click(LensRemoveBtn, &TDeviceParamsForm::LensRemoveBtnClick);
    click(LensEditBtn, &TDeviceParamsForm::LensEditBtnClick);
    click(RangeNewBtn, &TDeviceParamsForm::RangeNewBtnClick);
    click(RangeRemoveBtn, &TDeviceParamsForm::RangeRemoveBtnClick);
    click(RangeEditBtn, &TDeviceParamsForm::RangeEditBtnClick);
    click(LoadBtn, &TDeviceParamsForm::LoadBtnClick);
    click(SaveBtn, &TDeviceParamsForm::SaveBtnClick);
    // Moving to another row has to update the Remove and Edit buttons. RefreshControls also
    // rewrites every edit from DeviceParams, so text that has not been committed is replaced at
    // that moment.
    for (QTableWidget* grid : {LensesStringGrid, RangesStringGrid})
        QObject::connect(grid, &QTableWidget::currentCellChanged, [this] { RunGuarded([this] { RefreshControls(); }); });
    // Neither button copies or restores DeviceParams. Changes are in it as soon as they are made,
    // and the modal result is the only thing that tells OK from Cancel.
    QObject::connect(OkBtn, &QPushButton::clicked, [this] { SetModalResult(mrOk); });
    QObject::connect(CancelBtn, &QPushButton::clicked, [this] { SetModalResult(mrCancel); });

    const char* filter = "BRAQcam device info files (*.vdevinfo)|*.vdevinfo|All files|*";
    DeviceOpenDialog.Filter = DeviceSaveDialog.Filter = filter;
    DeviceOpenDialog.DefaultExt = DeviceSaveDialog.DefaultExt = "vdevinfo";
}

void TDeviceParamsForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::DeviceParams, this, [this] { ApplyLanguage(); });
    SetCell(LensesStringGrid, 0, 0, "Lens");
    SetCell(LensesStringGrid, 1, 0, "Name");
    const char* headers[] = {"Lens", "Range", "TMin", "TMax"};
    for (int c = 0; c < 4; ++c) SetCell(RangesStringGrid, c, 0, headers[c]);
}

void TDeviceParamsForm::FormShow()
{
    // RefreshRanges must precede RefreshControls, since it recalculates RangesCount and sets the
    // number of rows the selection is read from.
    RefreshLenses();
    RefreshRanges();
    RefreshControls();
}

void TDeviceParamsForm::RefreshLenses()
{
    const int n = DeviceParams.GetLensesInUse();
    // Row 0 holds the headers, so n lenses take n + 1 rows. Without lenses one data row stays and
    // is blanked, as it may still hold the text of a removed lens; its selection is harmless
    // because the handlers compare the row with the real count.
    SetGridRows(LensesStringGrid, n < 1 ? 2 : n + 1);
    if (n < 1) {
        SetCell(LensesStringGrid, 0, 1, "");
        SetCell(LensesStringGrid, 1, 1, "");
    }
    for (int r = 1; r <= n; ++r) {
        SetCell(LensesStringGrid, 0, r, std::to_string(r));
        SetCell(LensesStringGrid, 1, r, DeviceParams.LensNames[r - 1].Text());
    }
}

void TDeviceParamsForm::RefreshRanges()
{
    const int c = RangeEntries();
    SetGridRows(RangesStringGrid, c < 1 ? 2 : c + 1);
    if (c < 1)
        for (int col = 0; col < 4; ++col) SetCell(RangesStringGrid, col, 1, "");
    for (int r = 1; r <= c; ++r) {
        const VDeviceParams::RangeInfo& info = DeviceParams.Ranges[r - 1];
        // Lens and range indexes are stored from 0 and shown from 1.
        SetCell(RangesStringGrid, 0, r, std::to_string(info.LensIdx + 1));
        SetCell(RangesStringGrid, 1, r, std::to_string(info.RangeIdx + 1));
        SetCell(RangesStringGrid, 2, r, TemperatureCell(info.TMin));
        SetCell(RangesStringGrid, 3, r, TemperatureCell(info.TMax));
    }
    // RangesCount is derived, not edited: it is the highest range index in the entries plus 1.
    // Entries with indexes 0, 0 and 2 give 3, although only two different ranges occur; no entries
    // give 0. Every change of the entries has to come through here, or do the same sum, to keep
    // the count in step.
    DeviceParams.RangesCount = HighestRangeIndex(DeviceParams, c) + 1;
}

void TDeviceParamsForm::RefreshControls()
{
    // The serial is one number split over two edits, the last two digits going to the second:
    // 123456 shows as "1234" and "56". Padding to the full width fills every mask position, so
    // values that fit come back readable when the edit is committed again.
    const VDeviceParams& p = DeviceParams;
    auto set = [](QLineEdit* edit, const std::string& text) { edit->setText(QString::fromStdString(text)); };
    set(Serial1MaskEdit, IntToZeroPaddedStr(p.DeviceSerial / 100, 4));
    set(Serial2MaskEdit, IntToZeroPaddedStr(p.DeviceSerial % 100, 2));
    set(FpaSerialMaskEdit, IntToZeroPaddedStr(p.FpaSerial, 9));
    set(SoftwareMaskEdit, VersionText(p.SoftVer));
    set(HardwareMaskEdit, VersionText(p.DeviceVer));
    set(ManufactMaskEdit, ManufactDateText(p.ManufactDate));
    set(CamX0MaskEdit, IntToZeroPaddedStr(p.CamX0, 4));
    set(CamY0MaskEdit, IntToZeroPaddedStr(p.CamY0, 4));
    set(ShutterTimeMaskEdit, IntToZeroPaddedStr(p.ShutterTime, 4));

    const int n = p.GetLensesInUse(), c = RangeEntries(), ranges = p.GetRangesInUse();
    // The selected rows count data rows from 0, so they compare directly with the list sizes. A
    // row on the blank placeholder fails the upper bound and leaves Remove and Edit disabled.
    const int lens = SelectedDataRow(LensesStringGrid), range = SelectedDataRow(RangesStringGrid);
    LensNewBtn->setEnabled(n < kMax);
    LensRemoveBtn->setEnabled(lens >= 0 && lens < n);
    LensEditBtn->setEnabled(lens >= 0 && lens < n);
    // A range entry refers to a lens, so none can be added before the first lens exists.
    RangeNewBtn->setEnabled(ranges < kMax && n > 0);
    RangeRemoveBtn->setEnabled(range >= 0 && range < c);
    RangeEditBtn->setEnabled(range >= 0 && range < c);
    // OK stays disabled until there is at least one lens and one range entry, the least a usable
    // set of parameters has here.
    OkBtn->setEnabled(n >= 1 && ranges >= 1 && c > 0);
}

void TDeviceParamsForm::AnyMaskEditExit(QLineEdit* edit)
{
    VDeviceParams& p = DeviceParams;
    // displayText keeps the mask's separators and blanks, which holds each digit at its fixed
    // offset; text() would drop the blanks and let a half-filled edit pass as a shorter number.
    const std::string text = edit->displayText().toStdString();
    int n = 0;
    bool read = false;
    if (edit == SoftwareMaskEdit || edit == HardwareMaskEdit) {
        // The version is parsed straight into the chosen field; that is sound because ParseVersion
        // writes only on success.
        read = ParseVersion(text, edit == SoftwareMaskEdit ? p.SoftVer : p.DeviceVer);
    } else if (edit == ManufactMaskEdit) {
        read = ParseManufactDate(text, p.ManufactDate);
    } else if ((read = MaskNumber(text, n))) {
        // Each half of the serial replaces its own digits and keeps the other's. With 20056
        // stored, entering 1234 in the first edit gives 1234 * 100 + 56 = 123456. The nine digits
        // of the FPA edit, at most 999999999, still fit a 32-bit integer.
        if (edit == Serial1MaskEdit) p.DeviceSerial = n * 100 + p.DeviceSerial % 100;
        if (edit == Serial2MaskEdit) p.DeviceSerial = (p.DeviceSerial / 100) * 100 + n;
        if (edit == FpaSerialMaskEdit) p.FpaSerial = n;
        if (edit == CamX0MaskEdit) p.CamX0 = n;
        if (edit == CamY0MaskEdit) p.CamY0 = n;
        if (edit == ShutterTimeMaskEdit) p.ShutterTime = n;
    }
    // Blank positions or an impossible date.
    if (!read) return RefuseText(edit);
    // Reached only after a successful read; refused text leaves through RefuseText without a
    // refresh.
    RefreshControls();
}

void TDeviceParamsForm::TodayBtnClick()
{
    DeviceParams.ManufactDate = Now();
    RefreshControls();
}

void TDeviceParamsForm::LensNewBtnClick()
{
    const int n = DeviceParams.GetLensesInUse();
    if (n >= kMax) return;
    if (LensEditForm->ShowModal() == mrOk) {
        // The name goes into the first free slot before the count is raised to include it. After a
        // cancel neither is touched, and the refreshes just redraw the same state.
        DeviceParams.LensNames[n].Set(LensEditForm->LensName);
        DeviceParams.LensesCount = n + 1;
    }
    RefreshLenses();
    RefreshControls();
}

void TDeviceParamsForm::LensEditBtnClick()
{
    const int lens = SelectedDataRow(LensesStringGrid);
    // The row is checked again here, since the grid can have its placeholder row selected while
    // there are no lenses.
    if (lens < 0 || lens >= DeviceParams.GetLensesInUse()) return;
    LensEditForm->LensName = DeviceParams.LensNames[lens].Text();
    if (LensEditForm->ShowModal() == mrOk) DeviceParams.LensNames[lens].Set(LensEditForm->LensName);
    RefreshLenses();
    RefreshControls();
}

void TDeviceParamsForm::LensRemoveBtnClick()
{
    VDeviceParams& p = DeviceParams;
    const int n = p.GetLensesInUse(), lens = SelectedDataRow(LensesStringGrid);
    if (lens < 0 || lens >= n) return;
    // Closes the gap so that the lens names stay contiguous, then clears the slot left over at the
    // end. Lens indexes above the removed one are now one too high, which the loop below corrects
    // in the range entries.
    for (int i = lens; i + 1 < n; ++i) p.LensNames[i] = p.LensNames[i + 1];
    p.LensNames[n - 1].Clear();
    // Drops the entries of the removed lens and renumbers those of later lenses: removing lens 1
    // from entries with lenses 0, 1, 2 leaves 0, 1. Going backwards matters, because
    // RemoveRangeEntry moves the following entries down one place; a forward walk would skip the
    // entry that moved into the freed slot.
    for (int i = RangeEntries() - 1; i >= 0; --i) {
        if (p.Ranges[i].LensIdx > lens)
            --p.Ranges[i].LensIdx;
        else if (p.Ranges[i].LensIdx == lens)
            RemoveRangeEntry(i);
    }
    p.LensesCount = n - 1;
    RefreshLenses();
    // Also brings RangesCount down when the highest range went with the lens.
    RefreshRanges();
    RefreshControls();
}

void TDeviceParamsForm::RemoveRangeEntry(int index)
{
    VDeviceParams& p = DeviceParams;
    // Needs an index below the current number of entries, so callers check the row first. The last
    // slot is reset once the others have moved down, or its entry would appear twice. RangesCount
    // is not updated here; that is left to the caller.
    const int c = RangeEntries();
    for (int i = index; i + 1 < c; ++i) p.Ranges[i] = p.Ranges[i + 1];
    p.Ranges[c - 1] = ResetRangeInfo();
}

void TDeviceParamsForm::RangeNewBtnClick()
{
    VDeviceParams& p = DeviceParams;
    const int c = RangeEntries();
    if (c >= kMax) return;
    RangeParamsForm->LensCount = p.GetLensesInUse();
    // One above the ranges in use, so with two ranges the form is given 3. Editing passes the
    // plain count instead.
    RangeParamsForm->RangeCount = p.GetRangesInUse() + 1;
    RangeParamsForm->NewMode = true;
    RangeParamsForm->Range = ResetRangeInfo();
    // Tells the form whether a lens and range pair is already taken. It compares with the c
    // entries present before the form was shown.
    RangeParamsForm->Defined = [&p, c](const VDeviceParams::RangeInfo& entry) {
        for (int i = 0; i < c; ++i)
            if (p.Ranges[i].RangeIdx == entry.RangeIdx && p.Ranges[i].LensIdx == entry.LensIdx) return true;
        return false;
    };
    const bool accepted = RangeParamsForm->ShowModal() == mrOk;
    // The form outlives this call and is shared with RangeEditBtnClick, which does not set
    // Defined. Left in place, the old check would still hold the former entry count and would find
    // an edited entry to be a duplicate of itself.
    RangeParamsForm->Defined = nullptr;
    // Slot c is the first one after the existing entries, within bounds thanks to the kMax test
    // above. RefreshRanges then works out RangesCount, which grows only if the entry brought a
    // higher range index.
    if (accepted) p.Ranges[c] = RangeParamsForm->Range;
    RefreshRanges();
    RefreshControls();
}

void TDeviceParamsForm::RangeEditBtnClick()
{
    const int range = SelectedDataRow(RangesStringGrid);
    if (range < 0 || range >= RangeEntries()) return;
    RangeParamsForm->LensCount = DeviceParams.GetLensesInUse();
    RangeParamsForm->RangeCount = DeviceParams.GetRangesInUse();
    // The form edits a copy, so a cancelled dialog leaves the entry as it was.
    RangeParamsForm->Range = DeviceParams.Ranges[range];
    RangeParamsForm->NewMode = false;
    if (RangeParamsForm->ShowModal() == mrOk) DeviceParams.Ranges[range] = RangeParamsForm->Range;
    RefreshRanges();
    RefreshControls();
}

void TDeviceParamsForm::RangeRemoveBtnClick()
{
    const int range = SelectedDataRow(RangesStringGrid);
    if (range < 0 || range >= RangeEntries()) return;
    RemoveRangeEntry(range);
    // The entries are counted anew because one has just gone. Removing one of two entries of the
    // highest range leaves the count unchanged; removing the last one lowers it.
    DeviceParams.RangesCount = HighestRangeIndex(DeviceParams, RangeEntries()) + 1;
    RefreshRanges();
    RefreshControls();
}

void TDeviceParamsForm::LoadBtnClick()
{
    const FileDialogResult chosen = Services().Dialogs().OpenFiles(DeviceOpenDialog);
    if (!chosen.Accepted()) return;
    std::string data;
    if (!ReadDeviceFile(chosen.Files.front(), data)) {
        Message("Read error !");
    } else {
        // Parsing goes into a scratch object because a failed read can leave its target cleared or
        // partly filled. DeviceParams is replaced as a whole on success and otherwise keeps its
        // values.
        VDeviceParams scratch;
        if (ParseDeviceElement(data, scratch))
            DeviceParams = scratch;
        else
            Message("Invalid file format !");
    }
    RefreshLenses();
    RefreshRanges();
    RefreshControls();
}

void TDeviceParamsForm::SaveBtnClick()
{
    const FileDialogResult chosen = Services().Dialogs().SaveFile(DeviceSaveDialog);
    if (!chosen.Accepted()) return;
    // Writes DeviceParams as it stands, without the conditions that OK asks for, so an incomplete
    // set can be saved too.
    if (!WriteDeviceFile(chosen.Files.front(), DeviceParams)) Message("File writing error !");
}
