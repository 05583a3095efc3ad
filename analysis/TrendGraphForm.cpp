/*
 * Shows a list of samples as curves and lets the user change the limits, the entry or time range,
 * and which series are drawn. Data holds the entries and Settings holds what is shown of them;
 * drawing, text export and averages read both. A showing first loads Settings from Data, then lays
 * a caller's preset over them. Control handlers change Settings and call Refresh, while
 * RefreshButtons carries Settings back into the controls with updating_ set, so that handlers do
 * not take those writes for user input.
 */
#include "analysis/TrendGraphForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "analysis/GraphExports.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "output/PrintedPage.h"
#include "platform/base/StringList.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"

TTrendGraphForm* TrendGraphForm = nullptr;

namespace {

// Least distance between the lower and upper temperature limit. ApplyPreset falls back to the full
// range below it, and typed limits are held to it.
constexpr float kGap = 2.0f;
constexpr double kSecondsPerDay = 86400.0;
// TDateTime counts days, so one second is 1/86400. It is the least distance that typed times keep
// between Start and End.
constexpr double kOneSecond = 1.0 / kSecondsPerDay;
constexpr int kRightWidth = 104, kRowHeight = 18;
constexpr int kExportFailedText = 3111019;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The legend rows: series index, fixed caption, and the caption and hint
// ids of the rows that have language texts (0: fixed).
struct SeriesRow {
    int Series;
    const char* Caption;
    int TextId;
};
// The rows stand in display order, so Series, not the row's place, gives the index into Settings.
// Together the four tables name the indexes 0 to 13 once each. RefreshButtons uses a box and a
// shape for every index below SeriesCount, so a new series needs a row in one of them.
constexpr SeriesRow kTopRows[] = {{1, "Max", 3101215}, {2, "Avg", 3101225}, {0, "Min", 3101235}};
constexpr SeriesRow kExternalRows[] = {{3, "Ext A", 3101245}, {4, "Ext B", 3101255}};
constexpr SeriesRow kServiceRows[] = {{7, "TFpa", 0},  {8, "TLen", 0},  {9, "TOpt", 0}, {10, "TSht", 0},
                                      {11, "TCas", 0}, {12, "TPcb", 0}, {13, "TRmt", 0}};
constexpr SeriesRow kLampRows[] = {{5, "Lamp 1", 3101265}, {6, "Lamp 2", 3101275}};

// Builds the style of a legend swatch. The low byte of the colour is red, so 0x0000FF gives
// #ff0000; each part is padded to two digits because a byte such as 0x0A would otherwise shorten
// the number.
QString ColourStyle(TColor c)
{
    return QString("background-color: #%1%2%3; border: 1px solid black;")
        .arg(c & 0xFF, 2, 16, QChar('0'))
        .arg((c >> 8) & 0xFF, 2, 16, QChar('0'))
        .arg((c >> 16) & 0xFF, 2, 16, QChar('0'));
}

}  // namespace

