#include "core/project/ExtentRead.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "core/tags/TagElement.h"
#include "core/tags/TagStream.h"
#include "core/tags/Tags.h"

namespace {

// Pieces of a stream read as one stream, their first 8 bytes replaced by
// a header that states their length (and the next 8 by an info's header
// where the info's tag was hit).
class TPiecesStream : public TStream {
public:
    TPiecesStream(TStream* stream, const std::vector<VByteRange>& pieces, bool infoTag) : stream_(stream)
    {
        if (infoTag) {
            head_ = 2 * TagHeaderSize;
            byte info[TagHeaderSize];
            if (stream->Seek(pieces.front().first + TagHeaderSize, soFromBeginning) ==
                    pieces.front().first + TagHeaderSize &&
                ReadStreamExactly(stream, info, TagHeaderSize))
                TagPutHeader(header_ + TagHeaderSize, TagHeaderSize, Tag::RECORDINFO, TagGetLength(info));
            else
                head_ = TagHeaderSize;
        }
        for (const VByteRange& piece : pieces) {
            starts_.push_back(size_);
            pieces_.push_back(piece);
            size_ += piece.second - piece.first;
        }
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
            const std::size_t p = std::size_t(std::upper_bound(starts_.begin(), starts_.end(), position_) -
                                              starts_.begin() - 1);
            const std::int64_t within = position_ - starts_[p];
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
    // The head put in place of the item's own: its header, and its info's
    // where that info's tag was hit.
    byte header_[2 * TagHeaderSize] = {};
    std::int64_t head_ = TagHeaderSize;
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

}  // namespace

VRecordLoad ReadItemPieces(TStream* stream, const std::vector<VByteRange>& pieces, std::uint32_t streamFrom,
                           const std::function<void()>& progress)
{
    if (pieces.empty()) return {};
    try {
        byte head[3 * TagHeaderSize + 24] = {};
        const std::int64_t at = pieces.front().first;
        const int n = stream->Seek(at, soFromBeginning) == at ? stream->Read(head, int(sizeof head)) : 0;
        TPiecesStream item(stream, pieces, InfoTagHit(head, n));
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
