/*
 * Shows the histogram record handed over in Data and lets the user change its interval, number of
 * ranges and grid. The handlers that change settings fetch the record anew, do nothing without one
 * or while the controls are being filled, and end in Refresh, which copies the settings back into
 * the controls and repaints the graph. The edits therefore only mirror the record, and a typed
 * value that was cut shows as its cut value. Export reads the same record but changes nothing in
 * it.
 */
#include "analysis/HistogramForm.h"

#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

#include "analysis/GraphExports.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"
#include "view/draw/HistogramChart.h"

THistogramForm* HistogramForm = nullptr;

namespace {

constexpr int kFewestRanges = 2, kMostRanges = 64;
// Smallest distance between the shown limits. With limits 20 and 50, a typed lower limit of 60
// becomes 48 and a typed upper limit of 10 becomes 22, provided the full limits allow it.
constexpr float kGap = 2.0f;
// Used for a failed picture as well as a failed text export.
constexpr int kExportFailedText = 2911019;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// An edit of the bottom panel, centred on x.
void CentreOn(QWidget* control, int x) { control->move(x - control->width() / 2, control->y()); }

}  // namespace

THistogramForm::THistogramForm() : TGraphWindow("HistogramForm", "Histogram Window", {2, true, kExportFailedText})
{
    // Data is a member, so this address stays good while its title changes from one showing to the
    // next.
    Title = &Data.Title;
    FullBtn = AddSpeedButton("FullBtn", "\u2194", false, [this] { FullBtnClick(); });
    PaletteBtn = AddSpeedButton("PaletteBtn", "\u25A4", false, [this] { PaletteBtnClick(); });
    GridBtn = AddSpeedButton("GridBtn", "#", true, [this] { GridBtnClick(); });
    ExportBtn = AddOutputButtons("ExportBtn", [this] { ExportBtnClick(); });
    // The first callback guards the second for painting and for saving a picture, so DrawHistogram
    // is not called from here with a null record.
    HistPaintBox = AddGraph(
        "HistPaintBox", [this] { return Record() != nullptr; },
        [this](TCanvas* canvas, const TRect& all) { DrawHistogram(canvas, &all, Record()); });

    Panel1 = AddBottomPanel("Panel1");
    // The x of 0 is only provisional, as FormResize places the controls; y and the sizes stay as
    // set here. The edit hands itself to the commit handler, so one handler can serve all three.
    auto edit = [this](const char* name, int width) {
        auto* e = new QLineEdit(Panel1);
        e->setObjectName(name);
        e->setAlignment(Qt::AlignCenter);
        e->setGeometry(0, 5, width, 22);
        OnCommit(e, [this, e] { AnyEditExit(e); });
        return e;
    };
    StartEdit = edit("StartEdit", 56);
    StopEdit = edit("StopEdit", 56);
    RangesEdit = edit("RangesEdit", 36);
    auto small = [this](const char* name, const char* text) {
        auto* b = new QToolButton(Panel1);
        b->setObjectName(name);
        b->setText(text);
        b->setGeometry(0, 5, 20, 22);
        return b;
    };
    RangesDownBtn = small("RangesDownBtn", "<");
    RangesUpBtn = small("RangesUpBtn", ">");
    Bind(RangesDownBtn, &QToolButton::clicked, this, [this](bool) { RangesDownBtnClick(); });
    Bind(RangesUpBtn, &QToolButton::clicked, this, [this](bool) { RangesUpBtnClick(); });
    resize(628, 474);
}

void THistogramForm::Register(bool on)
{
    Install(on, LanguageWindow::Histogram, WindowRegistry.Histogram, &Data, WindowRegistry.Main.HistogramWindow,
            std::function<void()>([this] { ShowModal(); }));
}

void THistogramForm::ApplyLanguage()
{
    SetCaption(LanguageText(2900005));
    SetHints({{FullBtn, 2901014},
              {PaletteBtn, 2901024},
              {GridBtn, 2901034},
              {PrintBtn, 2901044},
              {SavePictureBtn, 2901054},
              {ExportBtn, 2901064},
              {StartEdit, 2902016},
              {RangesEdit, 2902026},
              {StopEdit, 2902036},
              {HistPaintBox, 2903016}});
}

