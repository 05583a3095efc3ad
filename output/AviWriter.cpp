/*
 * Builds an AVI file front to back in a temporary file and moves it over the target at the end.
 * The calls run Open, SetFormat, AddFrame for each picture, then Close; SetFormat writes
 * provisional headers that Close overwrites once the counts and sizes are known. Bytes pass
 * through Append, which hands them to the direct writer if one started and otherwise to WriteAt,
 * while size_ tracks the logical end of the file. A failed write sets failed_, which blocks
 * further writes until the next Open and makes Close drop the file.
 */
#include "output/AviWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

#include "output/DibSection.h"
#include "output/DirectWriter.h"
#include "platform/base/Exception.h"
#include "platform/base/Files.h"
#include "platform/base/Stream.h"

namespace {

constexpr std::uint32_t AVIF_HASINDEX = 0x10;
constexpr std::uint32_t AVIIF_KEYFRAME = 0x10;
constexpr std::uint32_t BI_RGB = 0;
// Where the "movi" code stands: index offsets count from it.
constexpr std::uint64_t MoviCodeOffset = 220;
constexpr std::uint64_t IndexEntryBytes = 16;
constexpr std::uint64_t WriteBackStep = std::uint64_t(8) << 20;

class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void U32(std::uint32_t v)
    {
        // Lowest byte first whatever the machine's own order, as RIFF requires.
        for (int i = 0; i < 4; ++i) out_.push_back(std::uint8_t(v >> (8 * i)));
    }
    void U16(std::uint16_t v)
    {
        out_.push_back(std::uint8_t(v));
        out_.push_back(std::uint8_t(v >> 8));
    }
    void Code(const char* fourcc) { U32(MakeFourCC(fourcc[0], fourcc[1], fourcc[2], fourcc[3])); }

private:
    std::vector<std::uint8_t>& out_;
};

