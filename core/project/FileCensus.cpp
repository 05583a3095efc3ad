#include "core/project/FileCensus.h"

#include <algorithm>
#include <exception>

#include "core/project/InfoLeaves.h"
#include "core/project/RecordLoader.h"
#include "core/records/RecordInfo.h"
#include "core/tags/TagStream.h"
#include "core/tags/Tags.h"

const VCensusEntry* VFileCensus::At(std::int64_t at) const
{
    auto e = std::lower_bound(Entries.begin(), Entries.end(), at,
                              [](const VCensusEntry& entry, std::int64_t a) { return entry.At < a; });
    return e != Entries.end() && e->At == at ? &*e : nullptr;
}

namespace {

class Census {
public:
    Census(TStream* stream, std::int64_t from, const std::function<void()>& progress)
        : stream_(stream), size_(stream->Size()), progress_(progress)
    {
        census_.From = from;
        census_.Size = size_;
    }

    VFileCensus Take()
    {
        std::int64_t at = census_.From;
        // After every element: the callback lets events through by the
        // work done, and a walk over a long sequence's frames moves far.
        while (size_ - at >= TagHeaderSize) {
            if (progress_) progress_();
            at = Step(at);
        }
        return std::move(census_);
    }

private:
    // Where the walk goes on after the element at `at`.
    std::int64_t Step(std::int64_t at)
    {
        if (at == remnant_) return Remnant(at);
        if ((ItemHead(at) || HeadBeforeItem(at) || HeadBeforeFrame(at)) && !PartAroundInfo(at) && !InfoAfterPutIn(at)) {
            const std::uint32_t length = Length(at);
            // An item put in among the last one's info leaves, or between
            // its head and info: that info's leaves go on where it states
            // its end.
            const bool putIn =
                InsideLastItem(at) && (at == lastHead_ + TagHeaderSize || (at < infoEnd_ && InfoLeafOfLastHead(at)));
            if (putIn && lastEntry_ < census_.Entries.size()) census_.Entries[lastEntry_].HoldsPutIn = true;
            outerWalk_ = length >= std::uint32_t(2 * TagHeaderSize) && putIn ? at + length : -1;
            lastHead_ = at;
            lastEntry_ = census_.Entries.size();
            infoWalk_ = FirstInfoLeaf(at);
            const std::int64_t infoAt = infoPastPutIn_ > 0 ? infoPastPutIn_ - TagHeaderSize : 0;
            census_.Entries.push_back(
                {false, at, length, infoAt ? NameAfter(infoAt - TagHeaderSize) : NameOf(at), 0, false, false, infoAt});
            statedEnd_ = length >= std::uint32_t(2 * TagHeaderSize) ? at + length : 0;
            walkedFrom_ = -1;
            headSeen_ = false;
            infoTaken_ = false;
            leaves_ = false;
            // The item's stated end, where it ends on the next item's head
            // or the file's end: no part of it runs past that.
            const std::int64_t end = at + length;
            itemEnd_ =
                length >= std::uint32_t(2 * TagHeaderSize) && end <= size_ && (end == size_ || ItemHead(end)) ? end : 0;
            return infoAt ? infoAt : at + TagHeaderSize;
        }
        byte header[TagHeaderSize];
        if (!Read(at, header, TagHeaderSize)) return size_;
        const std::uint32_t id = TagGetId(header), length = TagGetLength(header);
        const bool fits = length >= std::uint32_t(TagHeaderSize) && std::int64_t(length) <= size_ - at &&
                          (itemEnd_ == 0 || at >= itemEnd_ || std::int64_t(length) <= itemEnd_ - at);
        if (id == Tag::FRAME) {
            if (!FrameHead(at)) return Search(at + 1);
            census_.Entries.push_back({true, at, length, {}, 0});
            if (fits && FrameLanding(at + length)) return Advance(at + length);
            const std::int64_t next = Search(at + TagHeaderSize);
            if (fits && OwnPartAt(at + length)) census_.Entries.back().OwnTo = next;
            return next;
        }
        // A list's frames follow its header.
        if (id == Tag::FRAMESLIST && fits) return at + TagHeaderSize;
        const bool info = id == Tag::RECORDINFO;
        if (fits && TagIsKnown(id) && (ItemPartTag(id) || OfItemInfo(id)) && !(info && infoTaken_ && !InfoCopyAt(at)) &&
            Landing(at + length, info || infoTaken_)) {
            infoTaken_ = infoTaken_ || info;
            leaves_ = leaves_ && OfItemInfo(id);
            return Advance(at + length);
        }
        HeadTag(at, id);
        return Search(at + 1);
    }