// Without a record the controls keep what they showed. updating_ is raised around the filling so
// that a handler set off by it returns at once instead of writing rounded text back into the
// settings.
void THistogramForm::RefreshButtons()
{
    WriteLog("HistogramForm->RefreshButtons()");
    const VHistogramRecord* r = Record();
    if (!r) return;
    updating_ = true;
    const VHistogramSettings& s = r->Settings;
    GridBtn->setChecked(s.Grid != 0);
    const int digits = LimitDigits(s.ColorRangeLow, s.ColorRangeHigh);
    StartEdit->setText(Q(TemperatureToText(s.RangeLow, s.TempUnit, digits, false)));
    StopEdit->setText(Q(TemperatureToText(s.RangeHigh, s.TempUnit, digits, false)));
    RangesEdit->setText(QString::number(s.Ranges));
    RangesDownBtn->setEnabled(s.Ranges > kFewestRanges);
    RangesUpBtn->setEnabled(s.Ranges < kMostRanges);
    RefreshPrintButton();
    updating_ = false;
}

// The frame must be laid out first, since the places below come from the new graph width. With a
// left panel of 31 and a graph of 597, the edits are centred on 71, 588 and 329, and the two small
// buttons sit 2 pixels either side of RangesEdit.
void THistogramForm::FormResize()
{
    TGraphWindow::FormResize();
    const int left = LeftPanel->width(), graph = HistPaintBox->width();
    CentreOn(StartEdit, left + 40);
    CentreOn(StopEdit, left + graph - 40);
    CentreOn(RangesEdit, left + graph / 2);
    RangesDownBtn->move(RangesEdit->x() - 2 - RangesDownBtn->width(), RangesDownBtn->y());
    RangesUpBtn->move(RangesEdit->x() + RangesEdit->width() + 2, RangesUpBtn->y());
}

// A number outside the limits is cut, not refused: 100 ranges become 64 and 1 becomes 2. Text that
// is no number goes to RefuseText and leaves the settings alone. Temperatures arrive here already
// in degrees C, whatever unit the edit shows.
void THistogramForm::AnyEditExit(QLineEdit* edit)
{
    VHistogramRecord* r = Record();
    if (!r || updating_) return;
    VHistogramSettings& s = r->Settings;
    if (edit == RangesEdit) {
        int ranges = 0;
        if (!TryTextToInt(edit->text().toStdString(), ranges)) return RefuseText(edit);
        s.Ranges = std::clamp(ranges, kFewestRanges, kMostRanges);
    } else if (const std::optional<float> typed = TypedTemperature(edit, s.TempUnit)) {
        if (edit == StartEdit)
            s.RangeLow = TypedLowerLimit(*typed, s.ColorRangeLow, s.RangeHigh, kGap);
        else
            s.RangeHigh = TypedUpperLimit(*typed, s.ColorRangeHigh, s.RangeLow, kGap);
    } else {
        return RefuseText(edit);
    }
    Refresh();
}

void THistogramForm::FullBtnClick()
{
    VHistogramRecord* r = Record();
    if (!r || updating_) return;
    r->Settings.RangeLow = r->Settings.ColorRangeLow;
    r->Settings.RangeHigh = r->Settings.ColorRangeHigh;
    Refresh();
}

// Same effect as the full button, because the interval that one restores is the color range.
void THistogramForm::PaletteBtnClick() { FullBtnClick(); }

void THistogramForm::GridBtnClick()
{
    VHistogramRecord* r = Record();
    if (!r || updating_) return;
    // Flipped from the record, not from the button, which has already toggled itself on the click;
    // the refresh then sets the button to match.
    r->Settings.Grid = r->Settings.Grid ? 0 : 1;
    Refresh();
}

// The bound is tested here too, so the step does not depend on the button having been disabled in
// time.
void THistogramForm::RangesDownBtnClick()
{
    VHistogramRecord* r = Record();
    if (!r || updating_ || r->Settings.Ranges <= kFewestRanges) return;
    --r->Settings.Ranges;
    Refresh();
}

void THistogramForm::RangesUpBtnClick()
{
    VHistogramRecord* r = Record();
    if (!r || updating_ || r->Settings.Ranges >= kMostRanges) return;
    ++r->Settings.Ranges;
    Refresh();
}

void THistogramForm::ExportBtnClick()
{
    const VHistogramRecord* r = Record();
    // An empty histogram ends here, before a file dialog is opened.
    if (!r || r->Values.empty() || r->Count <= 0) return;
    const std::optional<std::string> file = ChooseExportFile();
    if (!file) return;
    if (!WriteExportFile(*file, HistogramExportText(*r, Data.Title))) ShowGraphFailure(kExportFailedText);
}
