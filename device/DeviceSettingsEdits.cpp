// What the camera settings dialog's controls store: every edit parsed,
// converted from the user's units and clamped; lists, boxes and bars; the
// clock; the cursors; Apply; and the *.vdevs files.
#include <algorithm>

#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "device/CursorsForm.h"
#include "device/DeviceFiles.h"
#include "device/DeviceSettingsForm.h"
#include "platform/base/Clock.h"
#include "platform/forms/EditCommit.h"

namespace {

void Message(const char* text) { Services().Messages().MessageBox(text, "QUIRN", MB_OK | MB_ICONSTOP); }

// A number read is committed: the refresh that follows shows the stored
// value in the edit. Text that is no number stays, refused, over the
// refreshes that the camera's answers bring.
bool Typed(QLineEdit* edit, bool read)
{
    if (!read) {
        RefuseText(edit);
        return false;
    }
    edit->setModified(false);
    return true;
}

bool TypedInt(QLineEdit* edit, int& value) { return Typed(edit, TryTextToInt(edit->text().toStdString(), value)); }

bool TypedFloat(QLineEdit* edit, float& value)
{
    return Typed(edit, TryTextToFloat(edit->text().toStdString(), value));
}

// Temperatures are stored in Celsius, so a typed one is converted here before AnyEditExit clamps
// it; the bounds there are therefore Celsius as well, whatever unit the user works in.
float FromUserTemp(float v) { return ConvertTemperature(v, Preferences.GeneralPrefs.TempUnit, tuCelsius); }

// Stores value in field when it differs; true then.
template <class T, class V>
bool Store(T& field, V value)
{
    // The cast comes first, so the comparison is made in the field's own type. An equal value
    // returns false, and the handlers use that to skip a needless refresh.
    if (field == T(value)) return false;
    field = T(value);
    return true;
}

}  // namespace

// Finds the setting by comparing the sender with each edit, then parses, converts and clamps. Text
// that cannot be read changes no setting, but the closing refresh still runs.
void TDeviceSettingsForm::AnyEditExit(QLineEdit* sender)
{
    VDeviceSettings& s = Settings;
    VViewParams& view = s.ViewParams;
    int i = 0;
    float v = 0;
    if (sender == MeasureNucPeriodEdit && TypedInt(sender, i)) {
        // Zero is kept as a value of its own; other entries are forced into 10 to 3600. So 0 stays
        // 0, while 5 becomes 10 and 5000 becomes 3600.
        s.MeasureSettings.NucPeriod = i == 0 ? 0u : std::uint32_t(std::clamp(i, 10, 3600));
    } else if (sender == NetworkSocketEdit && TypedInt(sender, i)) {
        s.NetworkSettings.Socket = std::uint32_t(std::clamp(i, 1, 65535));
    } else if (sender != MeasureNucPeriodEdit && sender != NetworkSocketEdit && TypedFloat(sender, v)) {
        // Percentages and units are converted before the clamp: a humidity of 50 is stored as 0.5,
        // and 99 ends at 0.95. The subrange and mixing pairs keep their ends at least 2 degrees
        // Celsius apart, with the gap applied last. With a subrange maximum of 50, a typed minimum
        // of 49 is stored as 48.
        if (sender == ParamsEmissivityEdit)
            s.MeasureParams.Emis = std::clamp(v, 0.05f, 1.0f);
        else if (sender == ParamsDistanceEdit)
            s.MeasureParams.Dist =
                std::clamp(ConvertLength(v, Preferences.GeneralPrefs.DistUnit, luMetre), 0.1f, 10000.0f);
        else if (sender == ParamsAmbientEdit)
            s.MeasureParams.TAmb = std::clamp(FromUserTemp(v), -20.0f, 65.0f);
        else if (sender == ParamsAtmosphereEdit)
            s.MeasureParams.TAtm = std::clamp(FromUserTemp(v), -20.0f, 65.0f);
        else if (sender == ParamsHummidityEdit)
            s.MeasureParams.RHum = std::clamp(v * 0.01f, 0.05f, 0.95f);
        else if (sender == ImageSubrangeMinEdit)
            view.SubRangeMin = std::min(std::max(FromUserTemp(v), RangeMin), view.SubRangeMax - 2.0f);
        else if (sender == ImageSubrangeMaxEdit)
            view.SubRangeMax = std::max(std::min(FromUserTemp(v), RangeMax), view.SubRangeMin + 2.0f);
        else if (sender == MixingLimitLowEdit)
            view.LimitLow = std::min(std::max(FromUserTemp(v), RangeMin), view.LimitHigh - 2.0f);
        else if (sender == MixingLimitHighEdit)
            view.LimitHigh = std::max(std::min(FromUserTemp(v), RangeMax), view.LimitLow + 2.0f);
        else if (sender == AlarmsLowLimitEdit)
            s.AlarmsConfig.LowLimit = std::clamp(FromUserTemp(v), -32.0f, 1800.0f);
        else if (sender == AlarmsHighLimitEdit)
            s.AlarmsConfig.HighLimit = std::clamp(FromUserTemp(v), -32.0f, 1800.0f);
    }
    // The edit always shows what is stored.
    RefreshControls();
}

