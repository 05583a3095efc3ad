#include "core/project/ItemExtents.h"

#include <algorithm>

#include "core/project/InfoLeaves.h"
#include "core/project/RecordLoader.h"
#include "core/tags/TagStream.h"
#include "core/tags/Tags.h"

namespace {

// Where the children of the item at `at`, walked by their own lengths (a
// list's frames within the list's), stop short of `end`, or `end` when they
// fill it up to fewer than 8 bytes of zeros; and whether they stopped at a
// header of zeros.
struct ChildrenWalk {
    std::int64_t stop = 0;
    bool atZeros = false;
    // The last child the walk passed over whole, or the frame it stopped
    // in at zeros; 0 for none.
    std::int64_t last = 0;
};

// How the parts of the frame at `at` fill it by their own lengths: an
// element put in among them without its length grown runs past the frame's
// end, and the frames after it then lie past the list's.
enum class FrameParts {
    Fill,
    RunOver,
    StopAtZeros
};

FrameParts WalkFrameParts(TStream* stream, std::int64_t at, std::int64_t end)
{
    byte header[TagHeaderSize];
    std::int64_t part = at + TagHeaderSize;
    while (end - part >= TagHeaderSize) {
        if (!ReadStreamAt(stream, part, header, TagHeaderSize)) return FrameParts::RunOver;
        const std::uint32_t id = TagGetId(header), length = TagGetLength(header);
        if (id == 0 && length == 0) return FrameParts::StopAtZeros;
        // Leaves of another element put in among the parts are no frame's:
        // a frame's parts are of its own tag family.
        if (((id ^ Tag::FRAME) & ~TagContainerBit & 0xFFFF0000u) != 0 || id == Tag::FRAME ||
            length < std::uint32_t(TagHeaderSize) || std::int64_t(length) > end - part)
            return FrameParts::RunOver;
        part += length;
    }
    return part == end ? FrameParts::Fill : FrameParts::RunOver;
}

ChildrenWalk WalkChildren(TStream* stream, std::int64_t at, std::int64_t end, const std::function<void()>& progress)
{
    byte header[TagHeaderSize];
    std::int64_t child = at + TagHeaderSize;
    std::int64_t last = 0;
    const auto stopped = [&](std::int64_t where) {
        return ChildrenWalk{where, TagGetId(header) == 0 && TagGetLength(header) == 0, last};
    };
    while (end - child >= TagHeaderSize) {
        if (!ReadStreamAt(stream, child, header, TagHeaderSize)) return {child, false};
        const std::uint32_t id = TagGetId(header), length = TagGetLength(header);
        if (id == Tag::RECORD || id == Tag::FRAME || length < std::uint32_t(TagHeaderSize) ||
            std::int64_t(length) > end - child)
            return stopped(child);
        if (id == Tag::FRAMESLIST) {
            const std::int64_t listEnd = child + length;
            std::int64_t frame = child + TagHeaderSize;
            while (listEnd - frame >= TagHeaderSize) {
                if (progress) progress();
                if (!ReadStreamAt(stream, frame, header, TagHeaderSize)) return {frame, false, last};
                const std::uint32_t size = TagGetLength(header);
                if (TagGetId(header) != Tag::FRAME || size < std::uint32_t(TagHeaderSize) ||
                    std::int64_t(size) > listEnd - frame)
                    return stopped(frame);
                const FrameParts parts = WalkFrameParts(stream, frame, frame + size);
                if (parts == FrameParts::StopAtZeros) return {frame, true, frame};
                if (parts == FrameParts::RunOver) return stopped(frame);
                frame += size;
            }
        }
        last = child;
        child += length;
    }
    byte padding[TagHeaderSize] = {};
    const bool padded = child == end || (ReadStreamAt(stream, child, padding, std::uint32_t(end - child)) &&
                                         std::all_of(padding, padding + (end - child), [](byte b) { return b == 0; }));
    return {padded ? end : child, false, last};
}

// Whether the elements inside the part at `at`, walked by their own
// lengths at every level, each fill their parent up to the first header
// of zeros: an element put in inside one, its length not grown, runs over
// that one's end instead. A leaf, and a list whose frames the walk of the
// item took one by one (the frame it stopped in is walked), have nothing
// to walk. `depth` bounds the levels.
enum class Inside {
    Fill,
    Zeros,
    RunOver
};
Inside WalkInside(TStream* stream, std::int64_t at, int depth)
{
    constexpr int kMostChildren = 1 << 12;
    byte header[TagHeaderSize];
    if (!ReadStreamAt(stream, at, header, TagHeaderSize)) return Inside::RunOver;
    if (!TagIsContainer(TagGetId(header)) || TagGetId(header) == Tag::FRAMESLIST) return Inside::Fill;
    if (depth == 0) return Inside::RunOver;
    const std::int64_t end = at + TagGetLength(header);
    std::int64_t child = at + TagHeaderSize;
    for (int n = 0; n < kMostChildren && end - child >= TagHeaderSize; ++n) {
        if (!ReadStreamAt(stream, child, header, TagHeaderSize)) return Inside::RunOver;
        const std::uint32_t length = TagGetLength(header);
        // A block of zeros may begin at a header's length.
        if (length == 0) return Inside::Zeros;
        if (length < std::uint32_t(TagHeaderSize) || std::int64_t(length) > end - child) return Inside::RunOver;
        const Inside inside = WalkInside(stream, child, depth - 1);
        if (inside != Inside::Fill) return inside;
        child += length;
    }
    return end - child < TagHeaderSize ? Inside::Fill : Inside::RunOver;
}

// A frame's head whose tags still show (a FRAME whose info follows),
// whatever its length says: the frames of a list go on there, though the
// census found no whole frame.
bool FrameTagsAt(TStream* stream, std::int64_t at)
{
    byte head[2 * TagHeaderSize];
    return stream->Size() - at >= 2 * TagHeaderSize && ReadStreamAt(stream, at, head, 2 * TagHeaderSize) &&
           TagGetId(head) == Tag::FRAME && TagGetId(head + TagHeaderSize) == Tag::FRAMEINFO;
}

// Whether the leaves of the info at `at` (when one lies there), walked as
// the info's leaves are, end where the info does: an element put in among
// them moves the last ones past its stated end, and the item's end with it.
bool InfoLeavesFit(TStream* stream, std::int64_t at)
{
    byte header[TagHeaderSize];
    if (!ReadStreamAt(stream, at, header, TagHeaderSize) || TagGetId(header) != Tag::RECORDINFO) return true;
    const std::int64_t end = at + TagGetLength(header);
    const auto read = [stream](std::int64_t from, byte* into) {
        return ReadStreamAt(stream, from, into, TagHeaderSize);
    };
    std::int64_t leaf = at + TagHeaderSize;
    if (leaf > end) return true;
    while (leaf >= 0 && leaf < end) leaf = NextInfoLeaf(read, leaf, stream->Size());
    return leaf <= end;
}

// The kind the info of the item at `at` names where that info begins
// whole, else rtNone.
std::uint16_t KindAt(TStream* stream, std::int64_t at)
{
    byte head[ItemHeadBytes];
    if (stream->Size() - at < ItemHeadBytes || !ReadStreamAt(stream, at, head, ItemHeadBytes) ||
        !InfoBeginsWhole(head + TagHeaderSize, ItemHeadBytes - TagHeaderSize))
        return rtNone;
    return std::uint16_t(TagLoadU32(head + 3 * TagHeaderSize));
}

// Whether a part that the item at `at` cannot hold, by the kind its info
// names, lies at `end`: one put in after the item, no part of its own.
bool ForeignPartAt(TStream* stream, std::int64_t at, std::int64_t end)
{
    byte header[TagHeaderSize];
    if (!ReadStreamAt(stream, end, header, TagHeaderSize)) return false;
    const std::uint32_t id = TagGetId(header);
    return ItemPartTag(id) && id != Tag::RECORDINFO && !KindHoldsPart(KindAt(stream, at), id);
}

// Whether the stated end of the item at `at`, where no item head nor the
// file's end lies, is believed: its children fill it and no part of its
// own goes on there (a frame may, whole or with its length hit: the item
// lies among another's frames; so may another item's part where the item
// lies inside that one's stated length, `inside`; so may a head whose info
// is gone, and a part that the item's kind holds none of), or its children
// stop at zeros and zeros lie at the stated end too (a zeroed block runs
// from inside the item over its end and the next head), the part before
// those zeros whole (the zeros of an element put in inside it, its length
// not grown, are no block).
bool EndsWhereStated(TStream* stream, std::int64_t at, std::int64_t stated, std::int64_t size, bool frameFollows,
                     bool inside, const std::function<void()>& progress)
{
    // Deeper than any part of a sound item nests.
    constexpr int kMostLevels = 8;
    const ChildrenWalk walk = WalkChildren(stream, at, stated, progress);
    if (walk.stop == stated && !InfoLeavesFit(stream, at + TagHeaderSize)) return false;
    if (walk.stop == stated)
        return frameFollows || inside || !ChildrenGoOnAt(stream, stated) || FrameTagsAt(stream, stated) ||
               ForeignPartAt(stream, at, stated);
    byte zeros[TagHeaderSize];
    return walk.atZeros && size - stated >= TagHeaderSize && ReadStreamAt(stream, stated, zeros, TagHeaderSize) &&
           std::all_of(zeros, zeros + TagHeaderSize, [](byte b) { return b == 0; }) &&
           (walk.last == 0 || WalkInside(stream, walk.last, kMostLevels) != Inside::RunOver);
}

// The frames lists that lie whole in `item`: a FRAMESLIST header right
// before one of its census frames that no frame ends right before, whose
// length holds exactly that frame and those that follow it end to end.
// Each as its bytes and the indices of its first and last frame among the
// item's, and whether it lies among the item's frames: one ends right at
// its header and another begins right at its end.
struct WholeList {
    VByteRange bytes;
    std::size_t first = 0, last = 0;
    bool amongFrames = false;
};
std::vector<WholeList> WholeListsIn(const VFileCensus& census, const VItemExtent& item, TStream* stream)
{
    std::vector<WholeList> lists;
    const auto& frames = item.Frames;
    const auto end = [&](std::size_t k) { return census.Entries[frames[k]].At + census.Entries[frames[k]].Length; };
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const std::int64_t at = census.Entries[frames[k]].At - TagHeaderSize;
        byte header[TagHeaderSize];
        if ((k > 0 && end(k - 1) == at + TagHeaderSize) || !ReadStreamAt(stream, at, header, TagHeaderSize) ||
            TagGetId(header) != Tag::FRAMESLIST)
            continue;
        const std::int64_t listEnd = at + std::int64_t(TagGetLength(header));
        std::size_t last = k;
        while (end(last) < listEnd && last + 1 < frames.size() && census.Entries[frames[last + 1]].At == end(last))
            ++last;
        if (end(last) != listEnd) continue;
        const bool among =
            k > 0 && end(k - 1) == at && last + 1 < frames.size() && census.Entries[frames[last + 1]].At == listEnd;
        lists.push_back({{at, listEnd}, k, last, among});
        k = last;
    }
    return lists;
}

