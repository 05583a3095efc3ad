// The camera window's groups: each refresh rewrites every control of its
// group from the link state, the settings, the device parameters and the
// live record, and keeps nothing of its own, so a second call changes
// nothing.

#include <cfloat>
#include <cmath>

#include "camera/FrameRates.h"
#include "camera/QM2ConnectForm.h"
#include "core/device/CameraModels.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/WidgetColour.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Graphics.h"
#include "view/WindowRegistry.h"
#include "view/draw/MainIcons.h"

namespace {

// Marks an integer that has no value. IntText turns it into an empty text, and the refreshes below
// test for it before formatting serials, versions and counts, so that 2147483647 never reaches a
// panel.
constexpr std::int32_t kNoInt = 0x7FFFFFFF;
// The largest sequence: 512 MiB of samples (2 bytes each) and frame
// information (132 bytes a frame).
constexpr std::int64_t kSequenceBytes = 536870912;
constexpr std::int64_t kFrameOverhead = 132;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Zero is a real value here and is shown as "0"; only kNoInt gives an empty text. The count lambda
// in RefreshService differs, as it blanks zero too.
QString IntText(std::int32_t v) { return v == kNoInt ? QString() : QString::number(v); }

byte TempUnit() { return Preferences.GeneralPrefs.TempUnit; }
// The unit comes from the preferences, so it is checked before it indexes the name table: a value
// of 3 or more falls back to the first name.
QString TempUnitName() { return Q(TemperatureUnitNames[TempUnit() < 3 ? TempUnit() : 0]); }
QString Temp(float celsius, int digits) { return Q(TemperatureToText(celsius, TempUnit(), digits, false)); }

void SetText(QLabel* label, const QString& text)
{
    // Refreshes run often and mostly bring the same text, so the comparison spares the label
    // needless layout and repainting.
    if (label->text() != text) label->setText(text);
}

// Labels are drawn in the window-text colour when their control is usable,
// in the grey-text colour otherwise.
void Look(std::initializer_list<QWidget*> labels, bool active)
{
    for (QWidget* w : labels) w->setEnabled(active);
}

void Enable(std::initializer_list<QWidget*> controls, bool enabled)
{
    for (QWidget* w : controls) w->setEnabled(enabled);
}

// Typing not committed yet, or refused, stays in the edit over the
// refreshes that every answer of the camera brings.
void SetEdit(QLineEdit* edit, const QString& text) { ShowValue(edit, text); }

// Brings a list to exactly these items, writing only the items that
// differ, so that an open list does not flicker.
void SetItems(QComboBox* list, const std::vector<QString>& items)
{
    // The list first grows or shrinks at its end to the right length, then differing items are
    // rewritten in place. Going from A, B, C to A, D removes C and changes only item 1. Qt makes
    // item 0 current when an empty list gets its first item, so callers must run Select after
    // this, not before.
    const int n = int(items.size());
    while (list->count() < n) list->addItem(QString());
    while (list->count() > n) list->removeItem(list->count() - 1);
    for (int i = 0; i < n; ++i)
        if (list->itemText(i) != items[std::size_t(i)]) list->setItemText(i, items[std::size_t(i)]);
}

void Select(QComboBox* list, int index)
{
    // An index outside the list becomes -1, which Qt shows as no selection. Callers may therefore
    // pass -1, or a position that the list does not have, without checking it first.
    if (index < 0 || index >= list->count()) index = -1;
    if (list->currentIndex() != index) list->setCurrentIndex(index);
}

}  // namespace

