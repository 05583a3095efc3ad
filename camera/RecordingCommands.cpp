// The recording group and the lamps: how captures are taken (settings
// stored at once, clamped to their limits), the output project, Start,
// Single and Stop, and the two lamps switched by hand.
#include <algorithm>

#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Units.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Services.h"
#include "view/WindowRegistry.h"

namespace {

// Lamp values in milliseconds as the camera takes them.
constexpr std::uint32_t kLampOnWithoutLimit = 0xFFFFFFFFu;
constexpr std::uint32_t kLamp2PulseMs = 100;

}  // namespace

// The widgets must exist before this runs, since the loops and the Tag properties go through their
// pointers. Boxes, lists and radio buttons are bound to clicked and activated, which Qt emits for
// the user's actions and not for setChecked or setCurrentIndex, so a refresh that sets them from
// code does not come back into these handlers.
void TQM2ConnectForm::WireRecordingCommands()
{
    // Tag holds the value that RecModeRBClick stores as RecordMode: 1 for a single image, 0 for a
    // sequence. A button without the property would read as 0 and so pass for the sequence.
    RecSingleModeRB->setProperty("Tag", 1);
    RecSequenceModeRB->setProperty("Tag", 0);
    for (QRadioButton* rb : {RecSingleModeRB, RecSequenceModeRB})
        Bind(rb, &QRadioButton::clicked, this, [this, rb](bool) { RecModeRBClick(rb); });
    Bind(RecFPSCB, &QComboBox::activated, this, [this](int) { RecFPSCBChange(); });
    OnCommit(RecLengthEdit, [this] { RecLengthEditExit(); });
    Bind(RecIntervalCB, &QCheckBox::clicked, this, [this](bool) { RecIntervalCBClick(); });
    OnCommit(RecIntervalEdit, [this] { RecIntervalEditExit(); });
    Bind(RecImagesCB, &QCheckBox::clicked, this, [this](bool) { RecImagesCBClick(); });
    OnCommit(RecImagesEdit, [this] { RecImagesEditExit(); });
    Bind(RecTriggerLowCB, &QCheckBox::clicked, this, [this](bool) { RecTriggerLowCBClick(); });
    Bind(RecTriggerHighCB, &QCheckBox::clicked, this, [this](bool) { RecTriggerHighCBClick(); });
    for (QLineEdit* edit : {RecTriggerLowEdit, RecTriggerHighEdit})
        OnCommit(edit, [this, edit] { RecTriggerAnyEditExit(edit); });
    Bind(RecAddPhotoCB, &QCheckBox::clicked, this, [this](bool) { RecAddPhotoCBClick(); });
    Bind(RecMakeNUCCB, &QCheckBox::clicked, this, [this](bool) { RecMakeNUCCBClick(); });
    Bind(ExternalRecordCB, &QCheckBox::clicked, this, [this](bool) { ExternalRecordCBClick(); });
    for (QCheckBox* box : {Lamp1UseCB, Lamp2UseCB})
        Bind(box, &QCheckBox::clicked, this, [this, box](bool) { LampAnyUseCBClick(box); });
    for (QLineEdit* edit : {Lamp1OnTimeEdit, Lamp2OnTimeEdit, Lamp1DelayEdit, Lamp2DelayEdit})
        OnCommit(edit, [this, edit] { LampAnyEditExit(edit); });
    Bind(RecOutputCB, &QComboBox::activated, this, [this](int) { RecOutputCBChange(); });
    for (QPushButton* b : {RecStartBtn, RecSingleBtn, RecStopBtn})
        Bind(b, &QPushButton::clicked, this, [this, b](bool) { RecAnyBtnClick(b); });
    Bind(Lamp1SwitchBtn, &QPushButton::clicked, this, [this](bool) { Lamp1SwitchBtnClick(); });
    Bind(Lamp2SwitchBtn, &QPushButton::clicked, this, [this](bool) { Lamp2SwitchBtnClick(); });
}