// The frames a thermogram's bytes end with are its own, where the writer
// puts them, end to end from its list on: a whole frames list that lies
// among other frames or whose frames do not run on end to end into those
// the item ends with was put in whole, without the lengths around it
// grown, and its bytes and frames are none of the item's. They are cut out
// of its pieces and become a gap of their own. A list of the item's own
// whose length fell short of its frames by a frame put in among them runs
// on into them, and stays.
void CutOutListsPutIn(const VFileCensus& census, VItemExtents& result, TStream* stream)
{
    for (VItemExtent& item : result.Items) {
        auto& frames = item.Frames;
        if (frames.size() < 2 || item.Pieces.empty()) continue;
        result.Visited += std::int64_t(frames.size());
        const auto end = [&](std::size_t k) { return census.Entries[frames[k]].At + census.Entries[frames[k]].Length; };
        const std::int64_t itemEnd = item.Pieces.back().second;
        if (end(frames.size() - 1) != itemEnd) continue;
        // The first of the frames that run end to end into the last.
        std::size_t chain = frames.size() - 1;
        while (chain > 0 && end(chain - 1) == census.Entries[frames[chain]].At) --chain;
        std::vector<bool> cut;
        for (const WholeList& list : WholeListsIn(census, item, stream)) {
            if (!list.amongFrames && list.last >= chain) continue;
            const auto piece = std::find_if(item.Pieces.begin(), item.Pieces.end(), [&list](const VByteRange& p) {
                return p.first < list.bytes.first && list.bytes.second <= p.second;
            });
            if (piece == item.Pieces.end()) continue;
            const VByteRange after{list.bytes.second, piece->second};
            piece->second = list.bytes.first;
            if (after.second > after.first) item.Pieces.insert(piece + 1, after);
            const std::vector<std::size_t> moved(frames.begin() + std::ptrdiff_t(list.first),
                                                 frames.begin() + std::ptrdiff_t(list.last + 1));
            cut.resize(frames.size());
            std::fill(cut.begin() + std::ptrdiff_t(list.first), cut.begin() + std::ptrdiff_t(list.last + 1), true);
            const auto gap = std::lower_bound(result.Gaps.begin(), result.Gaps.end(), list.bytes);
            result.GapFrames.insert(result.GapFrames.begin() + (gap - result.Gaps.begin()), moved);
            result.Gaps.insert(gap, list.bytes);
        }
        if (cut.empty()) continue;
        std::size_t kept = 0;
        for (std::size_t k = 0; k < frames.size(); ++k)
            if (!cut[k]) frames[kept++] = frames[k];
        frames.resize(kept);
    }
}

}  // namespace