// Shows the stored link settings and the identity of the connected device. The address, port and
// protocol can be changed only while the link is closed, since those controls also require
// lsClosed; the device buttons require lsReady.
void TQM2ConnectForm::RefreshConnection()
{
    const ConnectionPrefs& p = Preferences.ConnectionPrefs;
    const bool closed = LinkState == lsClosed, ready = LinkState == lsReady;
    const bool network = p.LinkType == 1;
    ConnTypeUSBRB->setChecked(p.LinkType == 0);
    ConnTypeNetworkRB->setChecked(network);
    Enable({ConnTypeUSBRB, ConnTypeNetworkRB}, closed);
    Look({ConnAddressLabel, ConnPortLabel}, closed && network);
    QLineEdit* octets[] = {ConnAddr1Edit, ConnAddr2Edit, ConnAddr3Edit, ConnAddr4Edit};
    for (int i = 0; i < 4; ++i) {
        SetEdit(octets[i], QString::number(p.CameraIp[i]));
        octets[i]->setEnabled(closed && network);
    }
    // With the default port the edit is blank and, below, disabled. TcpPort itself is left alone,
    // so the user's own number comes back when the box is cleared.
    SetEdit(ConnPortEdit, p.UseDefaultPort ? QString() : QString::number(p.TcpPort));
    ConnPortEdit->setEnabled(closed && network && !p.UseDefaultPort);
    ConnDefPortCB->setChecked(p.UseDefaultPort);
    ConnUseUDPCB->setChecked(p.UseUdp);
    Enable({ConnDefPortCB, ConnUseUDPCB}, closed && network);
    ConnLiveCB->setChecked(p.LiveAfterConnect);
    // Unlike the other link options this one stays usable on a ready link. The recording triggers
    // and two of the service buttons depend on it, so they become usable or grey with it.
    ConnLiveCB->setEnabled(closed || ready);
    ConnOpenBtn->setEnabled(closed);
    ConnCloseBtn->setEnabled(ready);
    ConnServiceBtn->setText(ServiceView ? "<<" : ">>");

    const byte model = byte(DeviceParams.DeviceType);
    Look({DeviceTypeLabel, DeviceTypePanel, DeviceSerialLabel, DeviceSerialPanel}, ready);
    // This comparison relies on the order of the link states: every state from lsReady upwards
    // keeps the device name and serial on show, while the labels are active in lsReady alone. A
    // state added to the enumeration must be placed with this in mind.
    const bool known = LinkState >= lsReady;
    SetText(DeviceTypePanel, known ? Q(GetCameraModelName(model)) : QString());
    SetText(DeviceSerialPanel,
            known && DeviceParams.DeviceSerial != kNoInt ? Q(VersionCodeToText(DeviceParams.DeviceSerial)) : QString());
    DeviceSettingsBtn->setEnabled(ready && HasDeviceSettings(model));
    DeviceAlarmsBtn->setEnabled(ready);
    Enable({DeviceFilesBtn, DeviceAutosaveBtn}, ready && HasSDCard(model));
}

