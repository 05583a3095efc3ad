// The camera settings dialog's controls written from its settings: the
// measurement lists, every row by the camera model's capabilities, the
// palette pictures and the running clock.
#include <QImage>
#include <QPixmap>

#include "core/settings/Preferences.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "device/DeviceSettingsForm.h"
#include "platform/base/Clock.h"
#include "platform/forms/EditCommit.h"
#include "platform/gfx/Canvas.h"

namespace {

// Size of one palette picture. The icon size, the image and the rectangle drawn into it all take
// these two values, so a picture fills its icon without scaling.
constexpr int kPaletteItemWidth = 128;
constexpr int kPaletteItemHeight = 16;

QString Q(const std::string& text) { return QString::fromStdString(text); }

byte TempUnit() { return Preferences.GeneralPrefs.TempUnit; }

// Gives the number alone, converted from Celsius to the user's unit; the unit itself stands in a
// label beside the edit or is appended by the caller.
QString TempText(float celsius) { return Q(TemperatureToText(celsius, TempUnit(), 1, false)); }

// A unit number outside 0..2 falls back to the first name instead of reading past the table.
QString TempUnitText() { return QString::fromUtf8(TemperatureUnitNames[TempUnit() < 3 ? TempUnit() : 0]); }

// Grows or shrinks the list to the wanted items and replaces only the texts
// that differ, so an open list keeps its place.
void KeepItems(QComboBox* list, const std::vector<QString>& items)
{
    while (list->count() < int(items.size())) list->addItem(QString());
    while (list->count() > int(items.size())) list->removeItem(list->count() - 1);
    // Both loops above work at the end of the list, so items that stay keep their index. By now
    // the count matches, and each position can be compared directly.
    for (int k = 0; k < int(items.size()); ++k)
        if (list->itemText(k) != items[std::size_t(k)]) list->setItemText(k, items[std::size_t(k)]);
}

// Takes a long long so that a stored value of another integer type reaches the range check before
// it is narrowed to int.
void Select(QComboBox* list, long long position)
{
    // A position the list does not have clears the selection (-1) rather than leaving the former
    // item showing. The list must therefore be filled before its position is selected.
    list->setCurrentIndex(position >= 0 && position < list->count() ? int(position) : -1);
}

// Typing not committed yet, or refused, stays over the refreshes.
void SetEdit(QLineEdit* edit, const QString& text) { ShowValue(edit, text); }

QString LevelText(int level) { return level == 0 ? QString("OFF") : QString::number(level); }

}  // namespace

// The list has sound before relay while the camera's type has relay as 1 and sound as 2, so those
// two swap; 3 stays 3. Any other type shows as item 0, "None".
int AlarmTypeToListPosition(int type)
{
    switch (type) {
    case 1: return 2;  // relay
    case 2: return 1;  // sound
    case 3: return 3;
    default: return 0;
    }
}

// Inverse of AlarmTypeToListPosition for 0..3; the two switches must change together. An empty
// selection (-1) becomes type 0.
int ListPositionToAlarmType(int position)
{
    switch (position) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 3;
    default: return 0;
    }
}

void DrawPaletteItem(TCanvas& canvas, int index, const TRect& rect)
{
    canvas.Brush.SetColor(clWhite);
    canvas.FrameRect(rect);
    // The frame takes one pixel on each side, hence the 2 here and the offsets of 1 below.
    const int w = rect.Width() - 2;
    for (int x = 0; x < w; ++x) {
        // Spreads the colour steps over the inner width. For a rectangle 128 wide w is 126: column
        // 0 asks for step 0, column 63 for 127 and column 125 for 252. The palette id is one above
        // the item index.
        canvas.Pen.Color = Preferences.GetPaletteColour(std::uint16_t(index + 1), x * 255 / w);
        canvas.MoveTo(rect.left + 1 + x, rect.top + 1);
        canvas.LineTo(rect.left + 1 + x, rect.bottom - 1);
    }
}

