#include "core/project/LoadAccount.h"

#include <algorithm>
#include <limits>

#include "core/project/DamagedParts.h"
#include "core/project/RecordLoader.h"
#include "core/project/WrittenFrames.h"
#include "core/tags/TagStream.h"
#include "core/tags/Tags.h"
#include "core/text/LanguageList.h"

int VLoadAccount::FramesLost() const
{
    int frames = 0;
    for (const auto& [name, count] : LostFrames) frames += count;
    return frames;
}

namespace {

// The frames an extent's bytes hold and the thermogram its read kept:
// where their counts differ, each frame written is matched by its pixels to
// one kept; those that match none were lost, but for a frame written twice,
// which counts once, and a frame put in among parts outside any frames list
// (or in an item that holds none) whose pixels the project holds: a copy of
// another's. A frame whose pixels no longer read whole is lost unless a
// frame kept matched none.
// Frames are matched within their extent: a thermogram copied in the
// project holds the same pixels as another without holding its frames.
struct ExtentFrames {
    VFramesWritten Written;
    const VFramesList* Kept = nullptr;
    int Lost = 0;

    int KeptCount() const { return Kept ? Kept->GetCount() : 0; }
};

// `progress` is called between the frames whose pixels are read;
// `keptInProject` tells whether any thermogram of the project holds a
// frame of the pixels.
void CountLost(TStream* stream, ExtentFrames& e, const std::function<bool(std::uint64_t)>& keptInProject,
               const std::function<void()>& progress)
{
    if (e.Written.Count() == e.KeptCount()) return;
    // The kept frames' pixels, each with how many frames have them left to
    // match.
    std::vector<std::pair<std::uint64_t, int>> kept;
    for (int f = 0; f < e.KeptCount(); ++f) kept.push_back({PixelsKey(*e.Kept->GetFrame(f)), 1});
    std::sort(kept.begin(), kept.end());
    std::size_t distinct = 0;
    for (std::size_t k = 0; k < kept.size(); ++k)
        if (distinct > 0 && kept[distinct - 1].first == kept[k].first)
            ++kept[distinct - 1].second;
        else
            kept[distinct++] = kept[k];
    kept.resize(distinct);
    std::int64_t unmatchedKept = e.KeptCount(), headsOnly = e.Written.Wiped;
    std::vector<std::uint64_t> matched, unmatched;
    for (const VWrittenFrame& frame : e.Written.Frames) {
        if (progress) progress();
        if (frame.Length == 0) {
            ++headsOnly;
            continue;
        }
        const std::uint64_t key = PixelsKey(stream, frame);
        const auto k = std::lower_bound(kept.begin(), kept.end(), std::make_pair(key, 0));
        if (k != kept.end() && k->first == key && k->second > 0) {
            --k->second;
            --unmatchedKept;
            matched.push_back(key);
        } else if ((frame.Listed && e.Kept) || !keptInProject(key)) {
            unmatched.push_back(key);
        }
    }
    // Of the frames of one set of pixels that none kept, one was written
    // again: where a frame kept has those pixels, the others but one are
    // lost; where none has, one is.
    std::sort(matched.begin(), matched.end());
    std::sort(unmatched.begin(), unmatched.end());
    std::int64_t lost = 0;
    for (auto from = unmatched.begin(); from != unmatched.end();) {
        const auto to = std::upper_bound(from, unmatched.end(), *from);
        lost += std::binary_search(matched.begin(), matched.end(), *from) ? (to - from) - 1 : 1;
        from = to;
    }
    lost += std::max<std::int64_t>(0, headsOnly - unmatchedKept);
    e.Lost = int(std::min<std::int64_t>(lost, std::numeric_limits<int>::max()));
}

// Whether the file ends inside the children of the container at `at`, whose
// length says it ends at `stated`, walked up to the file's end: a leaf, or
// a part's header, that runs past it, or a part that runs past it inside a
// container whose length runs past it too: two lengths that agree, however
// the cut falls among the part's own children. Another container that runs
// past it where the container's own length ends within the file is looked
// into: its own length may be damaged while its children end with the file
// (its length told, not a cut).
bool ChildrenRunPastEnd(TStream* stream, std::int64_t at, std::int64_t stated, std::int64_t size, int depth,
                        const std::function<void()>& progress)
{
    byte header[TagHeaderSize];
    std::int64_t child = at + TagHeaderSize;
    while (size - child >= TagHeaderSize) {
        if (progress) progress();
        if (!ReadStreamAt(stream, child, header, TagHeaderSize)) return false;
        const std::uint32_t id = TagGetId(header), length = TagGetLength(header);
        if (id == Tag::RECORD || length < std::uint32_t(TagHeaderSize) || !TagIsKnown(id)) return false;
        if (std::int64_t(length) > size - child)
            return !TagIsContainer(id) || depth == 0 || child + std::int64_t(length) == stated || stated > size ||
                   ChildrenRunPastEnd(stream, child, child + length, size, depth - 1, progress);
        child += id == Tag::FRAMESLIST ? TagHeaderSize : length;
    }
    // Fewer than 8 bytes after the last part: its padding when zeros, else
    // a header cut short.
    byte tail[TagHeaderSize] = {};
    return child < size && ReadStreamAt(stream, child, tail, std::uint32_t(size - child)) &&
           !std::all_of(tail, tail + (size - child), [](byte b) { return b == 0; });
}

// Whether the file ends inside the element of the census entry: a frame
// whose length runs past the file's end, or an item one of whose parts
// does (ChildrenRunPastEnd), whatever the item's own length says.
bool RunsPastEnd(TStream* stream, const VCensusEntry& entry, std::int64_t size, const std::function<void()>& progress)
{
    constexpr int kDepth = 4;
    if (entry.Frame) return entry.At + std::int64_t(entry.Length) > size;
    // A headless item's parts begin where its entry does.
    const std::int64_t at = entry.Headless ? entry.At - TagHeaderSize : entry.At;
    return ChildrenRunPastEnd(stream, at, entry.Headless ? size : at + std::int64_t(entry.Length), size, kDepth,
                              progress);
}

}  // namespace

