/*
 * Shows a temperature profile as a graph and lets the user choose the index range, the temperature
 * range and what is drawn. The project window reaches it through the holder and the callback set
 * up in Register. The handlers work on the Settings of the profile in Data, then call Refresh;
 * RefreshButtons copies those settings back into the controls. The flag updating_ separates the
 * two directions, so that filling the controls is not taken for user input.
 */
#include "analysis/ShowLineForm.h"

#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <cfloat>

#include "analysis/GraphExports.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"
#include "view/draw/LineGraph.h"

TShowLineForm* ShowLineForm = nullptr;

namespace {

constexpr float kGap = 1.0f;
constexpr int kRightWidth = 49;
constexpr int kExportFailedText = 3011019;

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TShowLineForm::TShowLineForm() : TGraphWindow("ShowLineForm", "Line graph", {4, false, kExportFailedText})
{
    // A pointer to the holder's title, not a copy, so a title set later is seen through it.
    Title = &Data.Title;
    ZoomInBtn = AddSpeedButton("ZoomInBtn", "+", false, [this] { ZoomBtnClick(true); });
    ZoomOutBtn = AddSpeedButton("ZoomOutBtn", "\u2212", false, [this] { ZoomBtnClick(false); });
    ShowPointBtn = AddSpeedButton("ShowPointBtn", "\u2022", true, [this] { ShowPointBtnClick(); });
    ShowLineBtn = AddSpeedButton("ShowLineBtn", "\u223F", true, [this] { ShowLineBtnClick(); });
    FullBtn = AddSpeedButton("FullBtn", "\u2194", false, [this] { FullBtnClick(); });
    ShowGridBtn = AddSpeedButton("ShowGridBtn", "#", true, [this] { ShowGridBtnClick(); });
    ExportBtn = AddOutputButtons("ExportBtn", [this] { ExportBtnClick(); });
    // Both callbacks ask for Record() when they run, so a profile put into Data later is drawn
    // without adding the graph again.
    LinePaintBox = AddGraph(
        "LinePaintBox", [this] { return Record() != nullptr; },
        [this](TCanvas* canvas, const TRect& all) { DrawLineGraph(canvas, &all, Record()); });

    Panel1 = AddBottomPanel("Panel1");
    Panel3 = AddRightPanel("Panel3", kRightWidth);
    // The positions given here are provisional: FormResize sets x for the two edits in the bottom
    // panel and y for the two in the right panel.
    auto edit = [this](QWidget* parent, const char* name, int y) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(name);
        e->setAlignment(Qt::AlignCenter);
        e->setGeometry(2, y, 45, 22);
        OnCommit(e, [this, e] { AnyEditExit(e); });
        return e;
    };
    FirstEdit = edit(Panel1, "FirstEdit", 5);
    LastEdit = edit(Panel1, "LastEdit", 5);
    StopEdit = edit(Panel3, "StopEdit", 0);
    StartEdit = edit(Panel3, "StartEdit", 0);
    resize(628, 474);
}

void TShowLineForm::Register(bool on)
{
    Install(on, LanguageWindow::ShowLine, WindowRegistry.LineProfile, &Data, WindowRegistry.Main.LineWindow,
            std::function<void()>([this] { ShowModal(); }));
}

void TShowLineForm::ApplyLanguage()
{
    SetCaption(LanguageText(3000005));
    SetHints({{ZoomInBtn, 3001014},
              {ZoomOutBtn, 3001024},
              {FullBtn, 3001034},
              {ShowPointBtn, 3001044},
              {ShowLineBtn, 3001054},
              {ShowGridBtn, 3001064},
              {PrintBtn, 3001074},
              {SavePictureBtn, 3001084},
              {ExportBtn, 3001094},
              {FirstEdit, 3002016},
              {LastEdit, 3002026},
              {StartEdit, 3002036},
              {StopEdit, 3002046},
              {LinePaintBox, 3003016}});
}

void TShowLineForm::RefreshButtons()
{
    WriteLog("ShowLineForm->RefreshButtons()");
    const VLineGraphRecord* r = Record();
    if (!r) return;
    // While this is set, AnyEditExit and the zoom and full-range handlers return at once and the
    // toggle handlers change no setting, so values written below cannot come back as input.
    updating_ = true;
    const VLineGraphSettings& s = r->Settings;
    ShowPointBtn->setChecked(s.DrawMarks != 0);
    ShowLineBtn->setChecked(s.DrawCurve != 0);
    ShowGridBtn->setChecked(s.Grid != 0);
    FirstEdit->setText(QString::number(s.FirstIndex));
    LastEdit->setText(QString::number(s.LastIndex));
    // The decimals follow the colour range, not the chart limits, so zooming does not change them
    // and both limits are written with equal precision.
    const int digits = LimitDigits(s.ColorRangeLow, s.ColorRangeHigh);
    StartEdit->setText(Q(TemperatureToText(s.ChartLow, s.TempUnit, digits, false)));
    StopEdit->setText(Q(TemperatureToText(s.ChartHigh, s.TempUnit, digits, false)));
    RefreshPrintButton();
    updating_ = false;
}