TTrendGraphForm::TTrendGraphForm() : TGraphWindow("TrendGraphForm", "Trend Graph", {3, true, kExportFailedText})
{
    Title = &Data.Title;
    // The order matters: ApplyPreset clamps against the full limits and the entry count, so
    // LoadData must have taken them from the current data first.
    BeforeShow = [this] {
        for (QWidget* panel : {RightExternalPanel, RightLampPanel, RightServicePanel}) panel->show();
        LoadData();
        ApplyPreset();
    };
    // The page printed from here draws the trend as this window shows it.
    BeforePrint = [this] { PageGraphs.TrendSettings = &Settings; };
    ZoomInBtn = AddSpeedButton("ZoomInBtn", "+", false, [this] { ZoomBtnClick(true); });
    ZoomOutBtn = AddSpeedButton("ZoomOutBtn", "\u2212", false, [this] { ZoomBtnClick(false); });
    FullBtn = AddSpeedButton("FullBtn", "\u2194", false, [this] { FullBtnClick(); });
    ShowPointBtn = AddSpeedButton("ShowPointBtn", "\u2022", true, [this] { ShowPointBtnClick(); });
    ShowLineBtn = AddSpeedButton("ShowLineBtn", "\u223F", true, [this] { ShowLineBtnClick(); });
    ShowGridBtn = AddSpeedButton("ShowGridBtn", "#", true, [this] { ShowGridBtnClick(); });
    ExportTextBtn = AddOutputButtons("ExportTextBtn", [this] { ExportTextBtnClick(); });
    TrendPaintBox = AddGraph(
        "TrendPaintBox", [this] { return Count() > 0; },
        [this](TCanvas* canvas, const TRect& all) {
            // Data and Settings are read at the time of painting, so a handler needs no more than
            // a changed setting and a repaint.
            DrawTrendGraph(canvas, &all, Data.Entries.data(), Count(), &Settings);
        });

    // Makes one of the four edits. The position given here is provisional: FormResize moves the
    // bottom edits sideways and the right ones up or down. All of them commit to AnyTempEditExit,
    // which tells them apart by pointer.
    auto edit = [this](QWidget* parent, const char* name, int width) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(name);
        e->setAlignment(Qt::AlignCenter);
        e->setGeometry(2, 5, width, 22);
        OnCommit(e, [this, e] { AnyTempEditExit(e); });
        return e;
    };
    BottomPanel = AddBottomPanel("BottomPanel");
    FirstEdit = edit(BottomPanel, "FirstEdit", 60);
    LastEdit = edit(BottomPanel, "LastEdit", 60);
    FirstUnitLabel = new QLabel("[s]", BottomPanel);
    FirstUnitLabel->setObjectName("FirstUnitLabel");
    LastUnitLabel = new QLabel("[s]", BottomPanel);
    LastUnitLabel->setObjectName("LastUnitLabel");
    for (QLabel* l : {FirstUnitLabel, LastUnitLabel}) l->setGeometry(0, 8, 20, 16);
    TimeScaleCB = new QCheckBox("Time Scale", BottomPanel);
    TimeScaleCB->setObjectName("TimeScaleCB");
    TimeScaleCB->setGeometry(0, 7, 100, 18);

    RightPanel = AddRightPanel("RightPanel", kRightWidth);
    StopEdit = edit(RightPanel, "StopEdit", 56);
    StartEdit = edit(RightPanel, "StartEdit", 56);
    // Builds one legend panel and files its widgets under the series index, not the row number.
    // The click handler captures that index by value, since the loop variable is gone when it
    // runs. Three rows give a height of 3 * 18 + 4 = 58.
    auto legend = [this](const char* name, const SeriesRow* rows, int n, int y) {
        auto* panel = new QWidget(RightPanel);
        panel->setObjectName(name);
        panel->setGeometry(0, y, kRightWidth, n * kRowHeight + 4);
        for (int i = 0; i < n; ++i) {
            const int s = rows[i].Series, top = 2 + i * kRowHeight;
            SeriesLabels[std::size_t(s)] = new QLabel(rows[i].Caption, panel);
            SeriesLabels[std::size_t(s)]->setGeometry(4, top, 47, 16);
            SeriesShapes[std::size_t(s)] = new QLabel(panel);
            SeriesShapes[std::size_t(s)]->setGeometry(52, top + 3, 10, 10);
            SeriesBoxes[std::size_t(s)] = new QCheckBox(panel);
            // Spaces are removed for the object name: the caption "Ext A" gives ShowExtACB.
            SeriesBoxes[std::size_t(s)]->setObjectName(QString("Show%1CB").arg(rows[i].Caption).remove(' '));
            SeriesBoxes[std::size_t(s)]->setGeometry(70, top, 20, 16);
            Bind(SeriesBoxes[std::size_t(s)], &QCheckBox::clicked, this, [this, s](bool) { ShowAnyCBClick(s); });
        }
        return panel;
    };
    RightTopPanel = legend("RightTopPanel", kTopRows, 3, 34);
    // The offsets count the rows above plus 8 pixels for each panel above. The top panel covers 34
    // to 92, so this one starts at 34 + 54 + 8 = 96, leaving 4 pixels free; the next two start at
    // 140 and 274.
    RightExternalPanel = legend("RightExternalPanel", kExternalRows, 2, 34 + 3 * kRowHeight + 8);
    RightServicePanel = legend("RightServicePanel", kServiceRows, 7, 34 + 5 * kRowHeight + 16);
    RightLampPanel = legend("RightLampPanel", kLampRows, 2, 34 + 12 * kRowHeight + 24);

    // The clicked signal is used because setChecked, which RefreshButtons calls, does not emit it.
    Bind(TimeScaleCB, &QCheckBox::clicked, this, [this](bool) { TimeScaleCBClick(); });
    resize(639, 613);
}

