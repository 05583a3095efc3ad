#pragma once
// Steps that every stored record kind shares when it reads or writes its
// RECORD element.
#include <cstdint>

#include "core/records/RecordInfo.h"
#include "core/tags/TagWriter.h"
#include "core/tags/Tags.h"

// The record info of a RECORD element read into info; false for a null
// element, another tag, a missing or unreadable RECORDINFO or a type other
// than the one wanted. The type of info is type afterwards in every case.
bool ReadRecordInfoOf(const byte* element, VRecordInfo& info, std::uint16_t type);

// Starts a RECORD of size bytes with its record info; the caller goes on
// with the record's own parts and finishes the writer.
inline TagWriter& BeginRecordElement(TagWriter& w, int size, const VRecordInfo& info)
{
    return w.Header(Tag::RECORD, std::uint32_t(size)).Object(info);
}
