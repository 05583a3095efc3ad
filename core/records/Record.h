#pragma once
// The base of every project item: a tagged object, written by the stored
// kinds; the Type of Info names the concrete class. One polymorphic base
// keeps one table pointer in each record, where a project may hold a
// million folders.
#include <cstddef>

#include "core/records/RecordInfo.h"
#include "core/tags/TagObject.h"

class VRecord : public VTagObject {
public:

    // Records of a few dozen bytes (folders, project roots) come from pools
    // of their size (TSlabPool), without the heap's header and rounding: a
    // project may hold a million folders. Larger ones come from the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* record, std::size_t size);

    VRecordInfo Info;

protected:
    VRecord() = default;
    VRecord(const VRecord&) = default;
    VRecord& operator=(const VRecord&) = default;
};