VLoadAccount DrawLoadAccount(const VFileCensus& census, const VItemExtents& extents,
                             const std::vector<VKeptExtent>& items, const std::vector<VKeptExtent>& gaps,
                             TStream* stream, int place, const std::function<bool(std::uint64_t)>& keptInProject,
                             const std::function<void()>& progress)
{
    VLoadAccount account;
    constexpr std::size_t kOfferEvery = 256;
    // The frames of every extent that holds a whole frame or was kept as
    // a thermogram, items' first, then the gaps'.
    std::vector<ExtentFrames> frames(extents.Items.size() + extents.Gaps.size());
    const auto written = [&](std::size_t e, const VKeptExtent& kept, const std::vector<VByteRange>& pieces,
                             const std::vector<std::size_t>& whole) {
        if (kept.Kept) frames[e].Kept = kept.Frames;
        if (!whole.empty() || frames[e].Kept) frames[e].Written = FramesWritten(stream, pieces, progress);
        CountLost(stream, frames[e], keptInProject, progress);
    };
    for (std::size_t i = 0; i < extents.Items.size(); ++i)
        written(i, items[i], extents.Items[i].Pieces, extents.Items[i].Frames);
    for (std::size_t g = 0; g < extents.Gaps.size(); ++g)
        written(extents.Items.size() + g, gaps[g], {extents.Gaps[g]}, extents.GapFrames[g]);

    // Frames in no item's bytes are the frames of a thermogram rebuilt
    // from them, when one was, else of none.
    int framesOfNone = 0;
    for (std::size_t i = 0; i < extents.Items.size(); ++i) {
        // After every few items, as between them when they were read.
        if (progress && i % kOfferEvery == 0) progress();
        const VItemExtent& item = extents.Items[i];
        const VKeptExtent& kept = items[i];
        const VCensusEntry& head = census.Entries[item.Entry];
        const std::string label =
            DamagedItemLabel(kept.Kept && !kept.Name.empty() ? kept.Name : head.Name, place + int(i));
        if (!kept.Kept) {
            account.LostItems.push_back(label);
            continue;
        }
        if (item.Parent >= 0) ++account.ItemsPutBack;
        if (!item.Believed || item.Pieces.size() > 1) ++account.Mended;
        // Frames in the bytes of an item kept as no thermogram are of none.
        if (frames[i].Kept) {
            if (frames[i].Lost > 0) account.LostFrames.push_back({label, frames[i].Lost});
        } else {
            framesOfNone += frames[i].Lost;
        }
    }
    for (std::size_t g = 0; g < extents.Gaps.size(); ++g) {
        if (progress && g % kOfferEvery == 0) progress();
        const VKeptExtent& kept = gaps[g];
        const ExtentFrames& gapFrames = frames[extents.Items.size() + g];
        byte header[2 * TagHeaderSize] = {};
        const VByteRange& gap = extents.Gaps[g];
        const std::int64_t left = gap.second - gap.first;
        const bool headed = left >= TagHeaderSize && ReadStreamAt(stream, gap.first, header, TagHeaderSize);
        // An item's header, or a header that an item's info follows (its
        // own tag hit where its kind or level was too), or the start of
        // one that the file's end cut.
        byte itemTag[4];
        TagStoreU32(itemTag, Tag::RECORD);
        const bool infoNext = left >= 2 * TagHeaderSize &&
                              ReadStreamAt(stream, gap.first + TagHeaderSize, header + TagHeaderSize, TagHeaderSize) &&
                              TagGetId(header + TagHeaderSize) == Tag::RECORDINFO;
        const bool itemHeader = headed ? TagGetId(header) == Tag::RECORD || infoNext
                                       : left > 0 && ReadStreamAt(stream, gap.first, header, std::uint32_t(left)) &&
                                             std::equal(header, header + std::min<std::int64_t>(left, 4), itemTag);
        if (kept.Kept) {
            ++account.Mended;
            if (gapFrames.Lost > 0) account.LostFrames.push_back({DamagedItemLabel(kept.Name, 0), gapFrames.Lost});
        } else if (gapFrames.Written.Count() > 0) {
            framesOfNone += gapFrames.Lost;
        } else if (itemHeader) {
            const auto before = std::lower_bound(extents.Items.begin(), extents.Items.end(), gap.first,
                                                 [](const VItemExtent& item, std::int64_t at) { return item.At < at; });
            // The head of an item right after the gap that begins without
            // one (at its info), bytes put in between them: that item's,
            // no item of its own.
            byte next[4];
            if (before != extents.Items.end() && before->At == gap.second &&
                (census.Entries[before->Entry].Headless ||
                 (ReadStreamAt(stream, before->At, next, 4) && TagLoadU32(next) != Tag::RECORD)))
                ++account.LostStretches;
            else
                // An item's header whose item cannot be read.
                account.LostItems.push_back(DamagedItemLabel({}, place + int(before - extents.Items.begin()) + int(g)));
        } else {
            ++account.LostStretches;
        }
        // The file ends inside an element that begins the last gap, or
        // inside a header.
        byte tail[TagHeaderSize] = {};
        if (gap.second == census.Size &&
            ((headed && TagIsKnown(TagGetId(header)) && std::int64_t(TagGetLength(header)) > left) ||
             (left < TagHeaderSize && ReadStreamAt(stream, gap.first, tail, std::uint32_t(left)) &&
              !std::all_of(tail, tail + left, [](byte b) { return b == 0; }))))
            account.Cut = true;
        // The file ends inside the head that begins a gap, before its kind
        // and level: the item it begins was cut, whatever the leaves left
        // after the gap.
        if (headed && TagGetId(header) == Tag::RECORD && infoNext && census.Size - gap.first < ItemHeadBytes)
            account.Cut = true;
    }
    if (framesOfNone > 0) account.LostFrames.push_back({std::string(), framesOfNone});
    // The last item, or a frame of none after it. A last item whose length
    // runs past the file's end and that could not be read was cut, though
    // the cut fell where one of its parts ends: a length damaged alone
    // leaves the item whole.
    for (std::size_t e = census.Entries.size(); e-- > 0;) {
        const VCensusEntry& entry = census.Entries[e];
        if (!entry.Frame || e + 1 == census.Entries.size())
            account.Cut = account.Cut || RunsPastEnd(stream, entry, census.Size, progress);
        if (entry.Frame) continue;
        if (!entry.Headless && entry.At + std::int64_t(entry.Length) > census.Size && !extents.Items.empty() &&
            extents.Items.back().Entry == e && !items.back().Kept)
            account.Cut = true;
        break;
    }

    return account;
}

