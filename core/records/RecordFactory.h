#pragma once
// Turns a stored RECORD element into the record object of its kind, and
// writes any stored record through its element side.
#include <cstdint>
#include <memory>

#include "core/records/Record.h"
#include "core/tags/TagObject.h"

// The kinds that are stored in project files: 0, 2, 32, 33, 64 and 128.
bool IsStoredRecordType(std::uint16_t type);

// A new record read from a RECORD element, or null. The type code comes from
// RECORDINFO/RI_TYPE; when it is found it is stored through `type` (if not
// null), also when no record results (an unknown kind, an unreadable record).
// A null element, another tag or a missing type code leaves *type alone.
// Never throws: a record that fails or throws while reading is destroyed.
std::unique_ptr<VRecord> CreateRecordFromTag(const byte* element, std::uint16_t* type);

// GetTagSize and MakeTag of a stored record as its Info.Type names it; 0 for
// null, for a type that is not stored (1 included) and for a record object
// that has no element side.
int GetRecordTagSize(const VRecord* record);
int MakeRecordTag(const VRecord* record, byte* dest, int room);

// A new T filled by its ReadTag from element, or null when ReadTag fails.
// The factory's step for each kind; exceptions pass to the caller.
template <class T>
std::unique_ptr<VRecord> ReadNewRecord(const byte* element)
{
    auto record = std::make_unique<T>();
    if (!record->ReadTag(element)) return nullptr;
    return record;
}
