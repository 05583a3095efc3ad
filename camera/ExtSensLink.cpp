// The camera window's side of the external sensors: the module opens with
// each link and its readings are kept for the frames.
#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "platform/base/Clock.h"

void TQM2ConnectForm::StartExtSensors()
{
    if (!ExtSensThread) return;
    // A copy: a later change of the settings waits for the next link.
    const ExternalSensorPrefs prefs = Preferences.ExtSensorPrefs;
    if (ExtSensThread->OpenPort(prefs)) ExtSensThread->ConfigureModule();
}

void TQM2ConnectForm::SetExternalValues(const float* values, int count)
{
    if (!values) return;
    for (int i = 0; i < 2 && i < count; ++i) ExtSensorValues[i] = values[i];
    extSensorsTime_ = GetTickCount();
    // The panel follows every reading, frames or none.
    RefreshExternal();
}