std::string AccountSummary(const VLoadAccount& account, const TLoadReport::Counts& readers, int untold,
                           int recoveredFrames)
{
    std::string text;
    const auto line = [&text](int id, int count, const std::string& of = {}) {
        if (count <= 0) return;
        if (!text.empty()) text += "\n";
        text += LanguageText(id) + std::to_string(count);
        if (!of.empty()) text += " (" + of + ")";
    };
    line(9920689, readers.FramesPutBack);
    line(9920699, account.ItemsPutBack + readers.ItemsPutBack);
    line(9920759, recoveredFrames);
    for (const auto& [name, count] : account.LostFrames) line(9920709, count, name);
    std::string lost;
    for (std::size_t i = 0; i < account.LostItems.size(); ++i) {
        constexpr std::size_t kNamed = 8;
        if (i == kNamed) {
            lost += ", ...";
            break;
        }
        lost += (i ? ", " : "") + account.LostItems[i];
    }
    line(9920719, int(account.LostItems.size()), lost);
    const int parts =
        std::max(0, readers.Dropped - readers.FramesLost - readers.ItemsLost) + untold + account.LostStretches;
    line(9920729, parts);
    const bool nothingLost = !account.Lost() && parts == 0;
    const int last = account.Cut ? 9920749 : nothingLost ? 9920739 : 0;
    if (last) {
        if (!text.empty()) text += "\n";
        text += LanguageText(last);
    }
    return text;
}