    // Where the leaves of the info of the head at `at` begin: past its
    // header, or past the elements put in before the info.
    std::int64_t FirstInfoLeaf(std::int64_t at)
    {
        constexpr int kMostBeforeInfo = 16;
        byte header[TagHeaderSize];
        std::int64_t child = at + TagHeaderSize;
        infoEnd_ = -1;
        infoPastPutIn_ = -1;
        // Only where the item's stated end lands on no head: elements
        // before the info of an item whose length holds them are its own
        // parts, the info's place exchanged with theirs.
        const std::uint32_t stated = Length(at);
        const bool lands = stated >= std::uint32_t(2 * TagHeaderSize) && std::int64_t(stated) <= size_ - at &&
                           (at + std::int64_t(stated) == size_ || ItemHead(at + stated));
        // Elements of the vocabulary put in before the info, none an item
        // or a frames list: the walk passes over them whole to the info,
        // where no head of another item lies; a frame among them is a copy.
        bool passable = true;
        for (int k = 0; k < kMostBeforeInfo && size_ - child >= TagHeaderSize; ++k) {
            if (!Read(child, header, TagHeaderSize)) break;
            const std::uint32_t id = TagGetId(header), length = TagGetLength(header);
            // An info that another whole info follows was put in before
            // that one where it runs past the item's stated end (an item's
            // length holds its info), or where the item's elements exceed
            // its stated length by just its bytes: of two of one length,
            // the one whose kind holds the parts after them is the item's.
            if (id == Tag::RECORDINFO && k == 0 && !lands && InfoBeginsAt(child + length) &&
                (child + std::int64_t(length) > at + std::int64_t(stated) || InfoPutInBefore(at, stated, child))) {
                child += length;
                continue;
            }
            if (id == Tag::RECORDINFO) {
                infoEnd_ = child + length;
                if (k > 0 && passable && !lands) infoPastPutIn_ = child + TagHeaderSize;
                return child + TagHeaderSize;
            }
            if (length < std::uint32_t(TagHeaderSize) || std::int64_t(length) > size_ - child) break;
            passable = passable && TagIsKnown(id) && id != Tag::RECORD && id != Tag::FRAMESLIST;
            child += length;
        }
        return at + 2 * TagHeaderSize;
    }

    // Whether the info at `info`, first of the item at `at` of `stated`
    // bytes and followed by another whole one, is one put in before that
    // one: the item's elements, walked by their lengths to the next item
    // head, exceed its stated length by its bytes, and it is longer or
    // shorter than the other or names a kind that holds none of the parts
    // after them where the other does.
    bool InfoPutInBefore(std::int64_t at, std::uint32_t stated, std::int64_t info)
    {
        constexpr int kMostParts = 16;
        byte header[TagHeaderSize];
        std::int64_t child = at + TagHeaderSize;
        for (int k = 0; k < kMostParts && child < size_ && !(child > info && ItemHead(child)); ++k) {
            if (!Read(child, header, TagHeaderSize)) return false;
            const std::uint32_t length = TagGetLength(header);
            if (length < std::uint32_t(TagHeaderSize) || std::int64_t(length) > size_ - child) return false;
            child += length;
        }
        const std::uint32_t own = Length(info), other = Length(info + own);
        if (child - at - std::int64_t(stated) != std::int64_t(own)) return false;
        if (own != other) return true;
        const std::int64_t after = info + own + other;
        const std::uint32_t part = after < child && Read(after, header, TagHeaderSize) ? TagGetId(header) : 0;
        return ItemPartTag(part) && !KindHoldsPart(KindOf(info), part) && KindHoldsPart(KindOf(info + own), part);
    }