void TDeviceSettingsForm::IPAddrEditExit(QLineEdit* sender)
{
    VNetworkSettings& n = Settings.NetworkSettings;
    int v = 0;
    if (TypedInt(sender, v)) {
        // The clamp must come before the narrowing to eight bits: 300 becomes 255, where a bare
        // cast would wrap it to 44.
        const std::uint8_t value = std::uint8_t(std::clamp(v, 0, 255));
        // The index of the matching edit is also the index of the address byte, so the three edit
        // arrays must keep the order in which the bytes are stored.
        for (int k = 0; k < 4; ++k) {
            if (sender == NetworkAddressEdits[k]) n.Address[k] = value;
            if (sender == NetworkMaskEdits[k]) n.Mask[k] = value;
            if (sender == NetworkGatewayEdits[k]) n.Gateway[k] = value;
        }
    }
    RefreshControls();
}

// Handles every list except the clock's month. A position is stored directly, as a switch, shifted
// by one or mapped to an alarm type, depending on the list. Nothing is refreshed when the stored
// value stays the same.
void TDeviceSettingsForm::AnyComboBoxChange(QComboBox* sender)
{
    if (refreshing_) return;
    VDeviceSettings& s = Settings;
    const int p = sender->currentIndex();
    // An empty list or one with no selection reports -1, which must not reach the settings as an
    // index.
    if (p < 0) return;
    // Two-item switch lists hold Disabled at position 0 and Enabled at position 1, so any position
    // above 0 means on.
    const bool on = p > 0;
    bool changed = false;
    bool lists = false;
    if (sender == MeasureRangeComboBox) {
        lists = changed = Store(s.MeasureConfig.RangeIdx, p);
    } else if (sender == MeasureLensComboBox) {
        lists = changed = Store(s.MeasureConfig.LensIdx, p);
    } else if (sender == MeasureImgResComboBox) {
        lists = changed = Store(s.MeasureConfig.Resolution, p);
    } else if (sender == MeasureAveragingComboBox) {
        changed = Store(s.MeasureSettings.Averaging, p);
    } else if (sender == MeasureDigitalIOComboBox) {
        changed = Store(s.MeasureSettings.DigitalIO, on);
    } else if (sender == MeasureRemoteComboBox) {
        changed = Store(s.MeasureSettings.Remote, on);
    } else if (sender == ImageSourceComboBox) {
        changed = Store(s.ViewParams.DisplayMode, p);
    } else if (sender == ImagePaletteComboBox) {
        // Palette ids start at 1 while list positions start at 0: the first palette in the list is
        // stored as 1.
        changed = Store(s.ViewParams.PaletteId, p + 1);
    } else if (sender == ImageSubrangeAutoComboBox) {
        changed = Store(s.ViewParams.SubRangeAuto, on);
    } else if (sender == DisplayLanguageComboBox) {
        changed = Store(s.DisplaySettings.Language, p);
    } else if (sender == DisplayTVOutputComboBox) {
        changed = Store(s.DisplaySettings.TVOutput, on);
    } else if (sender == DisplayTransparencyComboBox) {
        changed = Store(s.DisplaySettings.Transparency, on);
    } else if (sender == MixingTypeComboBox) {
        changed = Store(s.ViewParams.MixType, p);
    } else if (sender == IlluminatorLightComboBox) {
        changed = Store(s.IlluminatorSettings.Light, on);
    } else if (sender == IlluminatorAssistComboBox) {
        changed = Store(s.IlluminatorSettings.Assist, on);
    } else if (sender == AlarmsLowTypeComboBox) {
        changed = Store(s.AlarmsConfig.LowType, ListPositionToAlarmType(p));
    } else if (sender == AlarmsHighTypeComboBox) {
        changed = Store(s.AlarmsConfig.HighType, ListPositionToAlarmType(p));
    } else if (sender == NetworkEthernetComboBox) {
        changed = Store(s.NetworkSettings.Enabled, on);
    }
    // A new range, lens or resolution rebuilds the measuring lists first, so that RefreshControls
    // then works on lists that match the new choice.
    if (lists) RefreshMeasureLists();
    if (changed) RefreshControls();
}

