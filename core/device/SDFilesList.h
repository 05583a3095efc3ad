#pragma once
// The list of files on a camera's memory card, as the camera sends it.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/tags/TagObject.h"
#include "core/tags/TextField.h"
#include "platform/base/DateTime.h"

// The SD_FILEINFO element (60 bytes) holds SDFI_NAME with the 16 bytes of
// the name field, SDFI_SIZE and SDFI_DATETIME.
class VSDFileInfo : public VTagObject {
public:
    static constexpr int TagSize = 60;

    // The camera's bytes as they came, so that the file can be asked for by
    // the same name; Name.Text() is for display. Whoever turns it into a
    // local file name checks it there.
    TextField<16> Name;
    std::uint32_t Size;
    TDateTime DateTime;

    VSDFileInfo() { Clear(); }

    void Clear() override;
    // Missing leaves keep their cleared values; the name keeps at most its
    // first 15 bytes.
    bool ReadTag(const byte* element) override;
    int GetSize() const override { return int(sizeof(VSDFileInfo)); }
    int GetTagSize() const override { return TagSize; }
    int MakeTag(byte* dest, int room) const override;
};

// The SD_FILESLIST element holds an SD_FILEINFO per file in list order.
class VSDFilesList : public VTagObject {
public:
    // The most files whose element length an int still expresses.
    static constexpr int MaxFiles = (0x7fffffff - 8) / VSDFileInfo::TagSize;

    VSDFilesList() = default;

    void Clear() override;
    // Reads every SD_FILEINFO child, skipping any other child.
    bool ReadTag(const byte* element) override;
    int GetSize() const override { return 0; }
    int GetTagSize() const override { return 8 + VSDFileInfo::TagSize * GetCount(); }
    int MakeTag(byte* dest, int room) const override;

    int GetCount() const { return int(files_.size()); }
    // Null outside 0..count - 1.
    VSDFileInfo* GetFile(int index);
    const VSDFileInfo* GetFile(int index) const;
    // Appends a copy; false when the list is full.
    bool Add(const VSDFileInfo& file);

private:
    std::vector<std::unique_ptr<VSDFileInfo>> files_;
};