// Besides filling its controls this refresh may lower the stored sequence length, which is why the
// preferences are taken by a non-const reference. The limit is applied first, so that the length
// edit and the count of remaining images below already use the reduced value.
void TQM2ConnectForm::RefreshRecording()
{
    ConnectionPrefs& p = Preferences.ConnectionPrefs;
    if (const auto* res = DeviceParams.GetImageResolution(MeasureConfig.Resolution)) {
        // The cast comes first so that the whole product is computed in 64 bits. A 640 x 480 image
        // takes 640 * 480 * 2 + 132 = 614532 bytes, so 536870912 / 614532 allows 873 frames.
        const std::int64_t frameBytes = std::int64_t(res->Width) * res->Height * 2 + kFrameOverhead;
        if (frameBytes > 0) {
            const std::int64_t limit = kSequenceBytes / frameBytes;
            // The length is only ever lowered. Going back to a smaller image does not restore the
            // earlier length, because the preference itself was overwritten. The narrowing cast is
            // lossless: the limit is below a 32-bit length when this runs.
            if (p.SequenceLength > limit) p.SequenceLength = std::int32_t(limit);
        }
    }
    const bool ready = LinkState == lsReady, recording = IsRecording();
    // Any mode other than 0 and 1 leaves both groups of options disabled. The information lines
    // further down test only single, so they would treat such a mode as a sequence.
    const bool single = p.RecordMode == 1, sequence = p.RecordMode == 0;
    RecSingleModeRB->setChecked(single);
    RecSequenceModeRB->setChecked(sequence);
    Enable({RecSingleModeRB, RecSequenceModeRB}, ready);
    Look({RecIntervalLabel, RecIntervalUnitLabel, RecImagesLabel}, ready && single);
    RecIntervalCB->setChecked(p.RecordAtInterval);
    RecImagesCB->setChecked(p.LimitImageCount);
    Enable({RecIntervalCB, RecImagesCB}, ready && single);
    SetEdit(RecIntervalEdit, Q(FloatToText(p.RecordInterval, 1)));
    // The edit needs its own check box as well as the mode and a ready link. The value stays
    // visible while disabled, so switching the option off does not lose it.
    RecIntervalEdit->setEnabled(ready && single && p.RecordAtInterval);
    SetEdit(RecImagesEdit, QString::number(p.ImageCount));
    RecImagesEdit->setEnabled(ready && single && p.LimitImageCount);
    Look({RecFreqLabel, RecLengthLabel, RecLengthUnitLabel}, ready && sequence);
    Select(RecFPSCB, p.FrameRateIndex);
    SetEdit(RecLengthEdit, QString::number(p.SequenceLength));
    Enable({RecFPSCB, RecLengthEdit}, ready && sequence);
    const bool live = p.LiveAfterConnect;
    Look({RecTriggerLabel, RecTriggerLowUnitLabel, RecTriggerHighUnitLabel}, ready && live);
    SetText(RecTriggerLowUnitLabel, TempUnitName());
    SetText(RecTriggerHighUnitLabel, TempUnitName());
    RecTriggerLowCB->setChecked(p.TriggerLowOn);
    RecTriggerHighCB->setChecked(p.TriggerHighOn);
    // The limits are kept in Celsius and converted only for display, so a change of unit alters
    // the text here but not the stored trigger.
    SetEdit(RecTriggerLowEdit, Temp(p.TriggerLow, 1));
    SetEdit(RecTriggerHighEdit, Temp(p.TriggerHigh, 1));
    Enable({RecTriggerLowCB, RecTriggerHighCB, RecTriggerLowEdit, RecTriggerHighEdit}, ready && live);

    const byte model = byte(DeviceParams.DeviceType);
    // A single shot also counts as recording, but it leaves the notebook on the settings page;
    // only a longer recording turns to page 1.
    const bool progress = recording && !RecSingleShot;
    RecNotebook->setCurrentIndex(progress ? 1 : 0);
    Look({RecOutputLabel}, ready);
    RecOutputCB->setEnabled(ready);
    RecMakeNUCCB->setEnabled(ready);
    RecMakeNUCCB->setChecked(p.MakeNuc);
    RecAddPhotoCB->setEnabled(ready && HasPhotoCamera(model));
    // The box appears cleared for a model without a photo camera, yet the preference is kept and
    // shows again when a model with one is connected.
    RecAddPhotoCB->setChecked(p.AddPhoto && HasPhotoCamera(model));
    SetText(RecInfo1DLabel, Q(LanguageText(single ? 5513019 : 5513029)));
    SetText(RecInfo1VLabel, QString::number(RecImageCount));
    // The second line tells how many images remain: with a limit of 50 and 12 recorded it shows
    // 38. Single mode without a limit has no such number, so both labels are emptied. The
    // subtraction is done in 64 bits so that it cannot overflow.
    if (single) {
        SetText(RecInfo2DLabel, p.LimitImageCount ? Q(LanguageText(5513039)) : QString());
        SetText(RecInfo2VLabel,
                p.LimitImageCount ? QString::number(std::int64_t(p.ImageCount) - std::int64_t(RecImageCount)) : QString());
    } else {
        SetText(RecInfo2DLabel, Q(LanguageText(5513049)));
        SetText(RecInfo2VLabel, QString::number(std::int64_t(p.SequenceLength) - std::int64_t(RecImageCount)));
    }
    // The third line is for recordings that wait for something: the interval, which counts in
    // single mode only, or a trigger, which counts in both modes. While the link is in
    // lsRecRunning its value is left untouched, because clearing it here would wipe the countdown
    // at each refresh.
    if ((single && p.RecordAtInterval) || p.TriggerLowOn || p.TriggerHighOn) {
        SetText(RecInfo3DLabel, Q(LanguageText(5513059)));
        // The seconds to the next image are written by the sequencer's tick.
        if (LinkState == lsRecWaitTrigger) RefreshTriggerWait();
        else if (LinkState != lsRecRunning) RecInfo3VLabel->clear();
    } else {
        RecInfo3DLabel->clear();
        RecInfo3VLabel->clear();
    }
    // Starting also needs an output window, so a ready link alone leaves both buttons grey.
    Enable({RecStartBtn, RecSingleBtn}, ready && OutputWindow);
    RecStopBtn->setEnabled(recording);
}

