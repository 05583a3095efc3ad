#pragma once
// The project item at the root of every project and the folders that group
// items: records of their record info alone, stored as RECORD { RECORDINFO }.
#include "core/records/Record.h"
#include "core/tags/TagObject.h"

class VProjectRecord : public VRecord {
public:
    VProjectRecord() { Clear(); }

    // Clears the record info too: a new project gets a new date.
    void Clear() override;
    // False unless the record info says type 0.
    bool ReadTag(const byte* element) override;
    int GetSize() const override { return int(sizeof(*this)); }
    int GetTagSize() const override;
    int MakeTag(byte* dest, int room) const override;
};

class VFolderRecord : public VRecord {
public:
    VFolderRecord() { Clear(); }

    // Keeps name, date, level and parameters.
    void Clear() override;
    // False unless the record info says type 128.
    bool ReadTag(const byte* element) override;
    int GetSize() const override { return int(sizeof(*this)); }
    int GetTagSize() const override;
    int MakeTag(byte* dest, int room) const override;
};
