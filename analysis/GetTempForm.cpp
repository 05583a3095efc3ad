/*
 * Runs a small frameless popup that edits one value. The caller sets the place, the scale and
 * Value; FormShow then positions the box and writes the value as text, the event filter catches
 * the closing keys, and VEditKeyPress turns the text back into Value. Codes steers both
 * conversions and must be the same in each: empty means temperatures, otherwise sample counts.
 */
#include "analysis/GetTempForm.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <string>

#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/NumberFormat.h"
#include "core/text/NumericHelpers.h"
#include "core/text/Units.h"
#include "core/thermal/Calib.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"
#include "view/draw/Thermogram.h"

TGetTempForm* GetTempForm = nullptr;

namespace {

// The temperatures a popup hands back, degrees Celsius.
constexpr float kLowest = -100.0f;
constexpr float kHighest = 1500.0f;

}  // namespace

TPoint PopupPosition(TPoint requested, TPoint screen, int width, int height)
{
    // Only the right and bottom edges limit the place: on a screen 1920 wide, a 64 wide popup
    // asked for at 1900 goes to 1854, while a negative request passes unchanged.
    return {std::min(requested.x, screen.x - width - 2), std::min(requested.y, screen.y - height - 2)};
}

TGetTempForm::TGetTempForm()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::GetTemp, this, [this] { ApplyLanguage(); });
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    VPanel = new QWidget(this);
    VPanel->setObjectName("VPanel");
    VPanel->setGeometry(0, 0, 64, 24);
    VEdit = new QLineEdit(VPanel);
    VEdit->setObjectName("VEdit");
    VEdit->setGeometry(2, 2, 60, 20);
    VEdit->installEventFilter(this);
    setFixedSize(VPanel->size());
}

void TGetTempForm::SetScale(const VCalib& calibration, std::optional<byte> codes)
{
    Codes = codes;
    RangeMin = calibration.TMin;
    RangeMax = calibration.TMax;
}

void TGetTempForm::FormCreate()
{
    WindowRegistry.SetTickOperation(TickWindow::GetTemp, this, [this] { TimerTick(); });
}

void TGetTempForm::FormDestroy() { WindowRegistry.SetTickOperation(TickWindow::GetTemp, nullptr, {}); }

void TGetTempForm::ApplyLanguage() { setToolTip(QString::fromStdString(LanguageText(4900006))); }

void TGetTempForm::FormShow()
{
    const TPoint screen = Services().System().ScreenSize();
    const TPoint at = PopupPosition({RequestedLeft, RequestedTop}, screen, width(), height());
    move(at.x, at.y);
    // Value is given as both ends of the range, so the low count is the count of that single
    // value.
    const AnsiString text = Codes ? std::to_string(CountsOfRange(Value, Value, RangeMin, RangeMax, *Codes).Low)
                                  : TemperatureToText(Value, Preferences.GeneralPrefs.TempUnit, 2, false);
    VEdit->setText(QString::fromStdString(text));
    // With all text selected, the first key typed replaces the old value.
    VEdit->selectAll();
    VEdit->setFocus();
}

void TGetTempForm::VEditKeyPress(int key)
{
    if (key == Qt::Key_Escape) {
        SetModalResult(mrCancel);
        return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    float typed = 0;
    // Value is left as it was when the text is not a number.
    if (!TryTextToFloat(VEdit->text().toStdString(), typed)) {
        SetModalResult(mrAbort);
        return;
    }
    if (Codes) {
        // Counts are whole, so a typed fraction is rounded before the conversion.
        Value = ValueOfCount(RoundToInt(typed), RangeMin, RangeMax, *Codes);
    } else {
        const byte unit = Preferences.GeneralPrefs.TempUnit;
        // The limits are in Celsius, so clamping follows the conversion; 2000 typed in Celsius
        // becomes 1500.
        Value = ClampFloat(ConvertTemperature(typed, unit, tuCelsius), kLowest, kHighest);
    }
    SetModalResult(mrOk);
}

bool TGetTempForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == VEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunGuarded([this, key] { VEditKeyPress(key); });
            // Returning true ends the event here, so the edit never sees the key.
            return true;
        }
    }
    return TForm::eventFilter(watched, event);
}