void TDeviceSettingsForm::AnyCheckBoxClick(QCheckBox* sender)
{
    if (refreshing_) return;
    VOSDSettings& osd = Settings.OSDSettings;
    const bool on = sender->isChecked();
    bool changed = false;
    if (sender == NetworkSocketCheckBox) {
        changed = Store(DefaultSocket, on);
        // Ticking the box puts the default number into the settings. Clearing it changes only the
        // flag and leaves the socket number as it was.
        if (on) Store(Settings.NetworkSettings.Socket, VNetworkSettings::DefaultSocket);
    } else {
        // Each box is paired with the address of its flag, so a new box needs one more pair here
        // besides its creation and its wiring.
        const std::pair<QCheckBox*, bool*> flags[] = {
            {OSDMainCursorCheckBox, &osd.MainCursor}, {OSDCursorsCheckBox, &osd.Cursors},
            {OSDMinMaxCheckBox, &osd.MinMax},         {OSDPaletteCheckBox, &osd.Palette},
            {OSDIconsCheckBox, &osd.Icons},           {OSDDateTimeCheckBox, &osd.DateTime},
            {OSDLogoCheckBox, &osd.Logo},             {OSDFileNameCheckBox, &osd.Extra}};
        for (const auto& [box, flag] : flags)
            if (box == sender) changed = Store(*flag, on);
    }
    if (changed) RefreshControls();
}

void TDeviceSettingsForm::AnyScrollBarChange(QScrollBar* sender)
{
    // The bars are wired to valueChanged, which also fires when code moves a bar. This test keeps
    // such a move during a refresh from being taken for the user's.
    if (refreshing_ || !sender) return;
    VDeviceSettings& s = Settings;
    // Positions are stored without a clamp, since the range given to each bar in BuildLayout
    // already limits them. Mixing transparency is the one that is scaled: position 35 is stored as
    // 0.35.
    const int p = sender->value();
    bool changed = false;
    if (sender == DisplayBrightnessScrollBar)
        changed = Store(s.DisplaySettings.Brightness, p);
    else if (sender == MixingTransparencyScrollBar)
        changed = Store(s.ViewParams.Transparency, float(p) * 0.01f);
    else if (sender == IlluminatorLevelScrollBar)
        changed = Store(s.IlluminatorSettings.Level, p);
    else if (sender == SoundsVolumeScrollBar)
        changed = Store(s.SoundsSettings.Volume, p);
    else if (sender == SoundsMicrophoneScrollBar)
        changed = Store(s.SoundsSettings.Microphone, p);
    if (changed) RefreshControls();
}

// Called by the focus filter on the clock controls. The flag stays set until ClockEditExit or the
// next FormShow clears it.
void TDeviceSettingsForm::ClockAnyEnter() { ClockEditing = true; }

void TDeviceSettingsForm::ClockEditExit(QWidget*) { ClockEditing = false; }

