#include "core/project/KeptLeaves.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "core/records/QuirnRecord.h"
#include "core/records/RecordFactory.h"
#include "core/tags/LoadReport.h"
#include "core/tags/Tags.h"

namespace {

// A leaf of an item's own parts: the tags records are written with (the
// project's groups 0x01 and 0x02), frames, items and the level aside.
// Camera orders share the vocabulary but are never stored in an item.
bool ItemLeafTag(std::uint32_t id)
{
    const std::uint32_t group = id >> 24, family = id & 0xFFFF0000u;
    return (group == 0x01 || group == 0x02) && family != (Tag::FRAME & ~TagContainerBit) &&
           family != (Tag::FRAMESLIST & ~TagContainerBit) && id != Tag::RI_LEVEL && TagIsKnown(id);
}

// The bytes the record writes, frames aside.
std::string Written(const VRecord& record)
{
    std::string bytes;
    const auto append = [&bytes](const VTagObject& part) {
        const int n = part.GetTagSize();
        if (n <= 0) return;
        const std::size_t at = bytes.size();
        bytes.resize(at + std::size_t(n));
        if (part.MakeTag(reinterpret_cast<byte*>(bytes.data() + at), n) != n) bytes.resize(at);
    };
    if (const auto* q = dynamic_cast<const VQuirnRecord*>(&record)) {
        for (const VTagObject* part : q->PartsBeforeFrames()) append(*part);
        return bytes;
    }
    const int n = GetRecordTagSize(&record);
    if (n <= 0) return bytes;
    bytes.resize(std::size_t(n));
    if (MakeRecordTag(&record, reinterpret_cast<byte*>(bytes.data()), n) != n) bytes.clear();
    return bytes;
}

using Leaves = std::unordered_multimap<std::uint32_t, const byte*>;

// Every leaf of the sound elements in the `size` bytes at `p`, by tag.
void CollectLeaves(const byte* p, std::size_t size, Leaves& leaves)
{
    std::size_t at = 0;
    while (size - at >= std::size_t(TagHeaderSize)) {
        const std::uint32_t length = TagGetLength(p + at);
        if (length < std::uint32_t(TagHeaderSize) || length > size - at) return;
        if (TagIsContainer(TagGetId(p + at)))
            CollectLeaves(p + at + TagHeaderSize, length - TagHeaderSize, leaves);
        else
            leaves.emplace(TagGetId(p + at), p + at);
        at += length;
    }
}

// Whether a leaf written with the tag of `leaf` holds its value; the one
// that does is taken, so that each leaf written stands for one in the file.
// A word must agree. A longer value, a text or a table, may come back as
// its reader made it of damaged bytes (a text cut short, or taken in
// another encoding): one written with its tag keeps it.
bool Kept(Leaves& written, const byte* leaf)
{
    const auto [from, to] = written.equal_range(TagGetId(leaf));
    for (auto w = from; w != to; ++w) {
        const std::size_t value = TagGetLength(leaf) - TagHeaderSize;
        if (value > 4 || TagGetLength(w->second) - TagHeaderSize > 4 ||
            (value == TagGetLength(w->second) - TagHeaderSize &&
             std::memcmp(leaf + TagHeaderSize, w->second + TagHeaderSize, value) == 0)) {
            written.erase(w);
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::uint32_t> LeavesLeftOut(const byte* bytes, std::size_t size, const VRecord& record)
{
    std::vector<std::uint32_t> groups;
    const std::string written = Written(record);
    Leaves kept;
    CollectLeaves(reinterpret_cast<const byte*>(written.data()), written.size(), kept);
    std::size_t at = 0;
    while (size - at >= std::size_t(TagHeaderSize)) {
        const byte* p = bytes + at;
        const std::uint32_t id = TagGetId(p), length = TagGetLength(p);
        // A frame that fits is passed whole: its leaves are counted with
        // the frames, and its planes are no leaves.
        if (id == Tag::FRAME && length >= std::uint32_t(TagHeaderSize) && length <= size - at) {
            at += length;
            continue;
        }
        if (TagIsContainer(id) || length < std::uint32_t(TagHeaderSize) || length > size - at || !ItemLeafTag(id)) {
            ++at;
            continue;
        }
        if (Kept(kept, p)) {
            at += length;
            continue;
        }
        const std::uint32_t group = DamagedPartGroup(id);
        if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
        ++at;
    }
    return groups;
}
