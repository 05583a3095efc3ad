// The camera window's texts in the current language: every caption and hint
// that has a text id, in one table. The statistics and service groups keep
// their design texts in every language.
#include <QGroupBox>

#include "camera/QM2ConnectForm.h"
#include "core/text/LanguageList.h"

namespace {

// Selects the setter that ApplyLanguage uses for a row. A new kind needs its own case in the
// switch there, which has no default branch and would pass over it silently.
enum TextKind {
    tkTitle,
    tkCaption,
    tkHint
};

// One row ties one text id to one property of one widget. A control with both a caption and a hint
// takes two rows, as ConnDefPortCB does with 5501035 and 5501036. One id may also serve several
// widgets: the four address edits share the hint 5501016.
struct TextEntry {
    int Id;
    QWidget* Widget;  // null: the window's title
    // Must suit the widget: tkCaption works for group boxes, labels and buttons, while tkHint
    // works for any widget.
    TextKind Kind;
};

// QWidget has no caption setter common to its subclasses, so the class is found at run time. A
// widget that is none of the three kinds, such as an edit or a combo box, is left as it was
// without any message, so a caption row for one would have no effect.
void SetCaptionText(QWidget* widget, const QString& text)
{
    // qobject_cast gives null for a class that does not match, which passes control to the next
    // test. The three classes do not derive from one another, so the order of the tests does not
    // matter. QAbstractButton covers push buttons, tool buttons, check boxes and radio buttons
    // alike.
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(text);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
}

}  // namespace