// Centres the index edits 40 pixels inside the graph's left and right edges and the temperature
// edits 20 pixels inside its top and bottom. With a graph 400 high and edits 22 high, StartEdit
// goes to y = 369 and StopEdit to y = 9. The sizes are read after the base class has handled the
// resize.
void TShowLineForm::FormResize()
{
    TGraphWindow::FormResize();
    const int left = LeftPanel->width(), graph = LinePaintBox->width(), height = LinePaintBox->height();
    FirstEdit->move(left + 40 - FirstEdit->width() / 2, FirstEdit->y());
    LastEdit->move(left + graph - 40 - LastEdit->width() / 2, LastEdit->y());
    StartEdit->move(StartEdit->x(), height - 20 - StartEdit->height() / 2);
    StopEdit->move(StopEdit->x(), 20 - StopEdit->height() / 2);
}

void TShowLineForm::AnyEditExit(QLineEdit* edit)
{
    VLineGraphRecord* r = Record();
    if (!r || updating_) return;
    VLineGraphSettings& s = r->Settings;
    if (edit == FirstEdit || edit == LastEdit) {
        int typed = 0;
        if (!TryTextToInt(edit->text().toStdString(), typed)) return RefuseText(edit);
        // An index stops one short of the other end instead of crossing it: with LastIndex 99,
        // typing 150 as the first index gives 98; with FirstIndex 10, typing 0 as the last gives
        // 11.
        if (edit == FirstEdit)
            s.FirstIndex = std::min(std::max(typed, 0), s.LastIndex - 1);
        else
            s.LastIndex = std::max(std::min(typed, r->Count - 1), s.FirstIndex + 1);
    } else if (const std::optional<float> typed = TypedTemperature(edit, s.TempUnit)) {
        // Both limits are passed the colour-range limit of their own side, the opposite chart
        // limit and the same gap.
        if (edit == StartEdit)
            s.ChartLow = TypedLowerLimit(*typed, s.ColorRangeLow, s.ChartHigh, kGap);
        else
            s.ChartHigh = TypedUpperLimit(*typed, s.ColorRangeHigh, s.ChartLow, kGap);
    } else {
        return RefuseText(edit);
    }
    Refresh();
}

// Zooms the temperature axis about the mean of the samples in the chosen index range, so the curve
// itself is the centre and not the middle of the axis. The factors 0.8 and 1.25 are reciprocal: a
// span of 20 scaled by one gives 16, and by the other 20 again.
void TShowLineForm::ZoomBtnClick(bool in)
{
    VLineGraphRecord* r = Record();
    if (!r || updating_) return;
    VLineGraphSettings& s = r->Settings;
    double sum = 0;
    int n = 0;
    // Bounded by the stored points as well as by Count: LastIndex 120 with Count 100 and 90 points
    // ends at 89. FLT_MAX marks a sample without a temperature and is left out of the mean.
    const int last = std::min(s.LastIndex, std::min(r->Count, int(r->Points.size())) - 1);
    for (int i = std::max(s.FirstIndex, 0); i <= last; ++i)
        if (const float t = r->Points[std::size_t(i)].Temp; t != FLT_MAX) {
            sum += t;
            ++n;
        }
    // With no usable sample there is no mean to divide out, and the axis stays as it is.
    if (n == 0) return;
    const TempInterval z =
        ZoomInterval(float(sum / n), s.ChartLow, s.ChartHigh, s.ColorRangeLow, s.ColorRangeHigh, in ? 0.8f : 1.25f);
    s.ChartLow = z.Lower;
    s.ChartHigh = z.Upper;
    Refresh();
}

// Undoes both kinds of narrowing at once: the temperature axis goes back to the colour range and
// the index axis to the whole profile.
void TShowLineForm::FullBtnClick()
{
    VLineGraphRecord* r = Record();
    if (!r || updating_) return;
    r->Settings.ChartLow = r->Settings.ColorRangeLow;
    r->Settings.ChartHigh = r->Settings.ColorRangeHigh;
    r->Settings.FirstIndex = 0;
    r->Settings.LastIndex = r->Count - 1;
    Refresh();
}

void TShowLineForm::ShowPointBtnClick()
{
    // Flips the stored setting and does not read the button; RefreshButtons sets the button's
    // checked state from the setting.
    if (VLineGraphRecord* r = Record(); r && !updating_) r->Settings.DrawMarks = r->Settings.DrawMarks ? 0 : 1;
    Refresh();
}

void TShowLineForm::ShowLineBtnClick()
{
    if (VLineGraphRecord* r = Record(); r && !updating_) r->Settings.DrawCurve = r->Settings.DrawCurve ? 0 : 1;
    Refresh();
}

void TShowLineForm::ShowGridBtnClick()
{
    if (VLineGraphRecord* r = Record(); r && !updating_) r->Settings.Grid = r->Settings.Grid ? 0 : 1;
    Refresh();
}

void TShowLineForm::ExportBtnClick()
{
    const VLineGraphRecord* r = Record();
    // Tested before the file dialog, so the user is not asked for a name when there is nothing to
    // write. Cancelling the dialog ends quietly; a failed write is reported.
    if (!r || r->Points.empty() || r->Count <= 0) return;
    const std::optional<std::string> file = ChooseExportFile();
    if (!file) return;
    if (!WriteExportFile(*file, LineExportText(*r, Data.Title))) ShowGraphFailure(kExportFailedText);
}
