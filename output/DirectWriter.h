#pragma once
// Appends a file's bytes straight to the disk, past the system's cache: a
// long video is not read again soon, and through the cache its bytes would
// cost pages to fill, to write back and, once the file is replaced, to free
// again, besides pushing the user's other files out of the cache. The bytes
// gather in a stage of large aligned blocks, which a thread of the writer's
// own writes while the next stage fills, so the disk's time overlaps the
// caller's. Where the file system refuses such writes at the first block, or
// later, the bytes go through the cache as before: the file is the same.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class TFileStream;

class VDirectWriter {
public:
    // Appends from offset 0 of the stream, which must be empty and is the
    // writer's until Finish (only TFileStream::TryReserve may be called
    // meanwhile). Started() is false, the stream untouched, where the file
    // system or the memory for the stages does not allow direct writes.
    explicit VDirectWriter(TFileStream& stream);
    // Waits for the write under way; what is still staged is given up.
    ~VDirectWriter();
    VDirectWriter(const VDirectWriter&) = delete;
    VDirectWriter& operator=(const VDirectWriter&) = delete;

    // Direct writes under way: from a construction that allowed them until
    // Finish.
    bool Started() const { return thread_.joinable(); }
    // False once a write has failed, for this call and every later one, and
    // outside Started().
    bool Append(const void* data, std::size_t size);
    // Waits for the writes, writes what is staged (its last part, shorter
    // than a block, through the cache) and gives the stream back for
    // ordinary writes; false when a write failed.
    bool Finish();
    // The errno value of the write that failed; 0 when none did.
    int Error() const;

    // The bytes of one stage, a multiple of TFileStream::DirectAlign.
    static constexpr std::size_t StageBytes = std::size_t(4) << 20;

private:
    struct FreeBytes {
        void operator()(std::uint8_t* p) const;
    };
    std::uint8_t* Stage(int i) const { return stages_.get() + std::size_t(i) * StageBytes; }
    void Run();
    bool Write(const std::uint8_t* data, std::size_t size, std::uint64_t at);
    bool WaitForWrite();
    bool HandOnStage();

    TFileStream& stream_;
    std::unique_ptr<std::uint8_t, FreeBytes> stages_;  // two stages
    int filling_ = 0;                                  // the stage being filled
    std::size_t staged_ = 0;                           // bytes in it
    std::uint64_t stageAt_ = 0;                        // the file offset of its first byte
    bool direct_ = false;                              // the stream writes past the cache

    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // The stage handed to the thread, until it is written.
    const std::uint8_t* pending_ = nullptr;
    std::uint64_t pendingAt_ = 0;
    bool quit_ = false;
    int error_ = 0;
};
