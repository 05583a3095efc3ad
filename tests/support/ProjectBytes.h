#pragma once
// Byte builders for project files: RECORD elements of records with their
// levels, the signature, and a file's bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/records/ProjectRecord.h"
#include "core/records/RecordFactory.h"
#include "core/records/TextRecords.h"
#include "core/tags/TagStream.h"

struct ProjectBytes {
    static std::string FileBytes(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The RECORD element of a record with its level set.
    static std::string Element(VRecord& record, std::uint32_t level)
    {
        record.Info.Level = level;
        std::string bytes(std::size_t(GetRecordTagSize(&record)), '\0');
        EXPECT_EQ(MakeRecordTag(&record, reinterpret_cast<byte*>(bytes.data()), int(bytes.size())), int(bytes.size()));
        return bytes;
    }

    template <class R>
    static std::string ItemElement(const std::string& name, std::uint32_t level)
    {
        R record;
        record.Info.Name.Set(name);
        return Element(record, level);
    }

    static std::string Root(const std::string& name = "Plant") { return ItemElement<VProjectRecord>(name, 0); }
    static std::string Folder(const std::string& name, std::uint32_t level)
    {
        return ItemElement<VFolderRecord>(name, level);
    }
    static std::string Text(const std::string& name, std::uint32_t level)
    {
        return ItemElement<VPlainTextRecord>(name, level);
    }
    static std::string Signature() { return std::string(ProjectSignature, 8); }

    static std::vector<byte> ElementBytes(const VRecord& record)
    {
        std::vector<byte> bytes(std::size_t(GetRecordTagSize(&record)));
        MakeRecordTag(&record, bytes.data(), int(bytes.size()));
        return bytes;
    }
    // A standalone copy of a record through its element.
    static std::unique_ptr<VRecord> Copy(VRecord& record)
    {
        return CreateRecordFromTag(ElementBytes(record).data(), nullptr);
    }
};
