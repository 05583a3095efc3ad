// Playing the voice memo from the thermogram view's pop-up menu.
#include "core/records/QuirnRecord.h"
#include "view/MDIChild.h"

void TMDIChild::VImageAudioPlayItemClick()
{
    const VQuirnRecord* record = GetSelectedRecord();
    if (!record || !record->Audio.HasSamples()) return;
    if (WindowRegistry.PlayVoiceMemo) WindowRegistry.PlayVoiceMemo();
}
