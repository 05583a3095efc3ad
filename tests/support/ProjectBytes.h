#pragma once
// Byte builders for project files: RECORD elements of records with their
// levels, the signature, and a file's bytes; the places of a loaded file's
// items and frames in its bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/project/ProjectDocument.h"
#include "core/records/ProjectRecord.h"
#include "core/records/QuirnRecord.h"
#include "core/records/RecordFactory.h"
#include "core/records/TextRecords.h"
#include "core/tags/TagStream.h"
#include "core/tags/Tags.h"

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

    // The file's bytes from that offset on, as the tag readers take them.
    static const byte* BytesAt(const std::string& bytes, std::size_t offset)
    {
        return reinterpret_cast<const byte*>(bytes.data()) + offset;
    }

    // The offsets of the elements from `from` to `end`, walked by their
    // own lengths up to the first that does not fit.
    static std::vector<std::size_t> ChildOffsets(const std::string& file, std::size_t from, std::size_t end)
    {
        std::vector<std::size_t> children;
        for (std::size_t at = from; at + 8 <= end;) {
            const std::uint32_t length = TagGetLength(BytesAt(file, at));
            if (length < 8 || at + length > end) break;
            children.push_back(at);
            at += length;
        }
        return children;
    }

    static std::vector<byte> ElementBytes(const VRecord& record)
    {
        std::vector<byte> bytes(std::size_t(GetRecordTagSize(&record)));
        MakeRecordTag(&record, bytes.data(), int(bytes.size()));
        return bytes;
    }
    // An item of a file with its place in the file's bytes and, for a
    // thermogram, its frames' samples and places.
    struct ItemPlace {
        std::uint16_t type;
        std::string name;
        std::size_t at, end;
        std::vector<VSamplePlane> frames;
        std::vector<std::pair<std::size_t, std::size_t>> frameBytes;
    };

    // The items of `document`, loaded whole from `bytes`, in the file's order.
    static std::vector<ItemPlace> ItemPlaces(const VProjectDocument& document, const std::string& bytes)
    {
        const auto* file = reinterpret_cast<const byte*>(bytes.data());
        std::vector<ItemPlace> items;
        std::size_t at = 8;
        for (VProjectItem* i = document.First(); i && at + 8 <= bytes.size(); i = VProjectDocument::Next(i)) {
            ItemPlace item{i->Type(), i->Record()->Info.Name.Text(), at, at + TagGetLength(file + at), {}, {}};
            if (const auto* q = dynamic_cast<const VQuirnRecord*>(i->Record())) {
                for (int f = 0; f < q->Frames.GetCount(); ++f) item.frames.push_back(q->Frames.GetFrame(f)->Samples);
                const byte* list = TagFindChild(file + at, Tag::FRAMESLIST, false);
                for (const byte* f = TagFirstChild(list); f; f = TagNextChild(list, f))
                    item.frameBytes.push_back({std::size_t(f - file), std::size_t(f - file) + TagGetLength(f)});
            }
            at = item.end;
            items.push_back(std::move(item));
        }
        return items;
    }

    // A standalone copy of a record through its element.
    static std::unique_ptr<VRecord> Copy(VRecord& record)
    {
        return CreateRecordFromTag(ElementBytes(record).data(), nullptr);
    }
};
