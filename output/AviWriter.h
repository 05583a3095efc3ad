#pragma once
// Writes one video stream of equally spaced key frames into a RIFF AVI 1.0
// file: the headers, a "movi" list of frame chunks ("00db" uncompressed,
// "00dc" compressed) and the "idx1" index. The file is written beside the
// target and takes its place only when Close finishes it, so an export that
// fails or is given up never touches an existing file. Where the file system
// allows, its bytes go to the disk past the system's cache (VDirectWriter).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "output/VideoCompressors.h"

class TFileStream;
class TSaveTempFile;
class VDibSection;
class VDirectWriter;

class VAviCreator {
public:
    // The limit of an AVI 1.0 file; a frame that would pass it is refused.
    static constexpr std::uint64_t MaxFileSize = std::uint64_t(1) << 30;
    // Bytes before the first frame chunk.
    static constexpr std::uint64_t HeaderSize = 224;

    // maxFileSize: the largest file to write (at most MaxFileSize).
    explicit VAviCreator(std::uint64_t maxFileSize = MaxFileSize);
    ~VAviCreator();
    VAviCreator(const VAviCreator&) = delete;
    VAviCreator& operator=(const VAviCreator&) = delete;

    // Starts the file for the target name with that frame duration; false
    // when no file can be made beside the target or the duration is not
    // positive.
    bool Open(const std::string& fileName, int microSecPerFrame);
    // Once per file: the pictures' size and form (24-bit only) and the
    // encoder (null: uncompressed). Refused without an open file, for a null
    // or empty picture, for another bit count and for a second call.
    bool SetFormat(const VDibSection* bitmap, const VVideoCompressor* entry);
    // After SetFormat: sets aside on the disk the space of the uncompressed
    // file of that many frames, so their writes need not find it piece by
    // piece. False where nothing was set aside (a compressed file, whose
    // size is not known; a file system without the call), which changes
    // nothing else.
    bool TryReserveFrames(std::int64_t frames);
    // Appends the picture as the next key frame. Refused before SetFormat,
    // for a picture of another size or form, when encoding fails, when the
    // file would pass its largest size, or when the write fails.
    bool AddFrame(const VDibSection* bitmap);
    // Writes the index, sizes and counts and puts the file in place of the
    // target; false, with the target untouched, when any step of the file
    // failed. Nothing is left open afterwards.
    bool Close();
    // Gives the file up: the partial file goes, the target stays as it was.
    void Discard();

    bool IsOpen() const { return stream_ != nullptr; }
    // The errno value of the step of this file that failed in the system
    // (making the file, a write, putting it in place); 0 when none did.
    int Error() const { return error_; }
    std::int64_t FrameCount() const { return std::int64_t(index_.size()); }

    // The size of an uncompressed file of `frames` 24-bit pictures of
    // width x height (saturating).
    static std::uint64_t UncompressedFileSize(int width, int height, std::int64_t frames);

private:
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    bool Append(const void* data, std::size_t size);
    bool FinishDirect();
    std::vector<std::uint8_t> Headers() const;

    std::uint64_t maxFileSize_;
    std::unique_ptr<TFileStream> stream_;
    // Appends to stream_ while it writes past the system's cache.
    std::unique_ptr<VDirectWriter> direct_;
    std::unique_ptr<TSaveTempFile> temp_;
    std::string target_;
    int microSecPerFrame_ = 0;
    bool formatSet_ = false, failed_ = false;
    int error_ = 0;
    int width_ = 0, height_ = 0;
    std::uint32_t handler_ = 0, quality_ = 0;
    bool compressed_ = false;
    VVideoCompressor entry_;
    std::uint64_t size_ = 0;         // bytes appended so far
    std::uint64_t writtenBack_ = 0;  // bytes sent on to the disk so far
    std::uint32_t largestChunk_ = 0;
    // ckid, flags, offset from the "movi" code, size: one per frame.
    std::vector<std::array<std::uint32_t, 4>> index_;
    // The last picture encoded, reused while the same one repeats.
    const VDibSection* lastPicture_ = nullptr;
    std::uint64_t lastVersion_ = 0;
    std::vector<std::uint8_t> encoded_;
};