// Reads the widget pointers from the form's members, so the controls must exist before the first
// call. It can run again at each change of language: every row overwrites the earlier text,
// including the captions that BuildLayout gave the controls as design texts. The two steps after
// the loop cover texts that depend on the form's state and so cannot stand in the table.
void TQM2ConnectForm::ApplyLanguage()
{
    // The array is local and is filled from the members at each call. A static one would keep the
    // pointers of the first call, and those would be null if it came before the controls were
    // made.
    const TextEntry entries[] = {
        {5500005, nullptr, tkTitle},
        {5501005, ConnectionGroupBox, tkCaption},
        {5501015, ConnAddressLabel, tkCaption},
        {5501016, ConnAddr1Edit, tkHint},
        {5501016, ConnAddr2Edit, tkHint},
        {5501016, ConnAddr3Edit, tkHint},
        {5501016, ConnAddr4Edit, tkHint},
        {5501025, ConnPortLabel, tkCaption},
        {5501026, ConnPortEdit, tkHint},
        {5501035, ConnDefPortCB, tkCaption},
        {5501036, ConnDefPortCB, tkHint},
        {5501045, ConnUseUDPCB, tkCaption},
        {5501046, ConnUseUDPCB, tkHint},
        {5501055, ConnTypeUSBRB, tkCaption},
        {5501056, ConnTypeUSBRB, tkHint},
        {5501065, ConnTypeNetworkRB, tkCaption},
        {5501066, ConnTypeNetworkRB, tkHint},
        {5501075, ConnLiveCB, tkCaption},
        {5501076, ConnLiveCB, tkHint},
        {5501103, ConnOpenBtn, tkCaption},
        {5501104, ConnOpenBtn, tkHint},
        {5501113, ConnCloseBtn, tkCaption},
        {5501114, ConnCloseBtn, tkHint},
        {5501124, ConnServiceBtn, tkHint},
        {5506505, DeviceGroupBox, tkCaption},
        {5506506, DeviceGroupBox, tkHint},
        {5506615, DeviceTypeLabel, tkCaption},
        {5506616, DeviceTypePanel, tkHint},
        {5506625, DeviceSerialLabel, tkCaption},
        {5506626, DeviceSerialPanel, tkHint},
        {5506713, DeviceAlarmsBtn, tkCaption},
        {5506714, DeviceAlarmsBtn, tkHint},
        {5506723, DeviceSettingsBtn, tkCaption},
        {5506724, DeviceSettingsBtn, tkHint},
        {5506733, DeviceAutosaveBtn, tkCaption},
        {5506734, DeviceAutosaveBtn, tkHint},
        {5506743, DeviceFilesBtn, tkCaption},
        {5506744, DeviceFilesBtn, tkHint},
        {5502005, RecordingGroupBox, tkCaption},
        {5502015, RecSingleModeRB, tkCaption},
        {5502025, RecIntervalLabel, tkCaption},
        {5502026, RecIntervalEdit, tkHint},
        {5502036, RecIntervalCB, tkHint},
        {5502045, RecImagesLabel, tkCaption},
        {5502046, RecImagesEdit, tkHint},
        {5502056, RecImagesCB, tkHint},
        {5502115, RecSequenceModeRB, tkCaption},
        {5502125, RecFreqLabel, tkCaption},
        {5502126, RecFPSCB, tkHint},
        {5502135, RecLengthLabel, tkCaption},
        {5502136, RecLengthEdit, tkHint},
        {5502145, RecLengthUnitLabel, tkCaption},
        {5502415, RecTriggerLabel, tkCaption},
        {5502425, RecTriggerLowCB, tkCaption},
        {5502426, RecTriggerLowCB, tkHint},
        {5502435, RecTriggerHighCB, tkCaption},
        {5502436, RecTriggerHighCB, tkHint},
        {5502446, RecTriggerLowEdit, tkHint},
        {5502456, RecTriggerHighEdit, tkHint},
        {5502215, RecOutputLabel, tkCaption},
        {5502216, RecOutputCB, tkHint},
        {5502225, RecMakeNUCCB, tkCaption},
        {5502226, RecMakeNUCCB, tkHint},
        {5502235, RecAddPhotoCB, tkCaption},
        {5502236, RecAddPhotoCB, tkHint},
        {5502313, RecStartBtn, tkCaption},
        {5502314, RecStartBtn, tkHint},
        {5502323, RecStopBtn, tkCaption},
        {5502324, RecStopBtn, tkHint},
        {5502333, RecSingleBtn, tkCaption},
        {5502334, RecSingleBtn, tkHint},
        {5503005, MeasureGroupBox, tkCaption},
        {5503016, MeasureTCursPanel, tkHint},
        {5503026, MeasureTMinPanel, tkHint},
        {5503036, MeasureTMaxPanel, tkHint},
        {5503046, MeasureTAvgPanel, tkHint},
        {5503056, MeasureXCursPanel, tkHint},
        {5503056, MeasureYCursPanel, tkHint},
        {5503103, MeasureCursorsBtn, tkCaption},
        {5503104, MeasureCursorsBtn, tkHint},
        {5504005, ParamsGroupBox, tkCaption},
        {5504015, ParamsEmisLabel, tkCaption},
        {5504016, ParamsEmisEdit, tkHint},
        {5504025, ParamsDistLabel, tkCaption},
        {5504026, ParamsDistEdit, tkHint},
        {5504035, ParamsTAmbLabel, tkCaption},
        {5504036, ParamsTAmbEdit, tkHint},
        {5504045, ParamsTAtmLabel, tkCaption},
        {5504046, ParamsTAtmEdit, tkHint},
        {5504055, ParamsRHumLabel, tkCaption},
        {5504056, ParamsRHumEdit, tkHint},
        {5505005, CameraGroupBox, tkCaption},
        {5505015, CameraRangeLabel, tkCaption},
        {5505016, CameraRangeCB, tkHint},
        {5505025, CameraLensLabel, tkCaption},
        {5505026, CameraLensCB, tkHint},
        {5505035, CameraResLabel, tkCaption},
        {5505036, CameraImgResCB, tkHint},
        {5505065, CameraBatteryLabel, tkCaption},
        {5505066, CameraBatteryPanel, tkHint},
        {5505103, CameraNUCBtn, tkCaption},
        {5505104, CameraNUCBtn, tkHint},
        {5505113, CameraLaserBtn, tkCaption},
        {5505114, CameraLaserBtn, tkHint},
        {5506006, PalettePaintBox, tkHint},
        {5506016, PaletteIdxLabel, tkHint},
        {5506024, PalettePrevBtn, tkHint},
        {5506034, PaletteNextBtn, tkHint},
        {5506044, PaletteAutoBtn, tkHint},
        {5506054, ViewZoomX1Btn, tkHint},
        {5506064, ViewZoomX2Btn, tkHint},
        {5506074, ViewZoomX4Btn, tkHint},
        {5506084, ViewFullScreenBtn, tkHint},
        {5507016, PreviewPaintBox, tkHint},
        {5508016, StatusLabel, tkHint},
        {5509015, ExternalGroupBox, tkCaption},
        {5509025, ExternalRecordCB, tkCaption},
        {5509035, ExternalTExtALabel, tkCaption},
        {5509045, ExternalTExtBLabel, tkCaption},
        {5509515, LampsGroupBox, tkCaption},
        {5509525, Lamp1ALabel, tkCaption},
        {5509525, Lamp1BLabel, tkCaption},
        {5509535, Lamp2ALabel, tkCaption},
        {5509535, Lamp2BLabel, tkCaption},
        {5509545, LampUseLabel, tkCaption},
        {5509556, Lamp1UseCB, tkHint},
        {5509566, Lamp2UseCB, tkHint},
        {5509575, LampOnTimeLabel, tkCaption},
        {5509586, Lamp1OnTimeEdit, tkHint},
        {5509596, Lamp2OnTimeEdit, tkHint},
        {5509605, LampDelayLabel, tkCaption},
        {5509616, Lamp1DelayEdit, tkHint},
        {5509626, Lamp2DelayEdit, tkHint},
        {5509635, LampSwitchLabel, tkCaption},
        {5509645, Lamp1SwitchBtn, tkCaption},
        {5509646, Lamp1SwitchBtn, tkHint},
        {5509655, Lamp2SwitchBtn, tkCaption},
        {5509656, Lamp2SwitchBtn, tkHint},
    };
    for (const TextEntry& e : entries) {
        // fromStdString reads the bytes as UTF-8, so the language texts have to be in that
        // encoding for accented and non-Latin letters to come out right.
        const QString text = QString::fromStdString(LanguageText(e.Id));
        switch (e.Kind) {
        // The title row has no widget to work on; the text goes to the form itself, as the
        // std::string that LanguageText gives and not as the converted QString.
        case tkTitle: SetCaption(LanguageText(e.Id)); break;
        case tkCaption: SetCaptionText(e.Widget, text); break;
        // The widget is used without a null test, so the null entry is allowed for the title kind
        // alone. An empty text leaves the control without a tool tip.
        case tkHint: e.Widget->setToolTip(text); break;
        }
    }
    // The status line shows its text in the new language at once, not at
    // the link's next event.
    if (StatusId != 0) ShowStatusText(StatusId, StatusColour);
    // So does the Measure group's line about raw codes.
    RefreshMeasure();
}