// Qt emits clicked again for a radio button that is already selected, so an unchanged mode returns
// before the refresh.
void TQM2ConnectForm::RecModeRBClick(QRadioButton* sender)
{
    if (!sender) return;
    ConnectionPrefs& p = Preferences.ConnectionPrefs;
    const byte mode = byte(sender->property("Tag").toInt());
    if (p.RecordMode == mode) return;
    p.RecordMode = mode;
    RefreshAll();
}

// The position in the list is stored, not a rate, so a stored setting keeps its meaning only as
// long as the order of the items does.
void TQM2ConnectForm::RecFPSCBChange()
{
    Preferences.ConnectionPrefs.FrameRateIndex = RecFPSCB->currentIndex();
    RefreshAll();
}

// When TypedInt gives no number the stored length stays, but the refresh still runs. A number out
// of range is moved to the nearest limit: 1 is stored as 2, and 20000 as 10000.
void TQM2ConnectForm::RecLengthEditExit()
{
    int v = 0;
    if (TypedInt(RecLengthEdit, v)) Preferences.ConnectionPrefs.SequenceLength = std::clamp(v, 2, 10000);
    RefreshAll();
}

void TQM2ConnectForm::RecIntervalCBClick()
{
    if (StoreChange(Preferences.ConnectionPrefs.RecordAtInterval, RecIntervalCB->isChecked())) RefreshAll();
}

// The shortest interval here is half a second, so a typed 0.2 is stored as 0.5. The camera's own
// recording dialog has separate limits.
void TQM2ConnectForm::RecIntervalEditExit()
{
    float v = 0;
    if (TypedFloat(RecIntervalEdit, v)) Preferences.ConnectionPrefs.RecordInterval = std::clamp(v, 0.5f, 3600.0f);
    RefreshAll();
}

void TQM2ConnectForm::RecImagesCBClick()
{
    if (StoreChange(Preferences.ConnectionPrefs.LimitImageCount, RecImagesCB->isChecked())) RefreshAll();
}

// Zero does not mean "no limit" here: it is raised to 1. Whether the count applies at all is the
// separate LimitImageCount setting.
void TQM2ConnectForm::RecImagesEditExit()
{
    int v = 0;
    if (TypedInt(RecImagesEdit, v)) Preferences.ConnectionPrefs.ImageCount = std::clamp(v, 1, 1000);
    RefreshAll();
}

void TQM2ConnectForm::RecTriggerLowCBClick()
{
    if (StoreChange(Preferences.ConnectionPrefs.TriggerLowOn, RecTriggerLowCB->isChecked())) RefreshAll();
}

void TQM2ConnectForm::RecTriggerHighCBClick()
{
    if (StoreChange(Preferences.ConnectionPrefs.TriggerHighOn, RecTriggerHighCB->isChecked())) RefreshAll();
}

// Serves both trigger edits. The typed value is converted from the display unit before it is
// clamped, so the limits of -32 and 1800 hold in Celsius whatever unit is shown, and the stored
// level does not depend on a later change of unit.
void TQM2ConnectForm::RecTriggerAnyEditExit(QLineEdit* sender)
{
    ConnectionPrefs& p = Preferences.ConnectionPrefs;
    float v = 0;
    if ((sender == RecTriggerLowEdit || sender == RecTriggerHighEdit) && TypedFloat(sender, v)) {
        const float celsius =
            std::clamp(ConvertTemperature(v, Preferences.GeneralPrefs.TempUnit, tuCelsius), -32.0f, 1800.0f);
        (sender == RecTriggerLowEdit ? p.TriggerLow : p.TriggerHigh) = celsius;
    }
    RefreshAll();
}

void TQM2ConnectForm::RecAddPhotoCBClick()
{
    if (StoreChange(Preferences.ConnectionPrefs.AddPhoto, RecAddPhotoCB->isChecked())) RefreshAll();
}

void TQM2ConnectForm::RecMakeNUCCBClick()
{
    if (StoreChange(Preferences.ConnectionPrefs.MakeNuc, RecMakeNUCCB->isChecked())) RefreshAll();
}