    // The kind the info at `at` names in its first leaf.
    std::uint16_t KindOf(std::int64_t at)
    {
        byte leaf[2 * TagHeaderSize + 4];
        return Read(at, leaf, sizeof leaf) ? std::uint16_t(TagLoadU32(leaf + 2 * TagHeaderSize)) : rtNone;
    }

    // Whether an info that begins as the writer begins every one lies at
    // `at`.
    bool InfoBeginsAt(std::int64_t at)
    {
        constexpr int kInfoHead = ItemHeadBytes - TagHeaderSize;
        byte info[kInfoHead];
        return size_ - at >= kInfoHead && Read(at, info, kInfoHead) && InfoBeginsWhole(info, kInfoHead);
    }

    // An item's header that a whole item follows at once, its own tag
    // whole: an item put in between the head and its info, which lies past
    // the item put in.
    bool HeadBeforeItem(std::int64_t at)
    {
        byte header[2 * TagHeaderSize];
        return size_ - at >= 2 * TagHeaderSize && Read(at, header, 2 * TagHeaderSize) &&
               TagGetId(header) == Tag::RECORD && TagGetId(header + TagHeaderSize) == Tag::RECORD &&
               ItemHead(at + TagHeaderSize);
    }

    // An item's header that a whole frame follows at once, its own tag
    // whole: a frame put in between the head and its info, which lies a few
    // whole elements on.
    bool HeadBeforeFrame(std::int64_t at)
    {
        constexpr int kMostBeforeInfo = 16;
        byte header[TagHeaderSize];
        if (!Read(at, header, TagHeaderSize) || TagGetId(header) != Tag::RECORD || !FrameHead(at + TagHeaderSize))
            return false;
        std::int64_t child = at + TagHeaderSize;
        for (int k = 0; k < kMostBeforeInfo && size_ - child >= TagHeaderSize; ++k) {
            if (!Read(child, header, TagHeaderSize)) return false;
            const std::uint32_t id = TagGetId(header), length = TagGetLength(header);
            if (id == Tag::RECORDINFO) return InfoBeginsAt(child);
            if (!TagIsKnown(id) || id == Tag::RECORD || length < std::uint32_t(TagHeaderSize) ||
                std::int64_t(length) > size_ - child)
                return false;
            child += length;
        }
        return false;
    }

    // Whether the head at `at`, whose own tag is no item's, lies inside the
    // last item before that item's info: it is that info, with a leaf put in
    // before it.
    bool InfoAfterPutIn(std::int64_t at)
    {
        byte header[TagHeaderSize];
        return !infoTaken_ && InsideLastItem(at) && Read(at, header, TagHeaderSize) && TagGetId(header) != Tag::RECORD;
    }

    // Whether a second info of the last item, inside its stated length and
    // beginning whole, lies at `at`: a copy put in among its parts, which
    // the walk passes over whole. The info right after an item's tag is
    // that of an item put in there.
    bool InfoCopyAt(std::int64_t at)
    {
        byte before[TagHeaderSize];
        return InsideLastItem(at) && InfoBeginsAt(at) &&
               !(Read(at - TagHeaderSize, before, TagHeaderSize) && TagGetId(before) == Tag::RECORD);
    }

    // A head whose own tag is hit lies where the item before it states its
    // end, or past it: one inside that item is an info copied among the
    // item's parts.
    bool InsideLastItem(std::int64_t at) const { return statedEnd_ > 0 && at < statedEnd_; }

    // Whether the head at `at` where the walk over an item's parts lands is
    // one of that item's parts whose leaves begin with a copied info: its
    // tag an item part's, inside the item's stated length. A head whose own
    // tag damage made another lies there too, its tag none of a part's.
    bool PartAroundInfo(std::int64_t at)
    {
        byte header[TagHeaderSize];
        return InsideLastItem(at) && Read(at, header, TagHeaderSize) && ItemPartTag(TagGetId(header));
    }

