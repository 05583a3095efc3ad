#include "core/project/KeptLeaves.h"

#include <algorithm>
#include <cstring>
#include <string>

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
    const auto append = [&bytes](const auto& part) {
        const int n = part.GetTagSize();
        if (n <= 0) return;
        const std::size_t at = bytes.size();
        bytes.resize(at + std::size_t(n));
        if (part.MakeTag(reinterpret_cast<byte*>(bytes.data() + at), n) != n) bytes.resize(at);
    };
    // The kind names the record's class, as the loader made it.
    if (record.Info.Type == rtQuirn || record.Info.Type == rtQuirnOld) {
        static_cast<const VQuirnRecord&>(record).ForEachPartBeforeFrames(append);
    } else if (IsStoredRecordType(record.Info.Type)) {
        append(record);
    }
    return bytes;
}

// The leaves written, by tag and in the order written; one taken is null.
using Leaves = std::vector<std::pair<std::uint32_t, const byte*>>;

// Every leaf of the sound elements in the `size` bytes at `p`.
void CollectLeaves(const byte* p, std::size_t size, Leaves& leaves)
{
    std::size_t at = 0;
    while (size - at >= std::size_t(TagHeaderSize)) {
        const std::uint32_t length = TagGetLength(p + at);
        if (length < std::uint32_t(TagHeaderSize) || length > size - at) return;
        if (TagIsContainer(TagGetId(p + at)))
            CollectLeaves(p + at + TagHeaderSize, length - TagHeaderSize, leaves);
        else
            leaves.emplace_back(TagGetId(p + at), p + at);
        at += length;
    }
}

// Whether the leaf `written` holds the value of `leaf`, written with its tag:
// a word must agree; a longer value, a text or a table, may come back as
// its reader made it of damaged bytes (a text cut short, or taken in
// another encoding).
bool Holds(const byte* written, const byte* leaf)
{
    const std::size_t value = TagGetLength(leaf) - TagHeaderSize, own = TagGetLength(written) - TagHeaderSize;
    return TagGetId(written) == TagGetId(leaf) &&
           (value > 4 || own > 4 || (value == own && std::memcmp(leaf + TagHeaderSize, written + TagHeaderSize, value) == 0));
}

// Whether a leaf written holds the value of `leaf`; the one that does is
// taken, so that each leaf written stands for one in the file.
bool Kept(Leaves& written, const byte* leaf)
{
    const std::uint32_t id = TagGetId(leaf);
    auto w = std::lower_bound(written.begin(), written.end(), id,
                              [](const auto& entry, std::uint32_t tag) { return entry.first < tag; });
    for (; w != written.end() && w->first == id; ++w)
        if (w->second && Holds(w->second, leaf)) {
            w->second = nullptr;
            return true;
        }
    return false;
}

}  // namespace

std::vector<std::uint32_t> LeavesLeftOut(const byte* bytes, std::size_t size, const VRecord& record)
{
    std::vector<std::uint32_t> groups;
    const std::string written = Written(record);
    Leaves kept;
    kept.reserve(64);
    CollectLeaves(reinterpret_cast<const byte*>(written.data()), written.size(), kept);
    // By tag; those of one tag stay in the order written (their places).
    std::sort(kept.begin(), kept.end());
    std::size_t at = 0;
    while (size - at >= std::size_t(TagHeaderSize)) {
        const byte* p = bytes + at;
        // Every tag of an item's parts begins with its group (0x01 or 0x02,
        // a container's with its bit): most bytes are passed on that alone.
        if (const byte group = p[0] & 0x7F; group != 0x01 && group != 0x02) {
            ++at;
            continue;
        }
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