// The values come from the live record, so without a current frame the edits are blank. Their
// usability depends on the link only: on a ready link they are enabled even before the first
// frame.
void TQM2ConnectForm::RefreshParams()
{
    const bool ready = LinkState == lsReady;
    const VMeasureParams& m = LiveRecord.MeasureParams;
    const bool frame = LiveRecord.GetCurrentFrame() != nullptr;
    SetEdit(ParamsEmisEdit, frame ? Q(FloatToText(m.Emis, 3)) : QString());
    // The distance is passed on times 1000, so a stored 1.5 goes in as 1500 and is then written in
    // the preferred unit. Code that reads this edit back has to undo both steps.
    SetEdit(ParamsDistEdit,
            frame ? Q(LengthToText(m.Dist * 1000.0f, Preferences.GeneralPrefs.DistUnit, -1, false)) : QString());
    SetEdit(ParamsTAmbEdit, frame ? Temp(m.TAmb, 1) : QString());
    SetEdit(ParamsTAtmEdit, frame ? Temp(m.TAtm, 1) : QString());
    // Humidity is stored as a fraction and shown in percent: 0.45 appears as 45.
    SetEdit(ParamsRHumEdit, frame ? Q(FloatToText(m.RHum * 100.0f, 0)) : QString());
    const byte dist = Preferences.GeneralPrefs.DistUnit;
    // The same guard as for the temperature unit: an index past the six names falls back to the
    // first.
    SetText(ParamsDistUnitLabel, Q(LengthUnitNames[dist < 6 ? dist : 0]));
    SetText(ParamsTAmbUnitLabel, TempUnitName());
    SetText(ParamsTAtmUnitLabel, TempUnitName());
    SetText(ParamsRHumUnitLabel, "%RH");
    Enable({ParamsEmisEdit, ParamsDistEdit, ParamsTAmbEdit, ParamsTAtmEdit, ParamsRHumEdit}, ready);
    Look({ParamsEmisLabel, ParamsDistLabel, ParamsTAmbLabel, ParamsTAtmLabel, ParamsRHumLabel, ParamsDistUnitLabel,
          ParamsTAmbUnitLabel, ParamsTAtmUnitLabel, ParamsRHumUnitLabel},
         ready);
}