    // An item's or an info's tag past the last item's stated end, with a
    // length the file holds: the head of an item whose lengths are damaged,
    // not gone. One whose length runs past the file's end as well is what
    // is left of a head; the info's leaves after it are an item whose head
    // is gone.
    void HeadTag(std::int64_t at, std::uint32_t id)
    {
        if (statedEnd_ > 0 && at >= statedEnd_ && (id == Tag::RECORD || id == Tag::RECORDINFO)) {
            const std::uint32_t length = Length(at);
            headSeen_ = headSeen_ || (length >= std::uint32_t(2 * TagHeaderSize) && std::int64_t(length) <= size_ - at);
        }
    }

    // The rest of an item whose head is gone (RemnantAt): an item of its
    // own, whose info's leaves the walk goes on over.
    std::int64_t Remnant(std::int64_t at)
    {
        byte header[TagHeaderSize];
        if (!Read(at, header, TagHeaderSize)) return size_;
        const std::uint32_t length = TagGetLength(header);
        lastHead_ = at;
        lastEntry_ = census_.Entries.size();
        census_.Entries.push_back({false, at, 0, LeavesName(at), 0, true});
        infoTaken_ = true;
        leaves_ = true;
        itemEnd_ = statedEnd_ = 0;
        headSeen_ = false;
        return Advance(at + length);
    }

    // The name leaf among the info leaves from `at`, walked by their own
    // lengths, where it reads whole; a leaf longer than a name field holds
    // is not read for it.
    std::string LeavesName(std::int64_t at)
    {
        constexpr int kMostLeaves = 64;
        constexpr std::uint32_t kNameLeafMost = RecordNameSize + 2 * TagHeaderSize;
        const auto read = [this](std::int64_t from, byte* into) { return Read(from, into, TagHeaderSize); };
        byte header[TagHeaderSize];
        for (int n = 0; n < kMostLeaves && at >= 0 && Read(at, header, TagHeaderSize); ++n) {
            const std::uint32_t id = TagGetId(header), length = TagGetLength(header);
            if (!OfItemInfo(id)) break;
            if (id == Tag::RI_NAME) {
                const byte* leaf = length <= kNameLeafMost && length >= std::uint32_t(TagHeaderSize) &&
                                           std::int64_t(length) <= size_ - at
                                       ? Bytes(at, int(length))
                                       : nullptr;
                return leaf ? Name(leaf) : std::string();
            }
            at = NextInfoLeaf(read, at, size_);
        }
        return {};
    }

    // Whether the leaf at `at` is the first whole leaf of an info whose
    // item's head is gone: a leaf of an item's info that fits and on whose
    // end a whole head follows, found where no item's stated length
    // reaches (the info of an item whose head is whole lies inside it) and
    // no item's or info's tag lies between.
    bool RemnantAt(std::int64_t at, const byte* p)
    {
        const std::uint32_t id = TagLoadU32(p), length = TagGetLength(p);
        // The info's group first: it rules out nearly every byte of a
        // search for the cost of a mask.
        // One that begins right where the item before states its end left
        // no room for the head and info header damage took: it was put in.
        return OfItemInfo(id) && (statedEnd_ > 0 || lastHead_ < 0) && at >= statedEnd_ &&
               (at > statedEnd_ || lastHead_ < 0) && !headSeen_ && !TagIsContainer(id) && TagIsKnown(id) &&
               length >= std::uint32_t(TagHeaderSize) && std::int64_t(length) <= size_ - at &&
               WholeHeadAt(at + length, true, true) && at + length < size_ && !InfoLeafOfLastHead(at) &&
               !OuterInfoLeaf(at) && InfoEndsOnHead(at);
    }

