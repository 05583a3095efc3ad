#include "core/project/ExtentRead.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "core/project/InfoLeaves.h"
#include "core/tags/TagElement.h"
#include "core/tags/TagStream.h"
#include "core/tags/Tags.h"

namespace {

// Pieces of a stream read as one stream behind a head of our own: their
// first 8 bytes replaced by a header that states their length (and the
// next 8 by an info's header where the info's tag was hit), or, for an
// item whose head damage took, an item's and an info's header put in
// before the info's leaves that are left.
class TPiecesStream : public TStream {
public:
    TPiecesStream(TStream* stream, const std::vector<VByteRange>& pieces, bool infoTag, std::int64_t headlessInfo)
        : stream_(stream)
    {
        std::int64_t bytes = 0;
        for (const VByteRange& piece : pieces) {
            starts_.push_back(bytes);
            pieces_.push_back(piece);
            bytes += piece.second - piece.first;
        }
        if (headlessInfo > 0) {
            head_ = 2 * TagHeaderSize;
            skip_ = 0;
            TagPutHeader(header_ + TagHeaderSize, TagHeaderSize, Tag::RECORDINFO,
                         std::uint32_t(TagHeaderSize + headlessInfo));
        } else if (infoTag) {
            byte info[TagHeaderSize];
            if (stream->Seek(pieces.front().first + TagHeaderSize, soFromBeginning) ==
                    pieces.front().first + TagHeaderSize &&
                ReadStreamExactly(stream, info, TagHeaderSize)) {
                head_ = skip_ = 2 * TagHeaderSize;
                TagPutHeader(header_ + TagHeaderSize, TagHeaderSize, Tag::RECORDINFO, TagGetLength(info));
            }
        }
        size_ = head_ + bytes - skip_;
        TagPutHeader(header_, TagHeaderSize, Tag::RECORD,
                     std::uint32_t(std::min<std::int64_t>(size_, std::int64_t(UINT32_MAX))));
    }
    int Read(void* buffer, int count) override
    {
        auto* to = static_cast<byte*>(buffer);
        int done = 0;
        while (done < count && position_ < size_) {
            if (position_ < head_) {
                const int n = int(std::min<std::int64_t>(head_ - position_, count - done));
                std::memcpy(to + done, header_ + position_, std::size_t(n));
                done += n;
                position_ += n;
                continue;
            }
            const std::int64_t joined = position_ - head_ + skip_;
            const std::size_t p =
                std::size_t(std::upper_bound(starts_.begin(), starts_.end(), joined) - starts_.begin() - 1);
            const std::int64_t within = joined - starts_[p];
            const std::int64_t physical = pieces_[p].first + within;
            const int n = int(std::min<std::int64_t>(pieces_[p].second - physical, count - done));
            if ((stream_->Position() != physical && stream_->Seek(physical, soFromBeginning) != physical)) break;
            const int got = stream_->Read(to + done, n);
            if (got <= 0) break;
            done += got;
            position_ += got;
            if (got < n) break;
        }
        return done;
    }
    int Write(const void*, int) override { return 0; }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override
    {
        const std::int64_t base = origin == soFromBeginning ? 0 : origin == soFromCurrent ? position_ : size_;
        position_ = std::clamp<std::int64_t>(base + offset, 0, size_);
        return position_;
    }
    std::int64_t Position() override { return position_; }
    std::int64_t Size() override { return size_; }
    int Peek(void* buffer, int count) override
    {
        const std::int64_t at = position_;
        const int n = Read(buffer, count);
        position_ = at;
        return n;
    }

private:
    TStream* stream_;
    std::vector<VByteRange> pieces_;
    std::vector<std::int64_t> starts_;
    std::int64_t size_ = 0, position_ = 0;
    // The head read before the pieces' bytes from `skip_` on.
    byte header_[2 * TagHeaderSize] = {};
    std::int64_t head_ = TagHeaderSize, skip_ = TagHeaderSize;
};

// The bytes of a stream up to `end`, as a stream of their own: bytes
// between items are read up to the next item, as the last of a file.
class TStreamUpTo : public TStream {
public:
    TStreamUpTo(TStream* stream, std::int64_t end) : stream_(stream), end_(end) {}
    int Read(void* buffer, int count) override
    {
        return stream_->Read(buffer, int(std::clamp<std::int64_t>(end_ - stream_->Position(), 0, count)));
    }
    int Write(const void*, int) override { return 0; }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override
    {
        if (origin == soFromEnd) return stream_->Seek(std::min(end_ + offset, end_), soFromBeginning);
        if (origin == soFromCurrent && offset == 0) return stream_->Position();
        const std::int64_t to = origin == soFromBeginning ? offset : stream_->Position() + offset;
        return stream_->Seek(std::min(to, end_), soFromBeginning);
    }
    std::int64_t Position() override { return stream_->Position(); }
    std::int64_t Size() override { return end_; }
    int Peek(void* buffer, int count) override
    {
        return stream_->Peek(buffer, int(std::clamp<std::int64_t>(end_ - stream_->Position(), 0, count)));
    }

private:
    TStream* stream_;
    std::int64_t end_;
};

// The length of the run of info leaves that begins `piece`, walked by their
// own lengths: what is left of the info of an item whose head is gone. 0
// where no name leaf is among them: nothing left tells the item apart.
std::int64_t InfoLeavesLength(TStream* stream, const VByteRange& piece)
{
    constexpr int kMostLeaves = 64;
    const auto read = [stream](std::int64_t from, byte* into) {
        return stream->Seek(from, soFromBeginning) == from && ReadStreamExactly(stream, into, TagHeaderSize);
    };
    byte header[TagHeaderSize];
    std::int64_t at = piece.first;
    bool named = false;
    for (int n = 0; n < kMostLeaves && piece.second - at >= TagHeaderSize; ++n) {
        if (!read(at, header) || !OfItemInfo(TagGetId(header))) break;
        const std::int64_t next = NextInfoLeaf(read, at, piece.second);
        if (next < 0) break;
        named = named || TagGetId(header) == Tag::RI_NAME;
        at = next;
    }
    return named ? at - piece.first : 0;
}

}  // namespace

VRecordLoad ReadItemPieces(TStream* stream, const std::vector<VByteRange>& pieces, bool headless,
                           std::uint32_t streamFrom, const std::function<void()>& progress)
{
    if (pieces.empty()) return {};
    try {
        byte head[3 * TagHeaderSize + 24] = {};
        const std::int64_t at = pieces.front().first;
        const int n = stream->Seek(at, soFromBeginning) == at ? stream->Read(head, int(sizeof head)) : 0;
        TPiecesStream item(stream, pieces, InfoTagHit(head, n),
                           headless ? InfoLeavesLength(stream, pieces.front()) : 0);
        return LoadRecordFromStream(&item, progress, streamFrom);
    } catch (const std::exception&) {
        return {};
    }
}

VRecordLoad ReadGap(TStream* stream, const VByteRange& range, std::uint32_t streamFrom,
                    const std::function<void()>& progress)
{
    try {
        if (stream->Seek(range.first, soFromBeginning) != range.first) return {};
        TStreamUpTo gap(stream, range.second);
        return LoadRecordFromStream(&gap, progress, streamFrom);
    } catch (const std::exception&) {
        return {};
    }
}