// Fills the lens, range and resolution lists from the device parameters, then selects the current
// entries. Filling comes first because Select checks the index against the items present.
void TQM2ConnectForm::RefreshCamera()
{
    const int lens = MeasureConfig.LensIdx;
    std::vector<QString> lenses;
    for (int i = 0; i < DeviceParams.GetLensesInUse(); ++i)
        lenses.push_back(QString::number(i + 1) + ": " + Q(DeviceParams.LensNames[i].Text()));
    SetItems(CameraLensCB, lenses);
    std::vector<QString> ranges;
    // The range list holds only the ranges of the current lens, so a position in it is not a range
    // index. If lens 1 has the ranges 2 and 3, the items are numbered "3:" and "4:", and range 3
    // sits at position 1. It stays -1 when the configured range does not belong to the lens.
    int rangePosition = -1;
    // All entries are scanned, since an unused one may lie between used ones; those with no
    // information or a negative index are skipped.
    for (int i = 0; i < VDeviceParams::MaxEntries; ++i) {
        const VDeviceParams::RangeInfo* r = DeviceParams.GetRangeInfo(i);
        if (!r || r->RangeIdx < 0 || r->LensIdx != lens) continue;
        // Taken before the item is appended, when the size of the vector equals the position the
        // item is about to get.
        if (r->RangeIdx == MeasureConfig.RangeIdx) rangePosition = int(ranges.size());
        ranges.push_back(QString::number(r->RangeIdx + 1) + ": " + Temp(r->TMin, 1) + ".." + Temp(r->TMax, 1) + " " +
                         TempUnitName());
    }
    SetItems(CameraRangeCB, ranges);
    std::vector<QString> resolutions;
    for (int i = 0; i < DeviceParams.GetImgResInUse(); ++i) {
        const auto* res = DeviceParams.GetImageResolution(i);
        resolutions.push_back(QString::number(i + 1) + ": " + QString::number(res->Width) + " x " +
                              QString::number(res->Height));
    }
    // A device that reports no resolutions still gets one item, so resolution 0 has something to
    // select.
    if (resolutions.empty()) resolutions.push_back("default");
    SetItems(CameraImgResCB, resolutions);
    const bool frame = LiveRecord.GetCurrentFrame() != nullptr;
    // Without a frame all three lists show no selection, although their items are already filled
    // in.
    Select(CameraLensCB, frame ? lens : -1);
    Select(CameraImgResCB, frame ? MeasureConfig.Resolution : -1);
    Select(CameraRangeCB, frame ? rangePosition : -1);

    const bool ready = LinkState == lsReady;
    Look({CameraRangeLabel, CameraLensLabel, CameraResLabel, CameraBatteryLabel}, ready);
    Enable({CameraRangeCB, CameraLensCB, CameraImgResCB, CameraNUCBtn}, ready);
    const bool battery = ready || IsRecording();
    // isVisibleTo asks about the panel relative to its parent. isVisible would also be false
    // whenever the surrounding window or page is hidden, and the comparison would then not tell
    // whether the panel itself has been switched.
    if (CameraBatteryPanel->isVisibleTo(BatteryPanel) != battery) CameraBatteryPanel->setVisible(battery);
    CameraLaserBtn->setEnabled(ready && HasLaser(byte(DeviceParams.DeviceType)));
}

// A trigger waits paused while the frames hold codes, and says so.
void TQM2ConnectForm::RefreshTriggerWait()
{
    // RefreshMeasure calls this in every link state, so the test keeps it from overwriting the
    // third information line when no trigger is being waited for.
    if (LinkState != lsRecWaitTrigger) return;
    SetText(RecInfo3VLabel, Q(LanguageText(LiveValueUnit() == tuCodes ? 5513079 : 5513069)));
}

// Writes the cursor position and the four measured values, as temperatures or as raw codes. It
// also renews the trigger message, which depends on the same choice and has to follow when the
// data mode changes.
void TQM2ConnectForm::RefreshMeasure()
{
    const VFrame* frame = LiveRecord.GetCurrentFrame();
    // The raw data modes give codes: no temperature unit beside them, and
    // a line that says so and that the alarms wait meanwhile.
    const bool codes = LiveValueUnit() == tuCodes;
    RefreshTriggerWait();
    for (QLabel* unit : MeasureUnitLabels) SetText(unit, codes ? QString() : TempUnitName());
    SetText(MeasureNoteLabel, codes ? Q(LanguageText(5503115)) : QString());
    SetFontColour(MeasureNoteLabel, clNavy);
    // A negative coordinate means that the cursor is not on the image.
    const bool cursor = frame && CursorX >= 0 && CursorY >= 0;
    SetText(MeasureXCursPanel, cursor ? QString::number(CursorX) : QString());
    SetText(MeasureYCursPanel, cursor ? QString::number(CursorY) : QString());
    QLabel* panels[] = {MeasureTCursPanel, MeasureTMinPanel, MeasureTMaxPanel, MeasureTAvgPanel};
    const float values[] = {CursorValue, Measurement.TMin, Measurement.TMax, Measurement.TAvg};
    for (int i = 0; i < 4; ++i) {
        QLabel* panel = panels[i];
        const float v = values[i];
        if (!frame || !Measurement.Valid) {
            SetText(panel, QString());
            continue;
        }
        // FLT_MAX stands for no value. It must be tested before the colours are chosen, since it
        // would otherwise count as above the calibrated range and be formatted as a temperature in
        // red.
        if (v == FLT_MAX) {
            SetText(panel, QString());
            SetFontColour(panel, clGrayText);
        } else if (!codes) {
            // The number of digits is chosen from the Celsius value, before conversion: 850 gets
            // one decimal, 1200 none, whatever the display unit.
            SetText(panel, Temp(v, v < 999.9f ? 1 : 0));
            // A value at or beyond an end of the calibrated range is marked by colour: red at the
            // top, navy at the bottom.
            SetFontColour(panel, v >= LiveRecord.Calib.TMax   ? clRed
                                 : v <= LiveRecord.Calib.TMin ? clNavy
                                                              : clWindowText);
        } else {
            // Codes are cut towards zero, not rounded: 8123.7 is shown as 8123.
            SetText(panel, QString::number(std::trunc(double(v)), 'f', 0));
            SetFontColour(panel, clNavy);
        }
    }
}