    // Whether the leaves from the one at `at`, walked by their own
    // lengths, end where an item's head or part, a frame or the file's end
    // follows, as an info's do: those of an info copied into a frame's
    // information end among the frame's own leaves. A run longer than any
    // info's is taken as one.
    bool InfoEndsOnHead(std::int64_t at)
    {
        constexpr int kMostLeaves = 64;
        const auto read = [this](std::int64_t from, byte* into) { return Read(from, into, TagHeaderSize); };
        byte header[TagHeaderSize];
        for (int n = 0; n < kMostLeaves; ++n) {
            if (at == size_ || ItemHead(at) || FrameHead(at)) return true;
            if (!Read(at, header, TagHeaderSize)) return false;
            const std::uint32_t id = TagGetId(header);
            if (!OfItemInfo(id))
                return (TagIsKnown(id) && ItemPartTag(id) && WholeHeadAt(at, true, false)) || Padded(at) != at;
            at = NextInfoLeaf(read, at, size_);
            if (at < 0) return false;
        }
        return true;
    }

    // Whether the leaves of the info that the last item was put in among,
    // walked by their own lengths from that item's stated end, reach the
    // leaf at `at`.
    bool OuterInfoLeaf(std::int64_t at)
    {
        const auto read = [this](std::int64_t from, byte* into) { return Read(from, into, TagHeaderSize); };
        while (outerWalk_ >= 0 && outerWalk_ < at) outerWalk_ = NextInfoLeaf(read, outerWalk_, size_);
        return outerWalk_ == at;
    }

    // Whether the leaves of the last item's info, walked by their own
    // lengths past that info's stated end, reach the leaf at `at`: an
    // element put in among them (another known one, which a leaf of the
    // info follows) moved the info's last leaves past its end, where they
    // are still its own. The searches ask in file order, so the walk goes
    // on from where the last question left it: each leaf is read once.
    bool InfoLeafOfLastHead(std::int64_t at)
    {
        const auto read = [this](std::int64_t from, byte* into) { return Read(from, into, TagHeaderSize); };
        while (infoWalk_ >= 0 && infoWalk_ < at) {
            walkedFrom_ = infoWalk_;
            infoWalk_ = NextInfoLeaf(read, infoWalk_, size_);
        }
        if (infoWalk_ == at) return true;
        // Inside a copy of an info put in among the leaves, which the walk
        // passed over whole: that info's leaves are no item's.
        byte header[TagHeaderSize];
        return infoWalk_ > at && walkedFrom_ >= 0 && walkedFrom_ < at && Read(walkedFrom_, header, TagHeaderSize) &&
               TagGetId(header) == Tag::RECORDINFO;
    }

    std::uint32_t Length(std::int64_t at)
    {
        byte header[TagHeaderSize];
        return Read(at, header, TagHeaderSize) ? TagGetLength(header) : 0;
    }

    // Whether a whole head (an item's, a frame's, an item part's, an info
    // leaf's of a known tag that fits, a leaf where the walk goes over the
    // leaves of a headless item's info; not a second info of one item) or
    // the file's end lies at `at`, or after fewer than 8 zero bytes of
    // padding there. A leaf of a part's own is no landing: a length that
    // ends on one ran short of its element's end.
    bool Landing(std::int64_t at, bool infoTaken)
    {
        if (WholeHeadAt(at, infoTaken)) return true;
        const std::int64_t padded = Padded(at);
        return padded != at && WholeHeadAt(padded, infoTaken);
    }

    // After a frame: no part of a frame's own (its length ran into the
    // next one, or fell short among its own parts).
    bool FrameLanding(std::int64_t at) { return !OwnPartAt(at) && Landing(at, false); }

    // A frame's part (not a frame) at `at`.
    bool OwnPartAt(std::int64_t at)
    {
        byte header[TagHeaderSize];
        return size_ - at >= TagHeaderSize && Read(at, header, TagHeaderSize) && TagGetId(header) != Tag::FRAME &&
               (TagGetId(header) & ~TagContainerBit & 0xFFFF0000u) == (Tag::FRAME & ~TagContainerBit & 0xFFFF0000u);
    }

    bool WholeHeadAt(std::int64_t at, bool infoTaken) { return WholeHeadAt(at, infoTaken, leaves_); }

