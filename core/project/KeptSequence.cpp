#include "core/project/KeptSequence.h"

#include <new>

#include "core/records/QuirnRecord.h"
#include "core/records/SequenceFrames.h"
#include "core/settings/Preferences.h"
#include "core/tags/LoadReport.h"
#include "core/tags/TagStream.h"
#include "platform/base/Exception.h"
#include "platform/base/Files.h"

std::unique_ptr<VRecord> ReadKeptSequence(TStream& stream, const std::string& fileName)
{
    try {
        stream.SetPosition(0);
        byte marker[sizeof SequenceFileMarker];
        if (stream.Read(marker, sizeof marker) != int(sizeof marker) ||
            !BytesEqual(marker, SequenceFileMarker, sizeof marker))
            return nullptr;
        auto record = std::make_unique<VQuirnRecord>();
        const bool whole = ReadSequenceFrames(stream, Preferences.ConnectionPrefs.ExternalRecord != 0, record->Frames);
        stream.Seek(0, soFromEnd);
        if (record->Frames.GetCount() == 0) return nullptr;
        if (!whole) ReportDroppedPart();
        record->Info.Name.Set(ExtractFileName(fileName));
        record->Info.Level = 1;
        record->Frames.SetCurrentIndex(0);
        record->Info.DateTime = record->GetCurrentFrame()->DateTime;
        return record;
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const Exception&) {
        return nullptr;
    }
}