void TTrendGraphForm::Register(bool on)
{
    Install(on, LanguageWindow::TrendGraph, WindowRegistry.Trend, &Data, WindowRegistry.Main.TrendWindow,
            std::function<void(VTrendSettings*)>([this](VTrendSettings* settings) {
                // BeforeShow finds the caller's settings through Preset while ShowModal runs.
                // Afterwards the pointer is cleared, so the next showing cannot use an old one,
                // and the settings as the user left them are copied back. A null argument shows
                // the window without a preset and returns nothing.
                Preset = settings;
                ShowModal();
                Preset = nullptr;
                if (settings) *settings = Settings;
            }));
    if (!on) {
        WindowRegistry.Main.TrendExportText = nullptr;
        WindowRegistry.Main.TrendAverages = nullptr;
        // Cleared just when it points at this window's settings; a pointer set by someone else
        // stays.
        if (PageGraphs.TrendSettings == &Settings) PageGraphs.TrendSettings = nullptr;
        return;
    }
    WindowRegistry.Main.TrendExportText = [this](const std::string& fileName) { return ExportText(fileName); };
    WindowRegistry.Main.TrendAverages = [this](std::vector<std::string>& lines) {
        // The settings are taken anew from the data because no showing need have come before this
        // call. The lines are then appended to whatever the caller's vector already holds.
        LoadData();
        TStringList list;
        GetAverages(&list);
        for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
    };
}

void TTrendGraphForm::ApplyLanguage()
{
    SetCaption(LanguageText(3100005));
    SetHints({{ZoomInBtn, 3101014},
              {ZoomOutBtn, 3101024},
              {FullBtn, 3101034},
              {ShowPointBtn, 3101044},
              {ShowLineBtn, 3101054},
              {ShowGridBtn, 3101064},
              {PrintBtn, 3101074},
              {SavePictureBtn, 3101084},
              {ExportTextBtn, 3101094},
              {FirstEdit, 3102016},
              {LastEdit, 3102026},
              {StartEdit, 3102036},
              {StopEdit, 3102046},
              {TrendPaintBox, 3103016},
              {TimeScaleCB, 3102056}});
    TimeScaleCB->setText(Q(LanguageText(3102055)));
    // The service rows are left out: their text id is 0 and their captions stay fixed. The row
    // count is chosen by table, 3 for kTopRows and 2 for the others, so a row added to a table
    // needs a change here as well.
    for (const auto* rows : {kTopRows, kExternalRows, kLampRows})
        for (int i = 0; i < (rows == kTopRows ? 3 : 2); ++i) {
            const SeriesRow& row = rows[i];
            SeriesLabels[std::size_t(row.Series)]->setText(Q(LanguageText(row.TextId)));
            // The hint's id is the caption's id plus one: 3101215 is the caption of Max and
            // 3101216 its hint.
            SeriesBoxes[std::size_t(row.Series)]->setToolTip(Q(LanguageText(row.TextId + 1)));
        }
}

void TTrendGraphForm::LoadData()
{
    StartTrendSettings(Data, Settings);
    TimeScaleCB->setEnabled(TrendTimeScalePossible(Data.Entries));
}

// Lays the preset over freshly loaded settings. Limits and range are checked against the present
// data, since the preset may come from another list. The time scale, its start and end, and the
// unit are not taken over; the loaded ones stand.
void TTrendGraphForm::ApplyPreset()
{
    if (!Preset) return;
    const VTrendSettings& p = *Preset;
    VTrendSettings& s = Settings;
    s.LowerLimit = std::clamp(p.LowerLimit, s.FullLowerLimit, s.FullUpperLimit);
    s.UpperLimit = std::clamp(p.UpperLimit, s.FullLowerLimit, s.FullUpperLimit);
    // Clamping can make the limits collapse. With a full range of 20 to 40, a preset of 50 to 60
    // becomes 40 to 40, and the whole range is used instead.
    if (s.UpperLimit - s.LowerLimit < kGap) {
        s.LowerLimit = s.FullLowerLimit;
        s.UpperLimit = s.FullUpperLimit;
    }
    // The range is taken whole or not at all: with 10 entries, 3 to 12 is dropped and the loaded
    // range stays. First must be below Last, so a single entry never passes.
    if (p.First >= 0 && p.First < p.Last && p.Last < Count()) {
        s.First = p.First;
        s.Last = p.Last;
    }
    s.ShowLine = p.ShowLine;
    s.ShowPoints = p.ShowPoints;
    s.ShowGrid = p.ShowGrid;
    std::copy(std::begin(p.SeriesVisible), std::end(p.SeriesVisible), std::begin(s.SeriesVisible));
    std::copy(std::begin(p.SeriesColours), std::end(p.SeriesColours), std::begin(s.SeriesColours));
}