    // `leaves`: a leaf of an info is a landing too.
    bool WholeHeadAt(std::int64_t at, bool infoTaken, bool leaves)
    {
        // A landing and the advance past it ask the same at an element's
        // end.
        if (at != wholeAt_ || infoTaken != wholeInfoTaken_ || leaves != wholeLeaves_) {
            whole_ = WholeHead(at, infoTaken, leaves);
            wholeAt_ = at;
            wholeInfoTaken_ = infoTaken;
            wholeLeaves_ = leaves;
        }
        return whole_;
    }

    bool WholeHead(std::int64_t at, bool infoTaken, bool leaves)
    {
        if (at == size_) return true;
        if (ItemHead(at) || FrameHead(at) || HeadBeforeItem(at) || HeadBeforeFrame(at)) return true;
        byte header[TagHeaderSize];
        if (size_ - at < TagHeaderSize || !Read(at, header, TagHeaderSize)) return false;
        const std::uint32_t id = TagGetId(header), length = TagGetLength(header);
        return TagIsKnown(id) && (ItemPartTag(id) || (leaves && OfItemInfo(id))) &&
               !(id == Tag::RECORDINFO && infoTaken && !InfoCopyAt(at)) && length >= std::uint32_t(TagHeaderSize) &&
               std::int64_t(length) <= size_ - at;
    }

    // Where the walk goes on at a landing: past its padding.
    std::int64_t Advance(std::int64_t at) { return WholeHeadAt(at, true) ? at : Padded(at); }

    // Past the padding of fewer than 8 zero bytes at `at` when a whole
    // head or the file's end follows it; else `at`.
    std::int64_t Padded(std::int64_t at)
    {
        byte bytes[TagHeaderSize];
        const int n = int(std::min<std::int64_t>(size_ - at, TagHeaderSize));
        if (n <= 0 || !Read(at, bytes, std::uint32_t(n))) return at;
        int zeros = 0;
        while (zeros < n && zeros < TagHeaderSize - 1 && bytes[zeros] == 0) ++zeros;
        if (zeros == 0) return at;
        const std::int64_t p = at + zeros;
        return p == size_ || ItemHead(p) || FrameHead(p) || WholeHeadAt(p, true) ? p : at;
    }

    // The next item head or whole frame from `from` on, by content; the
    // file's end for none. The walk only goes on, so the bytes read for one
    // search serve the next ones that begin among them: each byte is read
    // about once however many damaged elements lie close together.
    std::int64_t Search(std::int64_t from)
    {
        // A head needs its own and its info's header: positions in the
        // last bytes of a piece are looked at again in the next piece,
        // which begins there.
        constexpr int kOverlap = 2 * TagHeaderSize + 4;
        for (std::int64_t at = from; size_ - at >= TagHeaderSize;) {
            const byte* piece = Bytes(at, kOverlap);
            if (!piece) return size_;
            const int n = int(windowAt_ + std::int64_t(window_.size()) - at);
            const bool toEnd = at + n == size_;
            const int last = toEnd ? n - TagHeaderSize + 1 : n - kOverlap + 1;
            for (int i = 0; i < last; ++i) {
                const byte* p = piece + i;
                const std::uint32_t id = TagLoadU32(p);
                const bool infoNext = n - i >= 2 * TagHeaderSize && TagLoadU32(p + TagHeaderSize) == Tag::RECORDINFO;
                if ((id == Tag::RECORD || (infoNext && !InsideLastItem(at + i))) && ItemHead(at + i)) return at + i;
                if (id == Tag::RECORD && (HeadBeforeItem(at + i) || HeadBeforeFrame(at + i))) return at + i;
                if (id == Tag::FRAME && FrameHead(at + i)) return at + i;
                if (RemnantAt(at + i, p)) return remnant_ = at + i;
                HeadTag(at + i, id);
            }
            if (progress_) progress_();
            at += last;
        }
        return size_;
    }

    // The walk looks at every element's header and at what follows it,
    // mostly inside the bytes a search or a name read last: those are
    // taken from there, not read again through the stream.
    bool Read(std::int64_t at, byte* dest, std::uint32_t n)
    {
        if (const byte* p = Held(at, n)) {
            std::copy(p, p + n, dest);
            return true;
        }
        return ReadStreamAt(stream_, at, dest, n);
    }