// Draws one of three pictures: an empty field without a frame, an icon on yellow when VExt is at
// least 9, and otherwise a bar whose length follows VOpr. Each branch fills the whole width, so
// nothing of the previous picture remains.
void TQM2ConnectForm::PaintBattery()
{
    TCanvas* c = CameraBatteryImage->Canvas();
    const int w = CameraBatteryImage->Width(), h = CameraBatteryImage->Height();
    const VFrame* frame = LiveRecord.GetCurrentFrame();
    c->Brush.Style = bsSolid;
    c->Brush.SetColor(clBtnFace);
    if (!frame) {
        c->FillRect(TRect(0, 0, w, h));
    } else if (float(frame->VExt) >= 9.0f) {
        c->Brush.SetColor(clYellow);
        c->FillRect(TRect(0, 0, w, h));
        // The main window's icons are used when it has them. Otherwise the form's own list serves,
        // filled on first use only; the count check keeps later paints from adding the icons
        // again.
        const TImageList* icons = WindowRegistry.Main.Icons;
        if (!icons) {
            if (mainIcons_.Count() == 0) AddMainIcons(mainIcons_);
            icons = &mainIcons_;
        }
        icons->Draw(c, w / 2 - 8, 2, 4);
    } else {
        const float vopr = float(frame->VOpr);
        // The factor is 1 / 1.2, so the bar runs from nothing at 6.0 to about w - 2 at 7.2. With w
        // = 102 and 6.5 it is 100 * 0.5 / 1.2 = 41.67, cut to 41 pixels. Clamping before the
        // conversion to int keeps lower and higher voltages within the image.
        const long double charge = (long double)(w - 2) * ((long double)vopr - 6.0L) * 0.83333333333333333333L;
        const int bar = int(std::clamp(std::trunc(charge), 0.0L, (long double)w));
        // The brush still has the button-face colour set at the top, so the empty part must be
        // filled before the colour changes for the bar.
        c->FillRect(TRect(bar, 0, w, h));
        if (bar > 0) {
            // Green starts at 6.2, about a sixth of the full length; a shorter bar is red.
            c->Brush.SetColor(vopr >= 6.2f ? clGreen : clRed);
            c->FillRect(TRect(0, 0, bar, h));
        }
    }
    CameraBatteryImage->update();
}