void TTrendGraphForm::RefreshButtons()
{
    WriteLog("TrendGraphForm->RefreshButtons()");
    updating_ = true;
    const VTrendSettings& s = Settings;
    RefreshPrintButton();
    ShowPointBtn->setChecked(s.ShowPoints != 0);
    ShowLineBtn->setChecked(s.ShowLine != 0);
    ShowGridBtn->setChecked(s.ShowGrid != 0);
    for (int i = 0; i < SeriesCount; ++i) {
        SeriesBoxes[std::size_t(i)]->setChecked(s.SeriesVisible[i] != 0);
        SeriesShapes[std::size_t(i)]->setStyleSheet(ColourStyle(s.SeriesColours[i]));
    }
    TimeScaleCB->setChecked(s.TimeScale != 0);
    if (s.TimeScale) {
        // Times are shown as seconds since FullStart: a Start 0.25 day later reads as 21600
        // seconds. AnyTempEditExit does the reverse.
        FirstEdit->setText(Q(FloatToText(float((s.Start - s.FullStart) * kSecondsPerDay), 2)));
        LastEdit->setText(Q(FloatToText(float((s.End - s.FullStart) * kSecondsPerDay), 2)));
    } else {
        FirstEdit->setText(QString::number(s.First));
        LastEdit->setText(QString::number(s.Last));
    }
    const byte unit = byte(s.Unit);
    // The decimals follow from the full range, not the current limits, so zooming does not change
    // them.
    const int digits = LimitDigits(s.FullLowerLimit, s.FullUpperLimit);
    StartEdit->setText(Q(TemperatureToText(s.LowerLimit, unit, digits, false)));
    StopEdit->setText(Q(TemperatureToText(s.UpperLimit, unit, digits, false)));
    FirstUnitLabel->setVisible(s.TimeScale != 0);
    LastUnitLabel->setVisible(s.TimeScale != 0);
    updating_ = false;
}

void TTrendGraphForm::FormResize()
{
    TGraphWindow::FormResize();
    const int w = width();
    const int left = LeftPanel->width(), graph = TrendPaintBox->width(), height = TrendPaintBox->height();
    // The two range edits are centred 40 pixels inside the graph's left and right edges, and the
    // limit edits 20 pixels from its bottom and top. With a graph 500 high and an edit 22 high,
    // StartEdit goes to 500 - 20 - 11 = 469 and StopEdit to 20 - 11 = 9.
    FirstEdit->move(left + 40 - FirstEdit->width() / 2, FirstEdit->y());
    FirstUnitLabel->move(FirstEdit->x() + FirstEdit->width() + 4, FirstUnitLabel->y());
    LastEdit->move(left + graph - 40 - LastEdit->width() / 2, LastEdit->y());
    LastUnitLabel->move(LastEdit->x() + LastEdit->width() + 4, LastUnitLabel->y());
    StartEdit->move(StartEdit->x(), height - 20 - StartEdit->height() / 2);
    StopEdit->move(StopEdit->x(), 20 - StopEdit->height() / 2);
    TimeScaleCB->move((w - TimeScaleCB->width()) / 2, TimeScaleCB->y());
}

// Takes the text of a committed edit into Settings. Text that is not a number is refused before
// any setting changes. A number out of range is moved to the nearest allowed value, measured
// against the opposite end of the same range, so the two ends keep their distance.
void TTrendGraphForm::AnyTempEditExit(QLineEdit* edit)
{
    if (updating_) return;
    VTrendSettings& s = Settings;
    if (edit == StartEdit || edit == StopEdit) {
        const std::optional<float> typed = TypedTemperature(edit, byte(s.Unit));
        if (!typed) return RefuseText(edit);
        if (edit == StartEdit)
            s.LowerLimit = TypedLowerLimit(*typed, s.FullLowerLimit, s.UpperLimit, kGap);
        else
            s.UpperLimit = TypedUpperLimit(*typed, s.FullUpperLimit, s.LowerLimit, kGap);
    } else {
        float typed = 0;
        if (!TryTextToFloat(edit->text().toStdString(), typed)) return RefuseText(edit);
        if (s.TimeScale) {
            // Typed seconds become a fraction of a day: 43200 gives FullStart + 0.5. Start then
            // stays at least one second before End, and End one second after Start.
            const TDateTime t = s.FullStart + typed / kSecondsPerDay;
            if (edit == FirstEdit)
                s.Start = std::min(std::max(t, s.FullStart), s.End - kOneSecond);
            else
                s.End = std::min(std::max(t, s.Start + kOneSecond), s.FullEnd);
        } else {
            const double whole = std::trunc(double(typed));
            // The value is bounded before the cast, because converting a floating-point number
            // that does not fit into an int is undefined. The fraction is already cut off, so 7.9
            // counts as entry 7.
            const int index = whole < -1e9 ? -1000000000 : whole > 1e9 ? 1000000000 : int(whole);
            // With 10 entries and Last at 6, a typed first entry of 8 becomes 5; a typed last
            // entry of 20 becomes 9.
            if (edit == FirstEdit)
                s.First = std::min(std::max(index, 0), s.Last - 1);
            else
                s.Last = std::max(std::min(index, Count() - 1), s.First + 1);
        }
    }
    Refresh();
}