    // The step at an element asks again what the landing before it asked.
    bool ItemHead(std::int64_t at)
    {
        if (at != itemHeadAt_) {
            itemHead_ = AskItemHead(at);
            itemHeadAt_ = at;
        }
        return itemHead_;
    }

    bool AskItemHead(std::int64_t at)
    {
        const std::int64_t n = std::min<std::int64_t>(size_ - at, ItemHeadBytes);
        const byte* p = n > 0 ? Held(at, std::uint32_t(n)) : nullptr;
        // Most looks fall where neither an item's tag nor, for a head whose
        // tags were hit, its kind's tag lies.
        if (p && TagGetId(p) != Tag::RECORD && (n < ItemHeadBytes || TagGetId(p + 2 * TagHeaderSize) != Tag::RI_TYPE))
            return false;
        return ItemHeadAt(stream_, at, p);
    }

    bool FrameHead(std::int64_t at)
    {
        const byte* p = Held(at, TagHeaderSize);
        return (!p || TagGetId(p) == Tag::FRAME) && FrameHeadAt(stream_, at);
    }

    // The `n` bytes at `at` where the last read holds them, else null.
    const byte* Held(std::int64_t at, std::uint32_t n) const
    {
        return at >= windowAt_ && windowAt_ + std::int64_t(window_.size()) - at >= std::int64_t(n)
                   ? window_.data() + (at - windowAt_)
                   : nullptr;
    }

    // The file's bytes from `at`, at least `want` of them or up to the
    // file's end, read in pieces of kPiece into one buffer that the walk's
    // later looks reuse; null when the stream fails.
    const byte* Bytes(std::int64_t at, int want)
    {
        constexpr int kPiece = 64 << 10;
        const std::int64_t windowEnd = windowAt_ + std::int64_t(window_.size());
        if (at >= windowAt_ && (windowEnd - at >= want || (windowEnd == size_ && at < windowEnd)))
            return window_.data() + (at - windowAt_);
        const std::int64_t n = std::min<std::int64_t>(size_ - at, std::max(kPiece, want));
        if (n <= 0) return nullptr;
        if (window_.capacity() < std::size_t(n)) window_.reserve(std::size_t(std::max(kPiece, want)));
        window_.resize(std::size_t(n));
        windowAt_ = at;
        if (!ReadStreamAt(stream_, at, window_.data(), std::uint32_t(n))) {
            window_.clear();
            return nullptr;
        }
        return window_.data();
    }

    // The name of the item whose head is at `at`, from the name leaf of
    // the info that follows its header (or comes first among its first
    // parts) wherever that leaf reads whole.
    std::string NameOf(std::int64_t at)
    {
        // The info of a head that an item put in follows lies where that
        // item states its end.
        if (!ItemHead(at) && HeadBeforeItem(at)) {
            const std::int64_t inner = at + TagHeaderSize, end = inner + Length(inner);
            return end - TagHeaderSize > inner && end < size_ ? NameAfter(end - TagHeaderSize) : std::string();
        }
        return NameAfter(at);
    }