void TQM2ConnectForm::ExternalRecordCBClick()
{
    if (StoreChange(Preferences.ConnectionPrefs.ExternalRecord, ExternalRecordCB->isChecked())) RefreshAll();
}

// An unknown sender gives -1, and the test for it stands before StoreChange so that UseLamp is
// never indexed with it.
void TQM2ConnectForm::LampAnyUseCBClick(QCheckBox* sender)
{
    ConnectionPrefs& p = Preferences.ConnectionPrefs;
    const int lamp = sender == Lamp1UseCB ? 0 : sender == Lamp2UseCB ? 1 : -1;
    if (lamp >= 0 && StoreChange(p.UseLamp[lamp], sender->isChecked())) RefreshAll();
}

// Finds the setting that belongs to the edit first, so the four edits share one parse and one
// range of 0 to 600. An unknown sender leaves the pointer null, and then only the refresh runs.
void TQM2ConnectForm::LampAnyEditExit(QLineEdit* sender)
{
    ConnectionPrefs& p = Preferences.ConnectionPrefs;
    float* setting = sender == Lamp1OnTimeEdit   ? &p.LampOnTime[0]
                     : sender == Lamp2OnTimeEdit ? &p.LampOnTime[1]
                     : sender == Lamp1DelayEdit  ? &p.LampDelay[0]
                     : sender == Lamp2DelayEdit  ? &p.LampDelay[1]
                                                 : nullptr;
    float v = 0;
    if (setting && TypedFloat(sender, v)) *setting = std::clamp(v, 0.0f, 600.0f);
    RefreshAll();
}

// No selection, an unset ProjectWindows or a name that no window carries all end with a null
// output.
void TQM2ConnectForm::RecOutputCBChange()
{
    // The project by its file name, whole and case-sensitive; of several
    // with that name the last.
    TMDIChild* output = nullptr;
    if (RecOutputCB->currentIndex() >= 0 && WindowRegistry.Main.ProjectWindows) {
        const std::string name = RecOutputCB->currentText().toStdString();
        for (TMDIChild* window : WindowRegistry.Main.ProjectWindows())
            if (window->FileName == name) output = window;
    }
    // The pointer and the flag are set together, so outputChosen_ is true only when this choice
    // found a window.
    OutputWindow = output;
    outputChosen_ = output != nullptr;
    RefreshAll();
}

// Stop is handled before the memory check, so a running capture can still be ended when the
// projects have reached the limit. A size equal to CaptureMemoryLimit already refuses a start, and
// without a ProjectsMemorySize function there is no check. Single and Start differ only in the
// flag passed on.
void TQM2ConnectForm::RecAnyBtnClick(QPushButton* sender)
{
    if (sender == RecStopBtn) {
        StopRecording();
        return;
    }
    const auto& memory = WindowRegistry.Main.ProjectsMemorySize;
    if (memory && memory() >= CaptureMemoryLimit) {
        Services().Messages().MessageBox(LanguageText(5511389), "QUIRN", MB_OK | MB_ICONSTOP);
        return;
    }
    StartRecording(sender == RecSingleBtn);
}

// Qt changes the checked state before it emits clicked, so isChecked gives the state the user has
// just asked for. Pressed sends the value without limit, released sends 0.
void TQM2ConnectForm::Lamp1SwitchBtnClick()
{
    SendLampSwitch(Lamp1SwitchBtn->isChecked() ? kLampOnWithoutLimit : 0, 0);
    RefreshLamps();
}

// The order carries a value for both lamps, so lamp 1's present state is sent again with the
// pulse; a plain 0 in its place would be the value that switches lamp 1 off. Lamp 2 is not held:
// each click sends one pulse of 100 ms, whatever its button shows.
void TQM2ConnectForm::Lamp2SwitchBtnClick()
{
    SendLampSwitch(Lamp1SwitchBtn->isChecked() ? kLampOnWithoutLimit : 0, kLamp2PulseMs);
    RefreshLamps();
}
