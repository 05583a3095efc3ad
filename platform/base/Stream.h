#pragma once
// Byte streams whose Read and Write return how many bytes they moved.
#include <cstdint>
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

    std::int64_t Position() { return Seek(0, soFromCurrent); }
    void SetPosition(std::int64_t pos) { Seek(pos, soFromBeginning); }
    std::int64_t Size();
    // Bytes from the position to the end.
    std::int64_t Remaining() { return Size() - Position(); }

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

// Unbuffered: every Write hands its bytes to the system at once, so a short
// write (a full disk) shows in the count it returns.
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
    int LastError() const override { return error_; }
    const std::string& FileName() const { return fileName_; }
    // Starts writing those bytes to the disk without waiting, so that a
    // later sync has less left to do. Only a hint: a failure shows when the
    // file is synced.
    void StartWriteBack(std::int64_t offset, std::int64_t size);

private:
    int fd_ = -1;
    int error_ = 0;
    std::string fileName_;
};

class TMemoryStream : public TStream {
public:
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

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