void TQM2ConnectForm::RefreshExternal()
{
    // Sensor values stay visible during a recording, while the record option can be changed only
    // on a ready link.
    const bool ready = LinkState == lsReady, shown = ready || IsRecording();
    ExternalRecordCB->setEnabled(ready);
    ExternalRecordCB->setChecked(Preferences.ConnectionPrefs.ExternalRecord);
    Look({ExternalTExtALabel, ExternalTExtBLabel, ExternalTExtAUnitLabel, ExternalTExtBUnitLabel}, shown);
    SetText(ExternalTExtAUnitLabel, TempUnitName());
    SetText(ExternalTExtBUnitLabel, TempUnitName());
    QLabel* panels[] = {ExternalTExtAPanel, ExternalTExtBPanel};
    for (int i = 0; i < 2; ++i) {
        const float v = ExtSensorValues[i];
        QString text;
        if (shown) {
            // FLT_MAX needs its own test first, as it would also fail the range test and show as a
            // faulty reading.
            if (v == FLT_MAX)
                text = "- - - -";
            else if (!(v >= -32.0f && v <= 1800.0f))
                text = "? ? ?";
            else
                text = Temp(v, 1);
        }
        SetText(panels[i], text);
    }
}

// Shows the lamp settings and paints the two state shapes. The settings are usable only on a ready
// link, while the shapes keep their colours during a recording as well.
void TQM2ConnectForm::RefreshLamps()
{
    const ConnectionPrefs& p = Preferences.ConnectionPrefs;
    const bool ready = LinkState == lsReady, lit = ready || IsRecording();
    Look({Lamp1ALabel, Lamp1BLabel, Lamp2ALabel, Lamp2BLabel, LampUseLabel, LampOnTimeLabel, LampDelayLabel,
          LampSwitchLabel},
         ready);
    Lamp1UseCB->setChecked(p.UseLamp[0]);
    Lamp2UseCB->setChecked(p.UseLamp[1]);
    SetEdit(Lamp1OnTimeEdit, Q(FloatToText(p.LampOnTime[0], 1)));
    SetEdit(Lamp2OnTimeEdit, Q(FloatToText(p.LampOnTime[1], 1)));
    SetEdit(Lamp1DelayEdit, Q(FloatToText(p.LampDelay[0], 1)));
    SetEdit(Lamp2DelayEdit, Q(FloatToText(p.LampDelay[1], 1)));
    Enable({Lamp1UseCB, Lamp2UseCB, Lamp1OnTimeEdit, Lamp2OnTimeEdit, Lamp1DelayEdit, Lamp2DelayEdit, Lamp1SwitchBtn,
            Lamp2SwitchBtn},
           ready);
    // The caption follows the pressed state of the button, so code that changes that state has to
    // refresh for the text to match.
    for (QPushButton* b : {Lamp1SwitchBtn, Lamp2SwitchBtn})
        b->setText(Q(LanguageText(b->isChecked() ? 5509665 : 5509645)));
    LampShapePen = ColorToRGB(lit ? clWindowText : clGrayText);
    // This overwrites the stored lamp colours. When the link is ready again, a refresh alone does
    // not bring them back; they have to be set anew.
    if (!lit) Lamp1StateShape = Lamp2StateShape = ColorToRGB(cl3DLight);
    auto paint = [this](QLabel* shape, std::uint32_t fill) {
        // Colours hold red in the lowest byte, while a style sheet wants red first, so the bytes
        // are written from the lowest up: 0x0000FF becomes "#ff0000".
        auto hex = [](std::uint32_t c) {
            return QString("#%1%2%3")
                .arg(c & 0xFF, 2, 16, QChar('0'))
                .arg((c >> 8) & 0xFF, 2, 16, QChar('0'))
                .arg((c >> 16) & 0xFF, 2, 16, QChar('0'));
        };
        const QString style =
            "background: " + hex(fill) + "; border: 1px solid " + hex(LampShapePen) + "; border-radius: 7px";
        // Setting a style sheet makes Qt restyle the widget even if the text is the same, hence
        // the comparison.
        if (shape->styleSheet() != style) shape->setStyleSheet(style);
    };
    paint(Lamp1Shape, Lamp1StateShape);
    paint(Lamp2Shape, Lamp2StateShape);
}

