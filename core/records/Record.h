#pragma once
// The plain base of every project item. Stored kinds also derive from
// VTagObject; the Type of Info names the concrete class.
#include <cstddef>

#include "core/records/RecordInfo.h"

class VRecord {
public:
    // Virtual so that owners destroy any kind through this base.
    virtual ~VRecord() = default;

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