    // The name from the info at `at` + 8 or among the first bytes after it.
    std::string NameAfter(std::int64_t at)
    {
        // The info whose header follows the item's is read as long as it
        // says; another is looked for in the item's first bytes.
        constexpr std::int64_t kInfoLimit = 16 << 10, kLook = 1 << 10;
        const byte* header = size_ - at >= 2 * TagHeaderSize ? Bytes(at, 2 * TagHeaderSize) : nullptr;
        if (!header) return {};
        const std::uint32_t infoLength = TagGetLength(header + TagHeaderSize);
        const std::int64_t want = TagGetId(header + TagHeaderSize) == Tag::RECORDINFO && infoLength >= 2 * TagHeaderSize
                                      ? std::min<std::int64_t>(std::int64_t(infoLength) + TagHeaderSize, kInfoLimit)
                                      : kLook;
        const std::int64_t n = std::min(size_ - at, want);
        const byte* head = Bytes(at, int(n));
        if (!head) return {};
        const byte* end = head + n;
        const byte* info = nullptr;
        for (const byte* p = head + TagHeaderSize; end - p >= TagHeaderSize; ++p)
            if (TagGetId(p) == Tag::RECORDINFO) {
                info = p;
                break;
            }
        if (!info) return {};
        // A damaged info length bounds nothing: the bytes read do.
        const std::uint32_t stated = TagGetLength(info);
        const byte* infoEnd =
            stated >= std::uint32_t(2 * TagHeaderSize) && stated <= std::uint64_t(end - info) ? info + stated : end;
        // The leaves by their lengths first; past a damaged one, by content.
        for (const byte* leaf = info + TagHeaderSize; infoEnd - leaf >= TagHeaderSize;) {
            const std::uint32_t length = TagGetLength(leaf);
            if (length < std::uint32_t(TagHeaderSize) || length > std::uint64_t(infoEnd - leaf)) break;
            if (TagGetId(leaf) == Tag::RI_NAME) return Name(leaf);
            leaf += length;
        }
        // No further than the next item's head: a name past it is that
        // item's.
        for (const byte* leaf = info + TagHeaderSize; infoEnd - leaf >= TagHeaderSize; ++leaf) {
            if (TagGetId(leaf) == Tag::RECORD && infoEnd - leaf >= 2 * TagHeaderSize &&
                TagGetId(leaf + TagHeaderSize) == Tag::RECORDINFO)
                break;
            const std::uint32_t length = TagGetLength(leaf);
            if (TagGetId(leaf) == Tag::RI_NAME && length > std::uint32_t(TagHeaderSize) &&
                length <= std::uint64_t(infoEnd - leaf) &&
                std::find(leaf + TagHeaderSize, leaf + length, byte(0)) != leaf + length)
                return Name(leaf);
        }
        return {};
    }

    static std::string Name(const byte* leaf)
    {
        TextStore<RecordNameSize> name;
        name.SetFromPayload(leaf);
        return name.Text();
    }

    TStream* stream_;
    std::int64_t size_;
    const std::function<void()>& progress_;
    VFileCensus census_;
    // The item being walked has had its info; its end, where its stated
    // length lands on a whole head (0 where it does not).
    bool infoTaken_ = false;
    // The walk goes over the leaves of an info whose item's head is gone:
    // they are landings too.
    bool leaves_ = false;
    std::int64_t itemEnd_ = 0;
    // Where the last item's stated length ends (0 for none believable),
    // and the remnant the last search found.
    std::int64_t statedEnd_ = 0, remnant_ = -1;
    // The next leaf of the last item's info the walk by its leaves' own
    // lengths reaches (-1 where none does).
    std::int64_t infoWalk_ = -1;
    // Where the walk's last step began.
    std::int64_t walkedFrom_ = -1;
    // Where the last item head's info states its end (-1 where none was
    // found), and where its leaves begin when elements were put in before
    // it (-1 where none were).
    std::int64_t infoEnd_ = -1, infoPastPutIn_ = -1;
    // The last item head taken (-1 for none yet) and its entry.
    std::int64_t lastHead_ = -1;
    std::size_t lastEntry_ = 0;
    // The next leaf of the info the last item lies among the leaves of,
    // past that item (-1 where it lies in none).
    std::int64_t outerWalk_ = -1;
    bool headSeen_ = false;
    // The last answers of WholeHeadAt and ItemHead, and where they lie.
    std::int64_t wholeAt_ = -1, itemHeadAt_ = -1;
    bool wholeInfoTaken_ = false, wholeLeaves_ = false, whole_ = false, itemHead_ = false;
    // The bytes last read for a search or a name, and where they lie.
    std::vector<byte> window_;
    std::int64_t windowAt_ = 0;
};

}  // namespace

VFileCensus TakeFileCensus(TStream* stream, std::int64_t from, const std::function<void()>& progress)
{
    try {
        return Census(stream, from, progress).Take();
    } catch (const std::exception&) {
        VFileCensus census;
        census.From = from;
        census.Size = stream->Size();
        return census;
    }
}