VItemExtents FindItemExtents(const VFileCensus& census, TStream* stream, const std::function<void()>& progress)
{
    // Events are offered after every few items: asking the clock after
    // each of many small ones would cost more than looking at them.
    constexpr std::size_t kOfferEvery = 256;
    VItemExtents result;
    auto& items = result.Items;
    const std::int64_t size = census.Size;
    // How far the stated lengths of the items so far reach.
    std::int64_t statedReach = 0;
    for (std::size_t e = 0; e < census.Entries.size(); ++e) {
        const VCensusEntry& entry = census.Entries[e];
        if (progress && e % kOfferEvery == 0) progress();
        if (entry.Frame) continue;
        VItemExtent item;
        item.Entry = e;
        item.At = entry.At;
        const std::int64_t stated = entry.At + entry.Length;
        const VCensusEntry* landing = census.At(stated);
        item.Believed = !entry.HoldsPutIn && entry.Length >= std::uint32_t(2 * TagHeaderSize) && stated <= size &&
                        (stated == size || (landing && !landing->Frame) ||
                         EndsWhereStated(stream, entry.At, stated, size, landing && landing->Frame,
                                         entry.At < statedReach, progress));
        if (entry.Length >= std::uint32_t(2 * TagHeaderSize))
            statedReach = std::max(statedReach, std::min(stated, size));
        item.End = item.Believed ? stated : size;
        items.push_back(std::move(item));
    }
    // A stated end that falls inside the believed extent of an item whose
    // head lies inside the item ends among that item's bytes: it was put
    // in without the length growing for it, and the item's own bytes go
    // on past it. Decided from the last item back, each from the final
    // answers of those after it: the furthest believed end among the items
    // whose heads lie before its stated end, a range of indices.
    {
        std::size_t width = 1;
        while (width < items.size()) width *= 2;
        std::vector<std::int64_t> furthest(2 * width, 0);
        const auto reach = [&](std::size_t from, std::size_t to) {
            std::int64_t most = 0;
            for (from += width, to += width; from < to; from /= 2, to /= 2) {
                if (from % 2) most = std::max(most, furthest[from++]);
                if (to % 2) most = std::max(most, furthest[--to]);
            }
            return most;
        };
        for (std::size_t i = items.size(); i-- > 0;) {
            ++result.Visited;
            VItemExtent& item = items[i];
            if (item.Believed) {
                const auto past = std::lower_bound(items.begin() + std::ptrdiff_t(i) + 1, items.end(), item.End,
                                                   [](const VItemExtent& x, std::int64_t at) { return x.At < at; });
                if (reach(i + 1, std::size_t(past - items.begin())) > item.End) {
                    item.Believed = false;
                    item.End = size;
                }
            }
            if (item.Believed)
                for (std::size_t k = i + width; k > 0; k /= 2) furthest[k] = std::max(furthest[k], item.End);
        }
    }
    // Whether each item's head lies inside the believed extent of an item
    // before it.
    std::vector<bool> nested(items.size(), false);
    std::int64_t believedEnd = 0;
    for (std::size_t j = 0; j < items.size(); ++j) {
        nested[j] = items[j].At < believedEnd;
        if (items[j].Believed) believedEnd = std::max(believedEnd, items[j].End);
    }
    // The last of the run of believed items that lie end to end from each
    // item on (itself where none follows it so).
    std::vector<std::size_t> runLast(items.size());
    for (std::size_t j = items.size(); j-- > 0;)
        runLast[j] =
            items[j].Believed && j + 1 < items.size() && items[j + 1].Believed && items[j + 1].At == items[j].End
                ? runLast[j + 1]
                : j;
    // Whether an item whose length is not believed ends at the head of the
    // item `j` after it: no item put inside another (one whose believed
    // extent the other's own parts or frames follow, or each of a run of
    // such items that lie end to end before those parts). That does not
    // depend on the item before, so one walk over the items finds every
    // such end.
    const auto endsAt = [&](std::size_t j) {
        ++result.Visited;
        if (nested[j]) return false;
        const VItemExtent& last = items[runLast[j]];
        if (last.Believed && last.End < size) {
            const VCensusEntry* after = census.At(last.End);
            if (after ? after->Frame : ChildrenGoOnAt(stream, last.End)) return false;
        }
        return true;
    };
    for (std::size_t i = 0, j = 0; i < items.size(); ++i) {
        if (progress && i % kOfferEvery == 0) progress();
        if (items[i].Believed) continue;
        for (j = std::max(j, i + 1); j < items.size() && !endsAt(j);) ++j;
        if (j < items.size()) items[i].End = items[j].At;
    }
    // Each item lies in the innermost extent that holds its head, and no
    // further than that extent's end.
    std::vector<std::size_t> open;
    for (std::size_t j = 0; j < items.size(); ++j) {
        while (!open.empty() && items[open.back()].End <= items[j].At) open.pop_back();
        if (!open.empty()) {
            items[j].Parent = int(open.back());
            items[j].End = std::min(items[j].End, items[open.back()].End);
        }
        open.push_back(j);
    }
    // Frames right after an item that lies in no other are its own: both
    // its length and its list's fell short of them.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const VCensusEntry* after = items[i].End < size ? census.At(items[i].End) : nullptr;
        if (items[i].Parent >= 0 || !after || !after->Frame) continue;
        const auto next = std::lower_bound(items.begin() + std::ptrdiff_t(i) + 1, items.end(), items[i].End,
                                           [](const VItemExtent& item, std::int64_t at) { return item.At < at; });
        items[i].End = next == items.end() ? size : next->At;
    }
    // Its own bytes: its extent without those of the items whose parent
    // it is.
    std::vector<std::int64_t> from(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) from[i] = items[i].At;
    for (std::size_t j = 0; j < items.size(); ++j) {
        if (items[j].Parent < 0) continue;
        const std::size_t i = std::size_t(items[j].Parent);
        if (items[j].At > from[i]) items[i].Pieces.push_back({from[i], items[j].At});
        from[i] = std::max(from[i], items[j].End);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].End > from[i]) items[i].Pieces.push_back({from[i], items[i].End});
        // Elements put in between its head and its info are none of its
        // own bytes.
        const std::int64_t info = census.Entries[items[i].Entry].InfoAt;
        std::vector<VByteRange>& pieces = items[i].Pieces;
        if (info > items[i].At + TagHeaderSize && !pieces.empty() && pieces.front().first == items[i].At &&
            pieces.front().second > info) {
            pieces.front().first = info;
            pieces.insert(pieces.begin(), {items[i].At, items[i].At + TagHeaderSize});
        }
    }
    // Frames go to the item whose own bytes hold them; the rest lie in the
    // gaps between the items.
    std::int64_t covered = census.From;
    for (const VItemExtent& item : items) {
        if (item.Parent >= 0) continue;
        if (item.At > covered) result.Gaps.push_back({covered, item.At});
        covered = std::max(covered, item.End);
    }
    if (size > covered) result.Gaps.push_back({covered, size});
    result.GapFrames.resize(result.Gaps.size());
    // The innermost extent that holds a frame is among those that hold the
    // last item head before it: one walk in file order keeps those that
    // are still open, as the walk for the parents did.
    open.clear();
    for (std::size_t e = 0, next = 0; e < census.Entries.size(); ++e) {
        const VCensusEntry& entry = census.Entries[e];
        while (!open.empty() && items[open.back()].End <= entry.At) {
            ++result.Visited;
            open.pop_back();
        }
        if (!entry.Frame) {
            open.push_back(next++);
            continue;
        }
        ++result.Visited;
        if (!open.empty()) {
            items[open.back()].Frames.push_back(e);
            continue;
        }
        // The gaps lie in file order, none over another.
        const auto gap = std::upper_bound(result.Gaps.begin(), result.Gaps.end(), entry.At,
                                          [](std::int64_t at, const VByteRange& range) { return at < range.first; });
        if (gap != result.Gaps.begin() && entry.At < std::prev(gap)->second)
            result.GapFrames[std::size_t(std::prev(gap) - result.Gaps.begin())].push_back(e);
    }
    CutOutListsPutIn(census, result, stream);
    return result;
}