void TDeviceSettingsForm::FillPaletteList()
{
    const bool was = refreshing_;
    // Adding the first item to an empty combo box makes Qt select it and emit a change signal, so
    // the flag is up before the list is touched.
    refreshing_ = true;
    const int count = Preferences.PaletteCount();
    while (ImagePaletteComboBox->count() < count) ImagePaletteComboBox->addItem(QString());
    while (ImagePaletteComboBox->count() > count) ImagePaletteComboBox->removeItem(ImagePaletteComboBox->count() - 1);
    ImagePaletteComboBox->setIconSize(QSize(kPaletteItemWidth, kPaletteItemHeight));
    for (int k = 0; k < count; ++k) {
        QImage picture(kPaletteItemWidth, kPaletteItemHeight, QImage::Format_RGB32);
        picture.fill(Qt::white);
        TCanvas canvas(&picture);
        DrawPaletteItem(canvas, k, TRect(0, 0, kPaletteItemWidth, kPaletteItemHeight));
        ImagePaletteComboBox->setItemIcon(k, QPixmap::fromImage(picture));
    }
    // Put back rather than cleared: RefreshControls calls this with the flag already set and goes
    // on writing controls afterwards.
    refreshing_ = was;
}

// The order matters. RefreshMeasureLists fills the lists that RefreshControls then selects in, and
// may reset limits in Settings that RefreshControls then shows.
void TDeviceSettingsForm::RefreshSettings()
{
    // The date and the tick count are latched together, since TimerTick computes the running time
    // from this pair.
    LatchedClock = Settings.RTCSettings.DateTime;
    LatchedTick = GetTickCount();
    RefreshUnits();
    RefreshMeasureLists();
    RefreshControls();
}

void TDeviceSettingsForm::TimerTick()
{
    // The latch is left as it is here. Unless it is set anew, the first tick after the flag drops
    // counts the time spent editing as passed.
    if (ClockEditing) return;
    // Unsigned difference: a wrap of the tick count still gives the time passed.
    const std::uint32_t elapsed = GetTickCount() - LatchedTick;
    // Computed from the latched date each time instead of adding to the last value, so late or
    // missed ticks cause no drift. For example, a latch at tick 4294967040 read at tick 256 gives
    // 512 ms. The result goes into Settings, so those carry the running time too.
    Settings.RTCSettings.DateTime = IncMilliSecond(LatchedClock, elapsed);
    RefreshClock();
}

// Changes the unit labels alone; the numbers beside them are converted when RefreshControls writes
// the edits, so a change of unit needs both.
void TDeviceSettingsForm::RefreshUnits()
{
    const byte dist = Preferences.GeneralPrefs.DistUnit;
    ParamsDistanceUnitLabel->setText(QString::fromUtf8(LengthUnitNames[dist < 6 ? dist : 0]));
    for (QLabel* l : {ParamsAmbientUnitLabel, ParamsAtmosphereUnitLabel, ImageSubrangeMinUnitLabel,
                      ImageSubrangeMaxUnitLabel, MixingLimitLowUnitLabel, MixingLimitHighUnitLabel,
                      AlarmsLowLimitUnitLabel, AlarmsHighLimitUnitLabel})
        l->setText(TempUnitText());
}