void TQM2ConnectForm::RefreshService()
{
    const VDeviceParams& d = DeviceParams;
    // Panels are looked up by name, and a name without a panel is skipped silently, so a misspelt
    // name shows up only as a panel that never changes.
    auto set = [this](const char* name, const QString& text) {
        if (QLabel* panel = ServicePanel(name)) SetText(panel, text);
    };
    auto count = [](std::int32_t n) { return n == 0 || n == kNoInt ? QString() : QString::number(n); };
    set("TypePanel", Q(GetCameraModelName(byte(d.DeviceType))));
    set("SerialPanel", d.DeviceSerial == kNoInt ? QString() : Q(VersionCodeToText(d.DeviceSerial)));
    set("SoftPanel", d.SoftVer == kNoInt ? QString() : Q(VersionNumberToText(d.SoftVer)));
    set("FpaPanel", Q(IntToZeroPaddedStr(d.FpaSerial, 9)));
    set("DevicePanel", d.DeviceVer == kNoInt ? QString() : Q(VersionNumberToText(d.DeviceVer)));
    set("CamPanel", d.CamX0 != kNoInt && d.CamY0 != kNoInt
                        ? "(" + QString::number(d.CamX0) + "," + QString::number(d.CamY0) + ")"
                        : QString());
    set("ShutterTimePanel", IntText(d.ShutterTime));
    set("LensesPanel", count(d.LensesCount));
    set("RangesPanel", count(d.RangesCount));
    set("ImgResPanel", count(d.ImgResCount));
    set("ManufactPanel", Q(DateTimeToText(d.ManufactDate, 2)));

    // The calibration values are written even when there is no current frame; only the frame
    // values below are blanked then.
    const VCalib& c = LiveRecord.Calib;
    set("RangePanel", IntText(c.Range));
    set("LensPanel", IntText(c.Lens));
    set("VFid0Panel", Q(FloatToText(c.VFid0, 3)));
    set("VSkim0Panel", Q(FloatToText(c.VSkim0, 3)));
    set("TMinPanel", Temp(c.TMin, 1));
    set("TMaxPanel", Temp(c.TMax, 1));
    set("NucLevelPanel", IntText(c.NucLevel));
    set("ModelPanel", c.Model == 0 ? QString() : QString::number(c.Model));

    const VFrame* f = LiveRecord.GetCurrentFrame();
    // The null test inside is not enough by itself: arguments are evaluated before the call, so
    // each caller also tests f before reading a member. The 0 passed without a frame is never
    // shown.
    auto temp = [f](double v) { return f ? Temp(float(v), 2) : QString(); };
    auto fixed = [f](double v, int digits) { return f ? Q(FloatToText(float(v), digits)) : QString(); };
    set("DatePanel", f ? Q(DateTimeToText(f->DateTime, 2)) : QString());
    set("TimePanel", f ? Q(DateTimeToText(f->DateTime, 3).substr(0, 8)) : QString());
    set("TFpaPanel", temp(f ? f->TFpa : 0));
    set("TLenPanel", temp(f ? f->TLen : 0));
    set("TOptPanel", temp(f ? f->TOpt : 0));
    set("TShtPanel", temp(f ? f->TSht : 0));
    set("TCasPanel", temp(f ? f->TCas : 0));
    set("TPcbPanel", temp(f ? f->TPcb : 0));
    set("TRmtPanel", temp(f ? f->TRmt : 0));
    set("VExtPanel", fixed(f ? f->VExt : 0, 1));
    set("VOprPanel", fixed(f ? f->VOpr : 0, 1));
    set("VFidPanel", fixed(f ? f->VFid : 0, 3));
    set("VSkimPanel", fixed(f ? f->VSkim : 0, 3));

    const bool ready = LinkState == lsReady;
    Enable({DeviceEditBtn, CalibEditBtn, ModeN2PBtn, ModeN1PBtn, ModeRAWBtn, ShutterOpenBtn, ShutterCloseBtn,
            GetDeviceConfigBtn, SaveDeviceInfoBtn, SaveNucInfoBtn, UpgradeBtn},
           ready);
    // These two need the live option as well as a ready link.
    Enable({MakeNUC2PBtn, SetFPABtn}, ready && Preferences.ConnectionPrefs.LiveAfterConnect);
    // This button stays usable in every link state, unlike the rest of the group.
    AutoCalibBtn->setEnabled(true);
}
