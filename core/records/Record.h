#pragma once
// The plain base of every project item. Stored kinds also derive from
// VTagObject; the Type of Info names the concrete class.
#include "core/records/RecordInfo.h"

class VRecord {
public:
    // Virtual so that owners destroy any kind through this base.
    virtual ~VRecord() = default;

    VRecordInfo Info;

protected:
    VRecord() = default;
    VRecord(const VRecord&) = default;
    VRecord& operator=(const VRecord&) = default;
};
