#pragma once
// Steps that every stored record kind shares when it reads or writes its
// RECORD element.
#include <array>
#include <cstdint>

#include "core/records/RecordInfo.h"
#include "core/tags/LoadReport.h"
#include "core/tags/TagObject.h"
#include "core/tags/TagWriter.h"
#include "core/tags/Tags.h"

// The record info of a RECORD element read into info; false for a null
// element, another tag, a missing or unreadable RECORDINFO or a type other
// than the one wanted. The type of info is type afterwards in every case.
// The record's children are accounted for: the reader asks for its other
// parts first.
bool ReadRecordInfoOf(const byte* element, VRecordInfo& info, std::uint16_t type);

// Reads a part of a record element (null: missing) with its reader. A
// part there that the reader refuses is left out and told by its tag; the
// searches inside the part, or the record's search that met its damaged
// length, may have counted its damage already, and it is counted once.
// False when the part was not read.
bool ReadRecordPart(VTagObject& reader, const byte* element, const byte* part, std::uint32_t tag);

// The searches for the parts a record needs. A part missing from a record
// that met no other damage is a record of another make, refused as a
// whole; in a record that met damage (a child not taken, a part refused,
// a damaged length) the part stood among the damaged bytes: it is told,
// and the record goes on without it. Asked once the record's parts are
// read and its children accounted for.
class VNeededParts {
public:
    VNeededParts() : dropped_(DroppedSoFar()) {}
    const byte* operator()(const byte* element, std::uint32_t tag)
    {
        if (!element) return nullptr;
        const byte* part = FindSalvagedPart(element, tag);
        if (!part && missing_ < missed_.size()) missed_[missing_++] = tag;
        return part;
    }
    // A needed part that the reader found missing otherwise.
    void Missed(std::uint32_t tag)
    {
        if (missing_ < missed_.size()) missed_[missing_++] = tag;
    }
    bool Refused() const
    {
        if (missing_ == 0) return false;
        if (DroppedSoFar() == dropped_) return true;
        for (std::size_t i = 0; i < missing_; ++i) ReportDamagedPart(missed_[i]);
        return false;
    }

private:
    int dropped_;
    std::size_t missing_ = 0;
    std::array<std::uint32_t, 4> missed_{};
};

// Starts a RECORD of size bytes with its record info; the caller goes on
// with the record's own parts and finishes the writer.
inline TagWriter& BeginRecordElement(TagWriter& w, int size, const VRecordInfo& info)
{
    return w.Header(Tag::RECORD, std::uint32_t(size)).Object(info);
}