std::uint32_t ClampU32(std::uint64_t v)
{
    return std::uint32_t(std::min<std::uint64_t>(v, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

VAviCreator::VAviCreator(std::uint64_t maxFileSize) : maxFileSize_(std::min(maxFileSize, MaxFileSize)) {}

VAviCreator::~VAviCreator() { Discard(); }

std::uint64_t VAviCreator::UncompressedFileSize(int width, int height, std::int64_t frames)
{
    const std::uint64_t image = VDibSection::RowBytesOf(width, 24) * std::uint64_t(std::max(height, 0));
    // Chunk header, image, padding to an even length and one index entry. At 640 x 480 a row takes
    // 1920 bytes, so a frame costs 8 + 921600 + 16 = 921624.
    const std::uint64_t perFrame = 8 + image + (image & 1) + IndexEntryBytes;
    const std::uint64_t n = std::uint64_t(std::max<std::int64_t>(frames, 0));
    // The 8 bytes are the header of the index chunk.
    const std::uint64_t fixed = HeaderSize + 8;
    // Dividing first tests for overflow without causing it; n is checked for 0 to allow the
    // division.
    if (n != 0 && perFrame > (std::numeric_limits<std::uint64_t>::max() - fixed) / n)
        return std::numeric_limits<std::uint64_t>::max();
    return fixed + n * perFrame;
}

bool VAviCreator::Open(const std::string& fileName, int microSecPerFrame)
{
    Discard();
    error_ = 0;
    if (fileName.empty() || microSecPerFrame <= 0) return false;
    // A target that may not be replaced fails now, not after the whole export.
    if (IsReadOnlyFile(fileName)) {
        error_ = EACCES;
        return false;
    }
    temp_ = std::make_unique<TSaveTempFile>(fileName);
    if (temp_->Name().empty()) {
        error_ = temp_->Error();
        temp_.reset();
        return false;
    }
    try {
        stream_ = std::make_unique<TFileStream>(temp_->Name(), fmOpenReadWrite);
    } catch (const EFOpenError& e) {
        error_ = e.Error;
        temp_.reset();
        return false;
    }
    // The direct writer is optional: without memory for it, or if it did not start, Append falls
    // back to ordinary writes through stream_.
    direct_.reset(new (std::nothrow) VDirectWriter(*stream_));
    if (direct_ && !direct_->Started()) direct_.reset();
    target_ = fileName;
    microSecPerFrame_ = microSecPerFrame;
    // State of an earlier file is cleared here and not in Close, so FrameCount still answers after
    // a file is closed.
    formatSet_ = failed_ = false;
    size_ = writtenBack_ = 0;
    largestChunk_ = 0;
    index_.clear();
    lastPicture_ = nullptr;
    encoded_.clear();
    return true;
}

bool VAviCreator::SetFormat(const VDibSection* bitmap, const VVideoCompressor* entry)
{
    // Width and height also go into 16-bit header fields, which the upper limit keeps them within.
    if (!stream_ || formatSet_ || !bitmap || bitmap->BitCount() != 24 || bitmap->Width() < 1 || bitmap->Height() < 1 ||
        bitmap->Width() > 0x7FFF || bitmap->Height() > 0x7FFF)
        return false;
    width_ = bitmap->Width();
    height_ = bitmap->Height();
    compressed_ = !IsUncompressed(entry);
    // Copied, so the caller's entry need not outlive this call.
    entry_ = entry ? *entry : VVideoCompressor{FourCCUncompressed, {}, 0, 100};
    handler_ = compressed_ ? entry_.Handler : FourCCUncompressed;
    // The compression manager's 0..10000 scale; -1, the default, uncompressed.
    quality_ = compressed_ ? std::uint32_t(std::clamp(entry_.Quality, 0, 100) * 100) : 0xFFFFFFFFu;
    // These headers hold zero counts and mainly take up the first 224 bytes, so that frames land
    // at their final offsets. formatSet_ is still false here, which keeps the index out of the
    // RIFF size.
    const std::vector<std::uint8_t> headers = Headers();
    if (!Append(headers.data(), headers.size())) return false;
    formatSet_ = true;
    return true;
}

std::vector<std::uint8_t> VAviCreator::Headers() const
{
    // Built from the current members: size_ must be the end of the frame data and index_ complete
    // for the result to be final. The fields must add up to exactly HeaderSize bytes, since Close
    // writes them over the first ones.
    const std::uint64_t frames = index_.size();
    const std::uint32_t imageSize = compressed_
                                        ? ClampU32(std::uint64_t(width_) * std::uint64_t(height_) * 3)
                                        : ClampU32(VDibSection::RowBytesOf(width_, 24) * std::uint64_t(height_));
    // Before the first Append size_ is still 0; the headers then count themselves as the end,
    // giving a "movi" size of 224 - 220 = 4, just its code.
    const std::uint64_t end = std::max<std::uint64_t>(size_, HeaderSize);
    std::vector<std::uint8_t> out;
    out.reserve(HeaderSize);
    ByteWriter w(out);
    w.Code("RIFF");
    // With the index after the frames; before Close the index is still missing.
    w.U32(ClampU32(end + (formatSet_ ? 8 + IndexEntryBytes * frames : 0) - 8));
    w.Code("AVI ");
    w.Code("LIST");
    // The "hdrl" code 4, the "avih" chunk 8 + 56 and the "strl" list 8 + 116. Adding a field means
    // changing this sum, MoviCodeOffset and HeaderSize.
    w.U32(192);
    w.Code("hdrl");
    w.Code("avih");
    w.U32(56);
    w.U32(std::uint32_t(microSecPerFrame_));
    // Peak bytes per second, rounded up: a largest chunk of 921600 at 16667 microseconds gives
    // 55294895.
    w.U32(ClampU32((std::uint64_t(largestChunk_) * 1000000 + std::uint64_t(microSecPerFrame_) - 1) /
                   std::uint64_t(microSecPerFrame_)));
    w.U32(0);  // padding granularity
    w.U32(AVIF_HASINDEX);
    w.U32(ClampU32(frames));
    w.U32(0);  // initial frames
    w.U32(1);  // streams
    w.U32(largestChunk_);
    w.U32(std::uint32_t(width_));
    w.U32(std::uint32_t(height_));
    for (int i = 0; i < 4; ++i) w.U32(0);
    w.Code("LIST");
    // The "strl" code 4, "strh" 8 + 56 and "strf" 8 + 40.
    w.U32(116);
    w.Code("strl");
    w.Code("strh");
    w.U32(56);
    w.Code("vids");
    w.U32(handler_);
    w.U32(0);  // flags
    w.U16(0);  // priority
    w.U16(0);  // language
    w.U32(0);  // initial frames
    // Scale, then rate: rate / scale is the frames per second, here 1000000 / microSecPerFrame_.
    w.U32(std::uint32_t(microSecPerFrame_));
    w.U32(1000000);
    w.U32(0);  // start
    w.U32(ClampU32(frames));
    w.U32(largestChunk_);
    w.U32(quality_);
    w.U32(0);  // sample size: varies
    w.U16(0);
    w.U16(0);
    w.U16(std::uint16_t(width_));
    w.U16(std::uint16_t(height_));
    w.Code("strf");
    w.U32(40);
    w.U32(40);
    w.U32(std::uint32_t(width_));
    w.U32(std::uint32_t(height_));  // positive: rows bottom up
    w.U16(1);
    w.U16(24);
    w.U32(compressed_ ? handler_ : BI_RGB);
    w.U32(imageSize);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.Code("LIST");
    w.U32(ClampU32(end - MoviCodeOffset));
    w.Code("movi");
    return out;
}

bool VAviCreator::TryReserveFrames(std::int64_t frames)
{
    if (!stream_ || !formatSet_ || failed_ || compressed_) return false;
    // The count covers the whole file from its start, not frames still to come, so only the part
    // beyond size_ is reserved.
    const std::uint64_t end = UncompressedFileSize(width_, height_, frames);
    if (end > maxFileSize_ || end <= size_) return false;
    return stream_->TryReserve(std::int64_t(size_), std::int64_t(end - size_));
}

bool VAviCreator::AddFrame(const VDibSection* bitmap)
{
    if (!stream_ || !formatSet_ || failed_ || !bitmap || bitmap->BitCount() != 24 || bitmap->Width() != width_ ||
        bitmap->Height() != height_)
        return false;
    const std::uint8_t* data = bitmap->Bits();
    std::size_t bytes = bitmap->ImageSize();
    if (compressed_) {
        // Encoding is skipped only for the same object at an unchanged version. The pointer is
        // cleared before encoding, so a failed attempt cannot leave encoded_ to be reused.
        if (bitmap != lastPicture_ || bitmap->Version() != lastVersion_ || encoded_.empty()) {
            lastPicture_ = nullptr;
            if (!CompressFrame(entry_, *bitmap, encoded_)) return false;
            lastPicture_ = bitmap;
            lastVersion_ = bitmap->Version();
        }
        data = encoded_.data();
        bytes = encoded_.size();
    }
    const std::uint64_t chunk = 8 + std::uint64_t(bytes) + (bytes & 1);
    // Counts the index as it will be with this frame, so Close always has room for it. A refusal
    // here comes before any byte is written and leaves failed_ alone, so the frames so far can
    // still be closed into a file.
    const std::uint64_t after = size_ + chunk + 8 + IndexEntryBytes * (index_.size() + 1);
    if (after > maxFileSize_) return false;

    std::uint8_t head[8];
    const std::uint32_t id = compressed_ ? MakeFourCC('0', '0', 'd', 'c') : MakeFourCC('0', '0', 'd', 'b');
    for (int i = 0; i < 4; ++i) {
        head[i] = std::uint8_t(id >> (8 * i));
        head[4 + i] = std::uint8_t(std::uint32_t(bytes) >> (8 * i));
    }
    const std::uint64_t at = size_;
    const std::uint8_t pad = 0;
    if (!Append(head, 8) || !Append(data, bytes) || ((bytes & 1) && !Append(&pad, 1))) return false;
    // Recorded only after the whole chunk was appended. The first frame starts at 224 and gets
    // offset 4. The size leaves out the chunk header and the pad byte, and the file limit keeps
    // both numbers within 32 bits.
    index_.push_back({id, AVIIF_KEYFRAME, std::uint32_t(at - MoviCodeOffset), std::uint32_t(bytes)});
    largestChunk_ = std::max(largestChunk_, std::uint32_t(bytes));
    return true;
}

bool VAviCreator::Close()
{
    if (!stream_) return false;
    bool ok = formatSet_ && !failed_;
    if (ok) {
        std::vector<std::uint8_t> index;
        index.reserve(8 + IndexEntryBytes * index_.size());
        ByteWriter w(index);
        w.Code("idx1");
        w.U32(ClampU32(IndexEntryBytes * index_.size()));
        for (const auto& entry : index_)
            for (std::uint32_t v : entry) w.U32(v);
        const std::uint64_t moviEnd = size_;
        // The direct writer must finish before the headers are rewritten, as it may still hold
        // staged bytes and uses the same stream's position.
        ok = Append(index.data(), index.size()) && FinishDirect();
        if (ok) {
            // The headers again, now with the counts and sizes.
            const std::uint64_t fileEnd = size_;
            // Headers takes size_ as the end of the frames and adds the index itself; with the
            // real file end the index would be counted twice.
            size_ = moviEnd;
            const std::vector<std::uint8_t> headers = Headers();
            size_ = fileEnd;
            ok = WriteAt(0, headers.data(), headers.size());
        }
    }
    // The direct writer refers to the stream, so it goes first; the stream is closed before the
    // file is put in place.
    direct_.reset();
    stream_.reset();
    if (ok && !temp_->Commit(target_)) {
        error_ = temp_->Error();
        ok = false;
    }
    // Without a successful Commit, this gives up the temporary file.
    temp_.reset();
    return ok;
}

void VAviCreator::Discard()
{
    if (!stream_ && !temp_) return;
    direct_.reset();
    stream_.reset();
    temp_.reset();
}

bool VAviCreator::WriteAt(std::uint64_t offset, const void* data, std::size_t size)
{
    if (!stream_ || failed_) return false;
    if (stream_->Seek(std::int64_t(offset), soFromBeginning) != std::int64_t(offset)) {
        error_ = stream_->LastError();
        failed_ = true;
        return false;
    }
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        // Write takes its length as an int, so larger data goes in parts of at most 1 GiB.
        const int part = int(std::min<std::size_t>(size, 1 << 30));
        if (stream_->Write(p, part) != part) {
            error_ = stream_->LastError();
            failed_ = true;
            return false;
        }
        p += part;
        size -= std::size_t(part);
    }
    return true;
}

bool VAviCreator::Append(const void* data, std::size_t size)
{
    if (direct_) {
        // size_ grows once the bytes are accepted, even while they still wait in a stage.
        if (failed_) return false;
        if (!direct_->Append(data, size)) {
            error_ = direct_->Error();
            failed_ = true;
            return false;
        }
        size_ += size;
        return true;
    }
    if (!WriteAt(size_, data, size)) return false;
    size_ += size;
    // A long video goes on to the disk while the export runs, so the sync
    // that ends the save waits only for its last part.
    if (size_ - writtenBack_ >= WriteBackStep) {
        stream_->StartWriteBack(std::int64_t(writtenBack_), std::int64_t(size_ - writtenBack_));
        writtenBack_ = size_;
    }
    return true;
}

bool VAviCreator::FinishDirect()
{
    if (!direct_) return true;
    if (!direct_->Finish()) {
        // The error is copied out before the writer that holds it is destroyed.
        error_ = direct_->Error();
        failed_ = true;
    }
    direct_.reset();
    return !failed_;
}