// Rebuilds the lens, range and resolution lists from DeviceParams, then brings the sub-range and
// the mixing limits in Settings within the chosen range. It can thus change Settings, not just the
// controls.
void TDeviceSettingsForm::RefreshMeasureLists()
{
    const bool was = refreshing_;
    refreshing_ = true;
    const VMeasureConfig& config = Settings.MeasureConfig;
    std::vector<QString> lenses;
    for (int i = 0; i < DeviceParams.GetLensesInUse(); ++i)
        lenses.push_back(QString::number(i + 1) + ": " + Q(DeviceParams.LensNames[i].Text()));
    KeepItems(MeasureLensComboBox, lenses);

    std::vector<QString> ranges;
    for (int i = 0; i < VDeviceParams::MaxEntries; ++i) {
        const VDeviceParams::RangeInfo& r = DeviceParams.Ranges[i];
        // A negative RangeIdx marks an entry to pass over. Of the others, those of the selected
        // lens are listed, so the range list depends on LensIdx and has to be rebuilt when the
        // lens changes.
        if (r.RangeIdx < 0 || r.LensIdx != config.LensIdx) continue;
        ranges.push_back(QString::number(r.RangeIdx + 1) + ": " + TempText(r.TMin) + ".." + TempText(r.TMax) + " " +
                         TempUnitText());
        // The bounds are kept in Celsius, whatever unit the item text uses. If no entry matches
        // the configured range, RangeMin and RangeMax keep their former values.
        if (r.RangeIdx == config.RangeIdx) {
            RangeMin = r.TMin;
            RangeMax = r.TMax;
        }
    }
    KeepItems(MeasureRangeComboBox, ranges);

    std::vector<QString> resolutions;
    for (int i = 0; i < DeviceParams.GetImgResInUse(); ++i) {
        const VDeviceParams::ImageResolution& res = DeviceParams.ImgRes[i];
        resolutions.push_back(QString::number(i + 1) + ": " + QString::number(res.Width) + " x " +
                              QString::number(res.Height));
    }
    // With no resolutions reported, one item remains, so a Resolution of 0 still has something to
    // select.
    if (resolutions.empty()) resolutions.push_back("default");
    KeepItems(MeasureImgResComboBox, resolutions);

    VViewParams& view = Settings.ViewParams;
    // One bound outside the range resets both. With a range of -20..120, a sub-range of 0..250
    // becomes -20..120, not 0..120. The limits below follow the same rule.
    if (view.SubRangeMin < RangeMin || view.SubRangeMax > RangeMax) {
        view.SubRangeMin = RangeMin;
        view.SubRangeMax = RangeMax;
    }
    if (view.LimitLow < RangeMin || view.LimitHigh > RangeMax) {
        view.LimitLow = RangeMin;
        view.LimitHigh = RangeMax;
    }
    refreshing_ = was;
}

void TDeviceSettingsForm::EnableRow(QWidget* control, bool enabled)
{
    control->setEnabled(enabled);
    // A disabled edit shows the face colour like the rest of the dialog.
    control->setBackgroundRole(enabled ? QPalette::Base : QPalette::Button);
    // A control without an entry in rows_ has just its own state changed. Unit may be null for a
    // row that has neither unit label nor value panel.
    auto row = rows_.find(control);
    if (row == rows_.end()) return;
    row->second.Label->setEnabled(enabled);
    if (row->second.Unit) row->second.Unit->setEnabled(enabled);
}

