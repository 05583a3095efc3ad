#pragma once
// A link from the project to an outside file, opened through the desktop's
// document handler.
#include "core/records/Record.h"
#include "core/tags/TagObject.h"
#include "core/tags/TextField.h"

constexpr int FileLinkNameSize = 1024;

// RECORD { RECORDINFO, LINK { LNK_FILENAME with the whole 1024-byte field } }.
class VFileLinkRecord : public VRecord {
public:
    TextField<FileLinkNameSize> FileName;

    VFileLinkRecord() { Clear(); }

    // No path; the record info is kept.
    void Clear() override;
    // A LINK without LNK_FILENAME reads as an empty path.
    bool ReadTag(const byte* element) override;
    int GetSize() const override { return int(sizeof(*this)); }
    int GetTagSize() const override;
    int MakeTag(byte* dest, int room) const override;
};
