#pragma once
// Steps that every stored record kind shares when it reads or writes its
// RECORD element.
#include <cstdint>

#include "core/records/RecordInfo.h"
#include "core/tags/LoadReport.h"
#include "core/tags/TagObject.h"
#include "core/tags/TagWriter.h"
#include "core/tags/Tags.h"

// The record info of a RECORD element read into info; false for a null
// element, another tag, a missing or unreadable RECORDINFO or a type other
// than the one wanted. The type of info is type afterwards in every case.
bool ReadRecordInfoOf(const byte* element, VRecordInfo& info, std::uint16_t type);

// Reads a part of a record (null: missing) with its reader. A part there
// that the reader refuses is left out and told by its tag, with the text
// id of what the user sees for want of it (0 for nothing to add); the
// searches inside the part, or the record's search that met its damaged
// length, may have counted its damage already, and it is counted once.
// False when the part was not read.
bool ReadRecordPart(VTagObject& reader, const byte* part, std::uint32_t tag, int effect);

// The searches for the parts a record needs: a part missing because its
// own tag or length was damaged (told as left out) lets the record go on
// without it, and so do the parts inside it; missing otherwise, it costs
// the record.
struct VNeededParts {
    bool Refused = false;
    const byte* operator()(const byte* element, std::uint32_t tag)
    {
        if (!element) return nullptr;
        bool told = false;
        const byte* part = FindSalvagedPart(element, tag, &told);
        Refused = Refused || (!part && !told);
        return part;
    }
};

// Starts a RECORD of size bytes with its record info; the caller goes on
// with the record's own parts and finishes the writer.
inline TagWriter& BeginRecordElement(TagWriter& w, int size, const VRecordInfo& info)
{
    return w.Header(Tag::RECORD, std::uint32_t(size)).Object(info);
}
