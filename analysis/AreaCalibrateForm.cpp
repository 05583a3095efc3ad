/*
 * Runs a modal dialog that turns a typed temperature into a raw code offset. FormCreate installs a
 * function in WindowRegistry.Main; calling it stores the record and the measured temperature,
 * shows the dialog and returns either the offset with the copy choice or nothing. In between,
 * TempRealEditExit parses and limits the input, and Refresh redraws the fields and recomputes
 * RawOffset from MeasuredTemp and RealTemp. Both temperatures are held in degrees Celsius and
 * converted only for display and input, so the display unit does not enter the calculation.
 */
#include "analysis/AreaCalibrateForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cfloat>

#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "view/ViewCommands.h"
#include "view/WindowRegistry.h"

TAreaCalibrateForm* AreaCalibrateForm = nullptr;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A stored unit of 3 or more falls back to Celsius, because the result also indexes
// TemperatureUnitNames in Refresh.
byte TempUnit() { return Preferences.GeneralPrefs.TempUnit < 3 ? Preferences.GeneralPrefs.TempUnit : byte(tuCelsius); }

}  // namespace

TAreaCalibrateForm::TAreaCalibrateForm()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    ClientPanel = new QWidget(this);
    ClientPanel->setObjectName("ClientPanel");
    ClientPanel->setGeometry(0, 0, 330, 120);
    auto label = [this](const char* name, const char* text, int x, int y, int w) {
        auto* l = new QLabel(text, ClientPanel);
        l->setObjectName(name);
        l->setGeometry(x, y + 3, w, 16);
        return l;
    };
    AreaLabel = label("AreaLabel", "Area:", 8, 8, 140);
    AreaPanel = new QLabel(ClientPanel);
    AreaPanel->setObjectName("AreaPanel");
    AreaPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    AreaPanel->setGeometry(150, 8, 172, 20);
    TempLabel = label("TempLabel", "Measure temperature:", 8, 34, 140);
    TempMeasPanel = new QLabel(ClientPanel);
    TempMeasPanel->setObjectName("TempMeasPanel");
    TempMeasPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    TempMeasPanel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TempMeasPanel->setGeometry(150, 34, 80, 20);
    Unit1Label = label("Unit1Label", "", 236, 34, 30);
    RealTempLabel = label("RealTempLabel", "Real temperature:", 8, 60, 140);
    TempRealEdit = new QLineEdit(ClientPanel);
    TempRealEdit->setObjectName("TempRealEdit");
    TempRealEdit->setGeometry(150, 60, 80, 22);
    Unit2Label = label("Unit2Label", "", 236, 60, 30);
    MakeCopyCB = new QCheckBox("Make copy of image before correction", ClientPanel);
    MakeCopyCB->setObjectName("MakeCopyCB");
    MakeCopyCB->setGeometry(8, 92, 314, 18);
    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setDefault(true);
    OkBtn->setGeometry(166, 126, 75, 25);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setGeometry(248, 126, 75, 25);
    setFixedSize(330, 160);
    SetCaption("Area calibration");

    // The field shows two decimals while RealTemp keeps the full value. Without the isModified
    // test, leaving an untouched field would parse the rounded text back: 36.567 shown as 36.57
    // would become 36.57 and give an offset nobody asked for.
    OnCommit(TempRealEdit, [this] {
        if (TempRealEdit->isModified()) TempRealEditExit();
    });
    Bind(OkBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrOk); });
    Bind(CancelBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
}

void TAreaCalibrateForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::AreaCalibrate, this, [this] { ApplyLanguage(); });
    RawOffset = 0;
    MakeCopyCB->setChecked(true);
    // Real and measured temperature start out equal, so accepting without typing anything returns
    // offset 0. RawOffset is read after the dialog has closed and holds what the last Refresh
    // computed. Cancel, or any result other than mrOk, gives nullopt.
    WindowRegistry.Main.AreaCalibrate = [this](VQuirnRecord& record, float measured) -> std::optional<AreaCalibration> {
        Record = &record;
        MeasuredTemp = RealTemp = measured;
        const int result = ShowModal();
        // The record is the caller's; the dialog keeps no hold on it.
        Record = nullptr;
        if (result != mrOk) return std::nullopt;
        return AreaCalibration{RawOffset, MakeCopyCB->isChecked()};
    };
}

// The installed function captures this form, so it must not stay callable once the form goes.
void TAreaCalibrateForm::FormDestroy() { WindowRegistry.Main.AreaCalibrate = nullptr; }

void TAreaCalibrateForm::ApplyLanguage()
{
    SetCaption(LanguageText(5000005));
    ClientPanel->setToolTip(Q(LanguageText(5000006)));
    OkBtn->setText(Q(LanguageText(5001013)));
    CancelBtn->setText(Q(LanguageText(5001023)));
    AreaLabel->setText(Q(LanguageText(5002015)));
    TempLabel->setText(Q(LanguageText(5002025)));
    RealTempLabel->setText(Q(LanguageText(5002035)));
    MakeCopyCB->setText(Q(LanguageText(5002215)));
}

void TAreaCalibrateForm::Refresh()
{
    WriteLog("AreaCalibrateForm->Refresh()");
    const byte tu = TempUnit();
    const QString unit = QString::fromUtf8(TemperatureUnitNames[tu]);
    Unit1Label->setText(unit);
    Unit2Label->setText(unit);
    const VArea* area = Record ? Record->Areas.GetSelected() : nullptr;
    AreaPanel->setText(area ? Q(area->GetDescription()) : QString());
    TempMeasPanel->setText(Q(TemperatureToText(MeasuredTemp, tu, 2, false)));
    TempRealEdit->setText(Q(TemperatureToText(RealTemp, tu, 2, false)));
    TempRealEdit->setModified(false);
    // Computed from the stored temperatures, not from the two texts above, so display rounding
    // does not reach the offset.
    RawOffset = ComputeRawOffset(MeasuredTemp, RealTemp);
}

int TAreaCalibrateForm::ComputeRawOffset(float measured, float real) const
{
    return Record ? RawOffsetBetween(*Record, measured, real) : 0;
}

// Text that is no number is refused and RealTemp keeps its former value. Otherwise Refresh writes
// the accepted value back, so the user sees any limiting at once.
void TAreaCalibrateForm::TempRealEditExit()
{
    if (!Record) return;
    float typed = 0;
    if (!TryTextToFloat(TempRealEdit->text().toStdString(), typed)) return RefuseText(TempRealEdit);
    float celsius = ConvertTemperature(typed, TempUnit(), tuCelsius);
    const VCalib& calib = Record->Calib;
    // The limits apply after the conversion because they are compared in Celsius. FLT_MAX marks a
    // limit that is not set, for TMin as well as TMax. With TMax 120, a typed 150 degrees Celsius
    // becomes 120.
    if (calib.TMax != FLT_MAX) celsius = std::min(celsius, calib.TMax);
    if (calib.TMin != FLT_MAX) celsius = std::max(celsius, calib.TMin);
    RealTemp = celsius;
    Refresh();
}
