// The voice-memo commands of the thermogram view's pop-up menu.
#include "core/records/QuirnRecord.h"
#include "core/text/LanguageList.h"
#include "platform/forms/Services.h"
#include "view/MDIChild.h"

void TMDIChild::VImageAudioPlayItemClick()
{
    const VQuirnRecord* record = GetSelectedRecord();
    if (!record || !record->Audio.HasSamples()) return;
    if (WindowRegistry.PlayVoiceMemo) WindowRegistry.PlayVoiceMemo();
}

void TMDIChild::VImageAudioRemoveItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record || !record->Audio.HasSamples()) return;
    if (Services().Messages().MessageBox(LanguageText(9920319), "QUIRN", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
    record->Audio.Clear();
    Modified = true;
    Refresh(rfAll);
}