// Splits the stored date and time into parts, replaces the one that belongs to the sender and has
// SetClock put them together again. RefreshClock runs at the end whether or not the entry was
// accepted.
void TDeviceSettingsForm::ApplyClockEdit(QLineEdit* sender)
{
    int parts[6];
    int ms;
    DecodeDate(Settings.RTCSettings.DateTime, parts[0], parts[1], parts[2]);
    DecodeTime(Settings.RTCSettings.DateTime, parts[3], parts[4], parts[5], ms);
    struct Field {
        QLineEdit* Edit;
        int Part, Low, High;
    };
    // Part is an index into parts, which holds year, month, day, hour, minute and second in that
    // order. Index 1 is absent because the month comes from a list with its own handler.
    const Field fields[] = {{ClockYearEdit, 0, 1900, 2155}, {ClockDayEdit, 2, 1, 31}, {ClockHourEdit, 3, 0, 23},
                            {ClockMinEdit, 4, 0, 59},       {ClockSecEdit, 5, 0, 59}};
    int v = 0;
    for (const Field& f : fields) {
        // The sender is tested first, so only its own text is parsed and possibly refused; the
        // other clock edits are left alone.
        if (f.Edit != sender || !TypedInt(sender, v)) continue;
        // The clock's numbers are unsigned: a negative entry counts as a large one.
        v = v < 0 ? f.High : std::clamp(v, f.Low, f.High);
        // An unchanged number must not reach SetClock, which would set the milliseconds to zero
        // and restart the latch merely because the user left the edit.
        if (v != parts[f.Part]) {
            parts[f.Part] = v;
            SetClock(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
        }
    }
    RefreshClock();
}

void TDeviceSettingsForm::ClockMonthComboBoxChange()
{
    if (refreshing_) return;
    const int month = ClockMonthComboBox->currentIndex() + 1;
    int year, m, day, hour, minute, second, ms;
    DecodeDate(Settings.RTCSettings.DateTime, year, m, day);
    DecodeTime(Settings.RTCSettings.DateTime, hour, minute, second, ms);
    // Changing the month can give a day that does not exist, such as 31 January moved to February.
    // SetClock then refuses it, and the refresh below brings back the stored month.
    if (month >= 1 && month != m) SetClock(year, month, day, hour, minute, second);
    RefreshClock();
}

// Encodes the parts with zero milliseconds. A combination that is no real date gives a message and
// false, and leaves the settings and the latch untouched.
bool TDeviceSettingsForm::SetClock(int year, int month, int day, int hour, int minute, int second)
{
    TDateTime date;
    if (!TryEncodeDateTime(year, month, day, hour, minute, second, 0, date)) {
        Message("Invalid date !");
        return false;
    }
    // The latched time and the tick count below belong together: they record which clock value
    // held at which tick, so one must not be changed without the other.
    Settings.RTCSettings.DateTime = LatchedClock = date;
    LatchedTick = GetTickCount();
    return true;
}

void TDeviceSettingsForm::ClockSetCurrentButtonClick()
{
    Settings.RTCSettings.DateTime = LatchedClock = Now();
    LatchedTick = GetTickCount();
    RefreshClock();
}

void TDeviceSettingsForm::ImageSubrangeButtonClick()
{
    // Writes both ends at once. Going through the edits would apply the gap rule of each end
    // against the old value of the other.
    Settings.ViewParams.SubRangeMin = RangeMin;
    Settings.ViewParams.SubRangeMax = RangeMax;
    RefreshControls();
}

void TDeviceSettingsForm::OSDCursorsButtonClick()
{
    if (!CursorsForm) return;
    // The cursors dialog works on its own list, filled here before it is shown. The settings take
    // that list back only on OK, so cancelling leaves AreasList unchanged.
    CursorsForm->Cursors = Settings.AreasList;
    if (CursorsForm->ShowModal() != mrOk) return;
    Settings.AreasList = CursorsForm->Cursors;
    RefreshControls();
}

void TDeviceSettingsForm::ApplyBtnClick()
{
    // Sends the settings as they stand and leaves the dialog open. With no connection form nothing
    // is sent.
    if (QM2ConnectForm) QM2ConnectForm->SendDeviceSettings(Settings);
}

void TDeviceSettingsForm::SaveBtnClick()
{
    const FileDialogResult chosen = Services().Dialogs().SaveFile(SettingsSaveDialog);
    if (!chosen.Accepted()) return;
    if (!WriteDeviceFile(chosen.Files.front(), Settings)) Message("File writing error !");
}

void TDeviceSettingsForm::LoadBtnClick()
{
    const FileDialogResult chosen = Services().Dialogs().OpenFiles(SettingsOpenDialog);
    if (!chosen.Accepted()) return;
    std::string data;
    if (!ReadDeviceFile(chosen.Files.front(), data)) {
        Message("Read error !");
    } else {
        // Read aside: a file that is no settings element leaves the
        // settings being edited as they are.
        VDeviceSettings scratch;
        if (ParseDeviceElement(data, scratch)) {
            Settings = scratch;
            // The flag is not taken from the file but worked out again from the loaded socket
            // number, as FormShow does.
            DefaultSocket = Settings.NetworkSettings.Socket == VNetworkSettings::DefaultSocket;
        } else {
            Message("Invalid file format !");
        }
    }
    // The lists are rebuilt before the controls, because loaded settings may name another range,
    // lens or resolution. After a failed load this only shows the unchanged settings again.
    RefreshMeasureLists();
    RefreshControls();
}
