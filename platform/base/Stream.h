#pragma once
// Byte streams whose Read and Write return how many bytes they moved.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum TSeekOrigin {
    soFromBeginning = 0,
    soFromCurrent = 1,
    soFromEnd = 2
};

class TStream {
public:
    virtual ~TStream() = default;
    virtual int Read(void* buffer, int count) = 0;
    virtual int Write(const void* buffer, int count) = 0;
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    // The errno value of the last Read, Write or Seek that failed; 0 when
    // none failed or the stream has no such reason.
    virtual int LastError() const { return 0; }

    // Streams that keep their position and size answer these without a
    // seek; the others seek.
    virtual std::int64_t Position() { return Seek(0, soFromCurrent); }
    void SetPosition(std::int64_t pos) { Seek(pos, soFromBeginning); }
    virtual std::int64_t Size();
    // Bytes from the position to the end.
    std::int64_t Remaining() { return Size() - Position(); }
    // Reads up to count bytes and keeps the position; streams that keep
    // their position answer without a seek.
    virtual int Peek(void* buffer, int count);

    // Raise EStreamError unless exactly count bytes moved.
    void ReadBuffer(void* buffer, int count);
    void WriteBuffer(const void* buffer, int count);
};

enum TFileMode {
    fmOpenRead,
    fmOpenWrite,
    fmOpenReadWrite,
    fmCreate
};

// Writes are unbuffered: every Write hands its bytes to the system at once,
// so a short write (a full disk) shows in the count it returns. Reads of
// less than ReadAhead bytes go through two buffers of that size, so a reader
// of many small pieces calls the system once per buffer, also while it
// looks at another place of the file now and then (where a length says an
// element ends) between its reads; a Write empties them.
// Position and size are kept here, so that asking for them and seeking cost
// no call of the system, except a seek from the end, which asks the file
// for its size anew, as does a read that meets the file's end before the
// size; writes and reads past the size grow it. A file that another program
// changes meanwhile may give bytes from before the change, never more than
// were asked for. Files that cannot seek (pipes) move no bytes.
class TFileStream : public TStream {
public:
    // Raises EFOpenError, with the system's reason, when the file cannot be
    // opened or created.
    TFileStream(const std::string& fileName, TFileMode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    int Peek(void* buffer, int count) override;
    int LastError() const override { return error_; }
    std::int64_t Position() override { return pos_; }
    std::int64_t Size() override { return size_; }
    const std::string& FileName() const { return fileName_; }
    // Starts writing those bytes to the disk without waiting, so that a
    // later sync has less left to do. Only a hint: a failure shows when the
    // file is synced.
    void StartWriteBack(std::int64_t offset, std::int64_t size);
    // Sets aside the disk space of those bytes ahead of their writes, the
    // file's size unchanged, so writing them need not find space page by
    // page; false where the file system cannot (nothing is written then).
    bool TryReserve(std::int64_t offset, std::int64_t size);
    // From now on reads and writes go straight to the disk, past the
    // system's cache (on: their offsets, counts and buffer addresses must
    // then be multiples of DirectAlign, else they fail with EINVAL), or
    // through it again (off); false where the file system cannot, the mode
    // unchanged.
    bool TrySetDirect(bool on);

    static constexpr int DirectAlign = 4096;

    static constexpr int ReadAhead = 64 << 10;

private:
    int fd_ = -1;
    int error_ = 0;
    std::string fileName_;
    std::int64_t pos_ = 0, size_ = 0;
    // Bytes of the file from `start` on, `length` of them.
    struct Ahead {
        std::unique_ptr<char[]> bytes;
        std::int64_t start = 0;
        int length = 0;
    };
    Ahead ahead_[2];
    // The buffer read from last; a read that neither holds fills the other.
    int recent_ = 0;
    // Asks the file for its size; false when it cannot tell.
    bool LearnSize();
};

class TMemoryStream : public TStream {
public:
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Position() override { return pos_; }
    std::int64_t Size() override { return std::int64_t(data_.size()); }

    const std::uint8_t* Memory() const { return data_.data(); }
    std::uint8_t* Memory() { return data_.data(); }
    void SetSize(std::int64_t size);
    void Clear();
    const std::vector<std::uint8_t>& Bytes() const { return data_; }

    bool LoadFromFile(const std::string& fileName);
    bool SaveToFile(const std::string& fileName) const;

private:
    std::vector<std::uint8_t> data_;
    std::int64_t pos_ = 0;
};
