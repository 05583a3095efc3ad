/*
 * Shows the cursor's position and value and the measurement parameters of the record selected in
 * the active project window. FormCreate hands the window registry the functions that refresh the
 * window, and RefreshRecord fills the whole window and ends with RefreshCursor, which can also run
 * alone when just the cursor part has to change. No record is kept here: each refresh asks for the
 * active project window again and must cope with there being none. Editing is passed on to the
 * project window.
 */
#include "analysis/MeasureForm.h"

#include <QLabel>
#include <QToolButton>

#include <cfloat>
#include <tuple>

#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "platform/base/Numeric.h"
#include "platform/forms/Guard.h"
#include "platform/gfx/Graphics.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"

TMeasureForm* MeasureForm = nullptr;

namespace {

// This window's place in the registry's layout; FormCreate and FormDestroy must use the same one.
constexpr int kLayoutEntry = 5;
// A TColor holds red in its lowest byte, as SetBackground takes it apart, so this is full red and
// kRawColour a dark blue.
constexpr TColor kLimitColour = 0x0000FF;
constexpr TColor kRawColour = 0x800000;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Changes the palette's Window colour, which shows only because the constructor turns on
// autoFillBackground for the panels. ColorToRGB comes first, since names such as clBtnFace stand
// for system colours and not for RGB values.
void SetBackground(QLabel* panel, TColor colour)
{
    const TColor c = ColorToRGB(colour);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    panel->setPalette(palette);
}

// A stored unit of 3 or more falls back to Celsius, so the result can be used as an index into
// TemperatureUnitNames.
byte TempUnit() { return Preferences.GeneralPrefs.TempUnit < 3 ? Preferences.GeneralPrefs.TempUnit : byte(tuCelsius); }
// A distance in pixels means nothing: the distance shows in millimetres then.
byte DistanceUnit() { return Preferences.GeneralPrefs.DistUnit < luPixel ? Preferences.GeneralPrefs.DistUnit : 0; }

}  // namespace

TMeasureForm::TMeasureForm()
{
    // A label sits one pixel lower than the y it is given and is 16 high against a panel's 18, so
    // both are centred on the same line when called with the same y.
    auto label = [this](const char* name, const char* text, int x, int y, int w) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setGeometry(x, y + 1, w, 16);
        return l;
    };
    auto panel = [this](const char* name, int x, int y, int w) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setAutoFillBackground(true);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setGeometry(x, y, w, 18);
        return l;
    };
    CursXLabel = label("CursXLabel", "X=", 4, 4, 20);
    CursXPanel = panel("CursXPanel", 24, 4, 44);
    CursYLabel = label("CursYLabel", "Y=", 76, 4, 20);
    CursYPanel = panel("CursYPanel", 96, 4, 44);
    TempLabel = label("TempLabel", "T=", 4, 26, 20);
    TempPanel = panel("TempPanel", 24, 26, 116);
    TempUnitLabel = label("TempUnitLabel", "", 144, 26, 34);
    EmisLabel = label("EmisLabel", "Emis=", 4, 52, 48);
    EmisPanel = panel("EmisPanel", 54, 52, 60);
    EditBtn = new QToolButton(this);
    EditBtn->setObjectName("EditBtn");
    EditBtn->setText("...");
    EditBtn->setGeometry(144, 52, 24, 20);
    DistLabel = label("DistLabel", "Dist=", 4, 74, 48);
    DistPanel = panel("DistPanel", 54, 74, 86);
    DistUnitLabel = label("DistUnitLabel", "", 144, 74, 34);
    TAmbLabel = label("TAmbLabel", "TAmb=", 4, 96, 48);
    TAmbPanel = panel("TAmbPanel", 54, 96, 86);
    TAmbUnitLabel = label("TAmbUnitLabel", "", 144, 96, 34);
    TAtmLabel = label("TAtmLabel", "TAtm=", 4, 118, 48);
    TAtmPanel = panel("TAtmPanel", 54, 118, 86);
    TAtmUnitLabel = label("TAtmUnitLabel", "", 144, 118, 34);
    RHumLabel = label("RHumLabel", "RHum=", 4, 140, 48);
    RHumPanel = panel("RHumPanel", 54, 140, 86);
    RHumUnitLabel = label("RHumUnitLabel", "%RH", 144, 140, 34);
    setFixedSize(182, 164);
    SetCaption("Measure");
    Bind(EditBtn, &QToolButton::clicked, this, [this](bool) { EditBtnClick(); });
}

void TMeasureForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::Measure, this, [this] { ApplyLanguage(); });
    // The second function gathers the values the two refresh methods draw from, so it has to be
    // kept in step with what they show. It captures nothing and finds the project window by
    // itself.
    WindowRegistry.SetRecordRefresh(
        RecordWindow::Measure, [this] { RefreshRecord(); },
        [] {
            TMDIChild* child = ActiveProjectWindow();
            const VQuirnRecord* record = child ? child->GetSelectedRecord() : nullptr;
            TWindowInputs inputs;
            inputs << child << record << TempUnit() << DistanceUnit();
            // A record is only ever taken from a child, so child is not null in here. Without a
            // record the inputs are just the two pointers and the two units.
            if (record) {
                const VMeasureParams& m = record->MeasureParams;
                const VCursorPoint& c = child->Cursor;
                inputs << child->DisplayType << m.Emis << m.Dist << m.TAmb << m.TAtm << m.RHum << record->Calib.TMin
                       << record->Calib.TMax << c.Valid << c.Pos.x << c.Pos.y << c.Value;
            }
            return inputs;
        });
    WindowRegistry.RefreshCursor = [this] { RefreshCursor(); };
    WindowRegistry.SetLayoutWindow(kLayoutEntry, this);
}

void TMeasureForm::FormDestroy()
{
    // The refresh functions capture this window, so they are withdrawn before it goes.
    WindowRegistry.SetRecordRefresh(RecordWindow::Measure, {});
    WindowRegistry.RefreshCursor = nullptr;
    // The layout entry is cleared only while it still holds this window; one set there since is
    // left alone.
    if (WindowRegistry.LayoutWindow(kLayoutEntry) == this) WindowRegistry.SetLayoutWindow(kLayoutEntry, nullptr);
}

void TMeasureForm::ApplyLanguage()
{
    SetCaption(LanguageText(5700005));
    const std::tuple<QLabel*, QLabel*, int> hints[] = {
        {CursXLabel, CursXPanel, 5701016}, {CursYLabel, CursYPanel, 5701026}, {TempLabel, TempPanel, 5701036},
        {EmisLabel, EmisPanel, 5702016},   {DistLabel, DistPanel, 5702026},   {TAmbLabel, TAmbPanel, 5702036},
        {TAtmLabel, TAtmPanel, 5702046},   {RHumLabel, RHumPanel, 5702056}};
    // A label and its panel share one hint, so it appears over either of them.
    for (const auto& [label, panel, id] : hints) {
        label->setToolTip(Q(LanguageText(id)));
        panel->setToolTip(Q(LanguageText(id)));
    }
    EditBtn->setToolTip(Q(LanguageText(5703014)));
}

// Fills in everything that depends on the record. Without a record the labels turn grey, the
// parameter panels are emptied and the edit button is disabled.
void TMeasureForm::RefreshRecord()
{
    WriteTrace("MeasureForm->RefreshRecord()");
    TMDIChild* child = ActiveProjectWindow();
    const VQuirnRecord* record = child ? child->GetSelectedRecord() : nullptr;
    for (QLabel* l : {CursXLabel, CursYLabel, TempLabel, EmisLabel, DistLabel, TAmbLabel, TAtmLabel, RHumLabel,
                      TempUnitLabel, DistUnitLabel, TAmbUnitLabel, TAtmUnitLabel, RHumUnitLabel})
        SetFontColour(l, record ? clBtnText : clGrayText);
    for (QLabel* p : {CursXPanel, CursYPanel, TempPanel, EmisPanel, DistPanel, TAmbPanel, TAtmPanel, RHumPanel})
        SetBackground(p, record ? clSilver : clBtnFace);
    const byte tu = TempUnit();
    const QString temperature = QString::fromUtf8(TemperatureUnitNames[tu]);
    // The cursor value's unit comes from the project window, which may show raw codes, while the
    // other temperatures follow the preferences.
    TempUnitLabel->setText(child ? QString::fromUtf8(ShownUnitSymbol(child->ValueUnit())) : QString());
    DistUnitLabel->setText(QString::fromUtf8(LengthUnitNames[DistanceUnit()]));
    TAmbUnitLabel->setText(temperature);
    TAtmUnitLabel->setText(temperature);
    RHumUnitLabel->setText("%RH");
    if (record) {
        const VMeasureParams& m = record->MeasureParams;
        EmisPanel->setText(Q(FloatToText(m.Emis, 3)));
        // FLT_MAX marks a distance that is not known, and it is tested before the scaling because
        // FLT_MAX * 1000 would overflow to infinity. A distance of 2.5 is passed on as 2500.
        DistPanel->setText(m.Dist == FLT_MAX ? QString()
                                             : Q(LengthToText(m.Dist * 1000.0f, DistanceUnit(), -1, false)));
        TAmbPanel->setText(Q(TemperatureToText(m.TAmb, tu, 1, false)));
        TAtmPanel->setText(Q(TemperatureToText(m.TAtm, tu, 1, false)));
        // Humidity is held as a fraction: 0.45 shows as 45.
        RHumPanel->setText(m.RHum == FLT_MAX ? QString() : Q(FloatToText(m.RHum * 100.0f, 0)));
    } else {
        for (QLabel* p : {EmisPanel, DistPanel, TAmbPanel, TAtmPanel, RHumPanel}) p->clear();
    }
    EditBtn->setEnabled(record != nullptr);
    RefreshCursor();
}

