#include "core/project/FileCensus.h"

#include <algorithm>
#include <exception>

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

bool ReadAt(TStream* stream, std::int64_t at, byte* dest, std::uint32_t count)
{
    return stream->Seek(at, soFromBeginning) == at && ReadStreamExactly(stream, dest, count);
}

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
        if (ItemHeadAt(stream_, at)) {
            const std::uint32_t length = Length(at);
            census_.Entries.push_back({false, at, length, NameOf(at), 0});
            infoTaken_ = false;
            // The item's stated end, where it ends on the next item's head
            // or the file's end: no part of it runs past that.
            const std::int64_t end = at + length;
            itemEnd_ = length >= std::uint32_t(2 * TagHeaderSize) && end <= size_ &&
                               (end == size_ || ItemHeadAt(stream_, end))
                           ? end
                           : 0;
            return at + TagHeaderSize;
        }
        byte header[TagHeaderSize];
        if (!ReadAt(stream_, at, header, TagHeaderSize)) return size_;
        const std::uint32_t id = TagGetId(header), length = TagGetLength(header);
        const bool fits = length >= std::uint32_t(TagHeaderSize) && std::int64_t(length) <= size_ - at &&
                          (itemEnd_ == 0 || at >= itemEnd_ || std::int64_t(length) <= itemEnd_ - at);
        if (id == Tag::FRAME) {
            if (!FrameHeadAt(stream_, at)) return Search(at + 1);
            census_.Entries.push_back({true, at, length, {}, 0});
            if (fits && FrameLanding(at + length)) return Advance(at + length);
            const std::int64_t next = Search(at + TagHeaderSize);
            if (fits && OwnPartAt(at + length)) census_.Entries.back().OwnTo = next;
            return next;
        }
        // A list's frames follow its header.
        if (id == Tag::FRAMESLIST && fits) return at + TagHeaderSize;
        const bool info = id == Tag::RECORDINFO;
        if (fits && id != Tag::RECORD && TagIsKnown(id) && !(info && infoTaken_) &&
            Landing(at + length, info || infoTaken_)) {
            infoTaken_ = infoTaken_ || info;
            return Advance(at + length);
        }
        return Search(at + 1);
    }

    std::uint32_t Length(std::int64_t at)
    {
        byte header[TagHeaderSize];
        return ReadAt(stream_, at, header, TagHeaderSize) ? TagGetLength(header) : 0;
    }

    // Whether a whole head (an item's, a frame's, a part's of a known tag
    // that fits; not a second info of one item) or the file's end lies at
    // `at`, or after fewer than 8 zero bytes of padding there.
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
        return size_ - at >= TagHeaderSize && ReadAt(stream_, at, header, TagHeaderSize) &&
               TagGetId(header) != Tag::FRAME &&
               (TagGetId(header) & ~TagContainerBit & 0xFFFF0000u) == (Tag::FRAME & ~TagContainerBit & 0xFFFF0000u);
    }

    bool WholeHeadAt(std::int64_t at, bool infoTaken)
    {
        if (at == size_) return true;
        if (ItemHeadAt(stream_, at) || FrameHeadAt(stream_, at)) return true;
        byte header[TagHeaderSize];
        if (size_ - at < TagHeaderSize || !ReadAt(stream_, at, header, TagHeaderSize)) return false;
        const std::uint32_t id = TagGetId(header), length = TagGetLength(header);
        return id != Tag::RECORD && id != Tag::FRAME && TagIsKnown(id) && !(id == Tag::RECORDINFO && infoTaken) &&
               length >= std::uint32_t(TagHeaderSize) && std::int64_t(length) <= size_ - at;
    }

    // Where the walk goes on at a landing: past its padding.
    std::int64_t Advance(std::int64_t at) { return WholeHeadAt(at, true) ? at : Padded(at); }

    // Past the padding of fewer than 8 zero bytes at `at` when a whole
    // head or the file's end follows it; else `at`.
    std::int64_t Padded(std::int64_t at)
    {
        byte bytes[TagHeaderSize];
        const int n = int(std::min<std::int64_t>(size_ - at, TagHeaderSize));
        if (n <= 0 || !ReadAt(stream_, at, bytes, std::uint32_t(n))) return at;
        int zeros = 0;
        while (zeros < n && zeros < TagHeaderSize - 1 && bytes[zeros] == 0) ++zeros;
        if (zeros == 0) return at;
        const std::int64_t p = at + zeros;
        return p == size_ || ItemHeadAt(stream_, p) || FrameHeadAt(stream_, p) || WholeHeadAt(p, true) ? p : at;
    }

    // The next item head or whole frame from `from` on, by content; the
    // file's end for none.
    std::int64_t Search(std::int64_t from)
    {
        constexpr int kPiece = 64 << 10, kOverlap = 2 * TagHeaderSize + 4;
        std::vector<byte> piece;
        for (std::int64_t at = from; size_ - at >= TagHeaderSize;) {
            const int n = int(std::min<std::int64_t>(size_ - at, kPiece + kOverlap));
            piece.resize(std::size_t(n));
            if (!ReadAt(stream_, at, piece.data(), std::uint32_t(n))) return size_;
            const int last = n - kOverlap < 1 ? n - TagHeaderSize + 1 : n - kOverlap + 1;
            for (int i = 0; i < last; ++i) {
                const byte* p = piece.data() + i;
                const std::uint32_t id = TagLoadU32(p);
                const bool infoNext = n - i >= 2 * TagHeaderSize && TagLoadU32(p + TagHeaderSize) == Tag::RECORDINFO;
                if ((id == Tag::RECORD || infoNext) && ItemHeadAt(stream_, at + i)) return at + i;
                if (id == Tag::FRAME && FrameHeadAt(stream_, at + i)) return at + i;
            }
            if (progress_) progress_();
            at += last;
        }
        return size_;
    }

    // The name of the item whose head is at `at`, from the name leaf of
    // the info that follows its header (or comes first among its first
    // parts) wherever that leaf reads whole.
    std::string NameOf(std::int64_t at)
    {
        // The info whose header follows the item's is read as long as it
        // says; another is looked for in the item's first bytes.
        constexpr std::int64_t kInfoLimit = 16 << 10, kLook = 1 << 10;
        byte header[2 * TagHeaderSize];
        if (size_ - at < 2 * TagHeaderSize || !ReadAt(stream_, at, header, 2 * TagHeaderSize)) return {};
        const std::uint32_t infoLength = TagGetLength(header + TagHeaderSize);
        const std::int64_t want =
            TagGetId(header + TagHeaderSize) == Tag::RECORDINFO && infoLength >= 2 * TagHeaderSize
                ? std::min<std::int64_t>(std::int64_t(infoLength) + TagHeaderSize, kInfoLimit)
                : kLook;
        const std::int64_t n = std::min(size_ - at, want);
        if (head_.size() < std::size_t(n)) head_.resize(std::size_t(n));
        if (!ReadAt(stream_, at, head_.data(), std::uint32_t(n))) return {};
        const byte* end = head_.data() + n;
        const byte* info = nullptr;
        for (const byte* p = head_.data() + TagHeaderSize; end - p >= TagHeaderSize; ++p)
            if (TagGetId(p) == Tag::RECORDINFO) {
                info = p;
                break;
            }
        if (!info) return {};
        // A damaged info length bounds nothing: the bytes read do.
        const std::uint32_t stated = TagGetLength(info);
        const byte* infoEnd = stated >= std::uint32_t(2 * TagHeaderSize) && stated <= std::uint64_t(end - info)
                                  ? info + stated
                                  : end;
        // The leaves by their lengths first; past a damaged one, by content.
        for (const byte* leaf = info + TagHeaderSize; infoEnd - leaf >= TagHeaderSize;) {
            const std::uint32_t length = TagGetLength(leaf);
            if (length < std::uint32_t(TagHeaderSize) || length > std::uint64_t(infoEnd - leaf)) break;
            if (TagGetId(leaf) == Tag::RI_NAME) return Name(leaf);
            leaf += length;
        }
        for (const byte* leaf = info + TagHeaderSize; infoEnd - leaf >= TagHeaderSize; ++leaf) {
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
    std::int64_t itemEnd_ = 0;
    // The first bytes of the item whose name is read.
    std::vector<byte> head_;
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