void TDeviceSettingsForm::RefreshControls()
{
    const bool was = refreshing_;
    // Setting values, indexes and check marks below emits Qt change signals; the flag marks them
    // as coming from a refresh and not from the user.
    refreshing_ = true;
    const byte model = byte(DeviceParams.DeviceType);
    const CapabilityTests& has = Capabilities;
    const bool cursors = has.Cursors(model), averaging = has.Averaging(model), digitalIO = has.DigitalIO(model),
               remote = has.RemoteControl(model), display = has.DisplaySettings(model),
               imageSource = has.ImageSource(model), illuminator = has.Illuminator(model), alarms = has.Alarms(model),
               sounds = has.Sounds(model), network = has.Network(model);
    const VDeviceSettings& s = Settings;
    // A disabled list is set to no selection, so it does not show a setting the model lacks.
    // Settings itself is left untouched.
    auto list = [this](QComboBox* c, bool enabled, long long position) {
        EnableRow(c, enabled);
        Select(c, enabled ? position : -1);
    };
    auto edit = [this](QLineEdit* e, bool enabled, const QString& text) {
        EnableRow(e, enabled);
        SetEdit(e, enabled ? text : QString());
    };
    auto bar = [this](QScrollBar* b, QLabel* panel, bool enabled, int position, const QString& text) {
        EnableRow(b, enabled);
        // Qt limits the value to the bar's own range, while the panel text comes straight from the
        // setting.
        b->setValue(enabled ? position : b->minimum());
        panel->setText(enabled ? text : QString());
    };

    // Measurement.
    const VMeasureConfig& config = s.MeasureConfig;
    list(MeasureRangeComboBox, true, config.RangeIdx);
    list(MeasureLensComboBox, true, config.LensIdx);
    list(MeasureImgResComboBox, true, config.Resolution);
    list(MeasureAveragingComboBox, averaging, s.MeasureSettings.Averaging);
    edit(MeasureNucPeriodEdit, true, QString::number(s.MeasureSettings.NucPeriod));
    list(MeasureDigitalIOComboBox, digitalIO, s.MeasureSettings.DigitalIO ? 1 : 0);
    list(MeasureRemoteComboBox, remote, s.MeasureSettings.Remote ? 1 : 0);

    // Parameters.
    const VMeasureParams& params = s.MeasureParams;
    edit(ParamsEmissivityEdit, true, Q(FloatToText(params.Emis, 3)));
    // Dist is scaled by 1000 before the conversion, so 2.5 is passed on as 2500. Code that reads
    // this edit back has to undo both steps.
    edit(ParamsDistanceEdit, true, Q(LengthToText(params.Dist * 1000.0f, Preferences.GeneralPrefs.DistUnit, -1, false)));
    edit(ParamsAmbientEdit, true, TempText(params.TAmb));
    edit(ParamsAtmosphereEdit, true, TempText(params.TAtm));
    // Humidity is stored as a fraction and shown as a percentage: 0.45 appears as 45.
    edit(ParamsHummidityEdit, true, Q(FloatToText(params.RHum * 100.0f, 0)));

    // Image.
    const VViewParams& view = s.ViewParams;
    EnableRow(ImageSourceComboBox, imageSource);
    // Without the capability this list shows its first item, not a blank as the rows set through
    // the list helper do.
    Select(ImageSourceComboBox, imageSource ? view.DisplayMode : 0);
    // The pictures are redrawn here when the number of palettes differs; a changed colour in an
    // existing palette does not trigger it.
    if (ImagePaletteComboBox->count() != Preferences.PaletteCount()) FillPaletteList();
    // Palette ids start at 1 and items at 0: id 3 selects item 2, and id 0 selects nothing.
    list(ImagePaletteComboBox, true, view.PaletteId >= 1 ? view.PaletteId - 1 : -1);
    list(ImageSubrangeAutoComboBox, true, view.SubRangeAuto ? 1 : 0);
    edit(ImageSubrangeMinEdit, true, TempText(view.SubRangeMin));
    edit(ImageSubrangeMaxEdit, true, TempText(view.SubRangeMax));

    // On-screen display.
    const VOSDSettings& osd = s.OSDSettings;
    const std::pair<QCheckBox*, bool> flags[] = {
        {OSDMainCursorCheckBox, osd.MainCursor}, {OSDCursorsCheckBox, osd.Cursors}, {OSDMinMaxCheckBox, osd.MinMax},
        {OSDPaletteCheckBox, osd.Palette},       {OSDIconsCheckBox, osd.Icons},     {OSDDateTimeCheckBox, osd.DateTime},
        {OSDLogoCheckBox, osd.Logo},             {OSDFileNameCheckBox, osd.Extra}};
    for (const auto& [box, flag] : flags) box->setChecked(flag);
    // The capability governs the button; the check boxes above are set for every model.
    OSDCursorsButton->setEnabled(cursors);

    // Display.
    const VDisplaySettings& d = s.DisplaySettings;
    list(DisplayLanguageComboBox, display, d.Language);
    bar(DisplayBrightnessScrollBar, DisplayBrightnessPanel, display, int(d.Brightness), LevelText(int(d.Brightness)));
    list(DisplayTVOutputComboBox, display, d.TVOutput ? 1 : 0);
    list(DisplayTransparencyComboBox, display, d.Transparency ? 1 : 0);

    // Mixing.
    const int transparency = int(view.Transparency * 100.0f);
    // The mixing rows depend on the image source capability; there is no separate test for them.
    list(MixingTypeComboBox, imageSource, view.MixType);
    // The percentage is cut, not rounded: 0.559 gives 55. Bar and panel use the same integer and
    // so agree.
    bar(MixingTransparencyScrollBar, MixingTransparencyPanel, imageSource, transparency,
        QString::number(transparency) + "%");
    edit(MixingLimitLowEdit, imageSource, TempText(view.LimitLow));
    edit(MixingLimitHighEdit, imageSource, TempText(view.LimitHigh));

    // Illuminator.
    const VIlluminatorSettings& il = s.IlluminatorSettings;
    list(IlluminatorLightComboBox, illuminator, il.Light ? 1 : 0);
    list(IlluminatorAssistComboBox, illuminator, il.Assist ? 1 : 0);
    bar(IlluminatorLevelScrollBar, IlluminatorLevelPanel, illuminator, int(il.Level), QString::number(il.Level));

    // Alarms.
    const VAlarmsConfig& a = s.AlarmsConfig;
    list(AlarmsLowTypeComboBox, alarms, AlarmTypeToListPosition(a.LowType));
    list(AlarmsHighTypeComboBox, alarms, AlarmTypeToListPosition(a.HighType));
    edit(AlarmsLowLimitEdit, alarms, TempText(a.LowLimit));
    edit(AlarmsHighLimitEdit, alarms, TempText(a.HighLimit));

    // Network.
    const VNetworkSettings& n = s.NetworkSettings;
    list(NetworkEthernetComboBox, network, n.Enabled ? 1 : 0);
    edit(NetworkSocketEdit, network, QString::number(n.Socket));
    // Must follow the edit call above, which enables the field by capability alone. With the
    // default socket chosen, the number stays visible but cannot be edited.
    NetworkSocketEdit->setEnabled(network && !DefaultSocket);
    NetworkSocketCheckBox->setEnabled(network);
    NetworkSocketCheckBox->setChecked(network && DefaultSocket);
    const std::pair<QLineEdit**, const std::uint8_t*> addresses[] = {
        {NetworkAddressEdits, n.Address}, {NetworkMaskEdits, n.Mask}, {NetworkGatewayEdits, n.Gateway}};
    for (const auto& [edits, bytes] : addresses) {
        // The four byte edits share a parent, which stands for the row. Enabling or disabling it
        // carries over to the edits in Qt, but the background role does not, so the loop sets that
        // for each.
        EnableRow(edits[0]->parentWidget(), network);
        for (int k = 0; k < 4; ++k) {
            edits[k]->setBackgroundRole(network ? QPalette::Base : QPalette::Button);
            SetEdit(edits[k], network ? QString::number(bytes[k]) : QString());
        }
    }

    // Sounds.
    const VSoundsSettings& so = s.SoundsSettings;
    bar(SoundsVolumeScrollBar, SoundsVolumePanel, sounds, int(so.Volume), LevelText(int(so.Volume)));
    bar(SoundsMicrophoneScrollBar, SoundsMicrophonePanel, sounds, int(so.Microphone), LevelText(int(so.Microphone)));

    RefreshClock();
    refreshing_ = was;
}

// Runs from TimerTick as well as from RefreshControls, so it saves and restores the flag itself
// instead of relying on its caller.
void TDeviceSettingsForm::RefreshClock()
{
    const bool was = refreshing_;
    refreshing_ = true;
    int year, month, day, hour, minute, second, ms;
    DecodeDate(Settings.RTCSettings.DateTime, year, month, day);
    DecodeTime(Settings.RTCSettings.DateTime, hour, minute, second, ms);
    SetEdit(ClockYearEdit, QString::number(year));
    // Months decode as 1..12 and the list starts at 0, so March (3) selects item 2.
    Select(ClockMonthComboBox, month - 1);
    SetEdit(ClockDayEdit, QString::number(day));
    SetEdit(ClockHourEdit, QString::number(hour));
    SetEdit(ClockMinEdit, QString::number(minute));
    SetEdit(ClockSecEdit, QString::number(second));
    refreshing_ = was;
}