void TMeasureForm::RefreshCursor()
{
    WriteTrace("MeasureForm->RefreshCursor()");
    TMDIChild* child = ActiveProjectWindow();
    const VQuirnRecord* record = child ? child->GetSelectedRecord() : nullptr;
    // An earlier reading may have left the text grey, red or blue, so each refresh starts from the
    // normal colour.
    SetFontColour(TempPanel, clWindowText);
    // Tested before the cursor's validity, so the reason shows even while the cursor is off the
    // image. Raw codes are exempt, as they can be shown without temperatures.
    if (record && child->ValueUnit() != tuCodes && !record->Calib.HasTemperatures()) {
        // The pixels hold no temperature at all: say why instead of an
        // empty value wherever the cursor goes.
        for (QLabel* p : {CursXPanel, CursYPanel}) p->clear();
        SetFontColour(TempPanel, clGrayText);
        TempPanel->setText(Q(LanguageText(5701037)));
        return;
    }
    if (!record || !child->Cursor.Valid) {
        for (QLabel* p : {CursXPanel, CursYPanel, TempPanel}) p->clear();
        return;
    }
    const VCursorPoint& cursor = child->Cursor;
    CursXPanel->setText(QString::number(cursor.Pos.x));
    CursYPanel->setText(QString::number(cursor.Pos.y));
    // A valid position may still have no value; the coordinates then stay and only the reading is
    // blank.
    if (cursor.Value == FLT_MAX) {
        TempPanel->clear();
    } else if (const byte unit = child->ValueUnit(); unit != tuCodes) {
        const VCalib& calib = record->Calib;
        // A reading at or beyond a calibration limit turns red: with limits of -20 and 120, 120 is
        // marked and 119.9 is not. A limit of FLT_MAX is unset and has to be left out, or an unset
        // TMin would mark every reading.
        const bool atLimit = (calib.TMin != FLT_MAX && cursor.Value <= calib.TMin) ||
                             (calib.TMax != FLT_MAX && cursor.Value >= calib.TMax);
        SetFontColour(TempPanel, atLimit ? kLimitColour : clWindowText);
        TempPanel->setText(Q(TemperatureToText(cursor.Value, unit, -1, false)));
    } else {
        SetFontColour(TempPanel, kRawColour);
        // Raw codes are whole numbers held in a float, so they show rounded, without a unit
        // conversion or a limit check.
        TempPanel->setText(QString::number(RoundToInt(cursor.Value)));
    }
}

void TMeasureForm::EditBtnClick()
{
    if (TMDIChild* child = ActiveProjectWindow()) child->VImageMeasureParamsEditItemClick();
}

// Returns the smallest rectangle around all the value panels, in this window's coordinates. The
// union starts from a null QRect, which adds nothing. With the constructor's positions it runs
// from (24, 4) and is 116 wide and 154 high, leaving out the captions on the left and the units on
// the right.
QRect TMeasureForm::ReadingPart() const
{
    QRect part;
    for (const QLabel* panel : {CursXPanel, CursYPanel, TempPanel, EmisPanel, DistPanel, TAmbPanel, TAtmPanel, RHumPanel})
        part |= QRect(panel->mapTo(this, QPoint(0, 0)), panel->size());
    return part;
}
