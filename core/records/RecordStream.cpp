/*
 * Writes one record to a stream, a thermogram through its own streaming writer and any other
 * stored kind as one element built in memory.
 */
#include "core/records/RecordStream.h"

#include <vector>

#include "core/records/QuirnRecord.h"
#include "core/records/RecordFactory.h"
#include "core/tags/TagStream.h"

bool WriteRecordToStream(TStream* stream, const VRecord* record)
{
    if (!stream || !record) return false;
    try {
        if (record->Info.Type == rtQuirn) {
            const auto* thermogram = dynamic_cast<const VQuirnRecord*>(record);
            return thermogram && thermogram->WriteToStream(stream);
        }
        // Size 0 means a kind that is not stored; otherwise building and writing must both report
        // exactly this size.
        const int size = GetRecordTagSize(record);
        if (size == 0) return false;
        std::vector<byte> buffer(static_cast<std::size_t>(size));
        return MakeRecordTag(record, buffer.data(), size) == size &&
               WriteTagToStream(stream, buffer.data()) == std::uint32_t(size);
    } catch (...) {
        return false;
    }
}