// Zooms the temperature limits around the mean of the valid entries' averages in the shown range,
// so averages of 20 and 24 give a centre of 22. The index is held inside the list, and without a
// valid entry nothing changes, which also avoids a division by zero. The factors 0.8 and 1.25 are
// reciprocals.
void TTrendGraphForm::ZoomBtnClick(bool in)
{
    if (updating_) return;
    VTrendSettings& s = Settings;
    double sum = 0;
    int n = 0;
    for (int i = std::max(s.First, 0); i <= std::min(s.Last, Count() - 1); ++i)
        if (const TrendSample& e = Data.Entries[std::size_t(i)]; e.Valid) {
            sum += e.Average;
            ++n;
        }
    if (n == 0) return;
    const TempInterval z = ZoomInterval(float(sum / n), s.LowerLimit, s.UpperLimit, s.FullLowerLimit,
                                        s.FullUpperLimit, in ? 0.8f : 1.25f);
    s.LowerLimit = z.Lower;
    s.UpperLimit = z.Upper;
    Refresh();
}

void TTrendGraphForm::FullBtnClick()
{
    if (updating_) return;
    Settings.LowerLimit = Settings.FullLowerLimit;
    Settings.UpperLimit = Settings.FullUpperLimit;
    Settings.First = 0;
    // An empty list gives -1 here, and loops from First to Last then do not run.
    Settings.Last = Count() - 1;
    Refresh();
}

void TTrendGraphForm::ShowPointBtnClick()
{
    // The stored flag is flipped rather than the button's state read, so Settings stays the
    // master. The line and grid buttons work the same way.
    if (!updating_) Settings.ShowPoints = Settings.ShowPoints ? 0 : 1;
    Refresh();
}

void TTrendGraphForm::ShowLineBtnClick()
{
    if (!updating_) Settings.ShowLine = Settings.ShowLine ? 0 : 1;
    Refresh();
}

void TTrendGraphForm::ShowGridBtnClick()
{
    if (!updating_) Settings.ShowGrid = Settings.ShowGrid ? 0 : 1;
    Refresh();
}

void TTrendGraphForm::ShowAnyCBClick(int series)
{
    if (updating_ || series < 0 || series >= SeriesCount) return;
    // The click has already switched the box, so its new state is copied, not inverted.
    const byte shown = SeriesBoxes[std::size_t(series)]->isChecked() ? 1 : 0;
    if (Settings.SeriesVisible[series] != shown) Settings.SeriesVisible[series] = shown;
    Refresh();
}

void TTrendGraphForm::TimeScaleCBClick()
{
    if (updating_) return;
    const byte on = TimeScaleCB->isChecked() ? 1 : 0;
    if (Settings.TimeScale != on) Settings.TimeScale = on;
    Refresh();
}

void TTrendGraphForm::ExportTextBtnClick()
{
    if (Count() <= 0) return;
    const std::optional<std::string> file = ChooseExportFile();
    // A cancelled file choice ends quietly; a message appears just for a failed write.
    if (!file) return;
    if (!ExportText(*file)) ShowGraphFailure(kExportFailedText);
}

bool TTrendGraphForm::ExportText(const std::string& fileName)
{
    return WriteExportFile(fileName, TrendExportText(Data.Entries.data(), Count(), Settings, Data.Title));
}

bool TTrendGraphForm::GetAverages(TStringList* list)
{
    if (!list) return false;
    // Lines are added to the list without clearing it, so the caller decides whether it starts
    // empty.
    for (const std::string& text : TrendAverageTexts(Data.Entries.data(), Count(), Settings)) list->Add(text);
    return true;
}
