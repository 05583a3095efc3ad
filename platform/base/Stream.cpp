/*
 * Holds the helpers common to all streams, a file stream over a descriptor and a memory stream
 * over a vector. The file stream passes its own pos_ to pread and pwrite, so the descriptor's
 * offset plays no part. Its Read serves small pieces from two buffers, which Write empties and
 * LearnSize cuts to the file's end. Failed reads, writes and seeks show as a short count or -1
 * with the reason in error_; ReadBuffer and WriteBuffer turn a short count into an exception.
 */
#include "platform/base/Stream.h"

#include "platform/base/Exception.h"
#include "platform/base/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

std::int64_t TStream::Size()
{
    // The position is noted first and restored after, since finding the end moves it.
    std::int64_t pos = Position();
    std::int64_t end = Seek(0, soFromEnd);
    Seek(pos, soFromBeginning);
    return end;
}

void TStream::ReadBuffer(void* buffer, int count)
{
    if (count != 0 && Read(buffer, count) != count) throw EStreamError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int count)
{
    if (count != 0 && Write(buffer, count) != count) throw EStreamError("Stream write error");
}

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : fileName_(fileName)
{
    int flags = O_RDONLY;
    switch (mode) {
    case fmOpenRead: flags = O_RDONLY; break;
    case fmOpenWrite: flags = O_WRONLY; break;
    case fmOpenReadWrite: flags = O_RDWR; break;
    case fmCreate: flags = O_RDWR | O_CREAT | O_TRUNC; break;
    }
    fd_ = ::open(fileName.c_str(), flags | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        const char* what = mode == fmCreate ? "Cannot create file \"" : "Cannot open file \"";
        // Saved before the message is built, as the allocations there may change errno.
        const int error = errno;
        throw EFOpenError(what + fileName + "\". " + std::strerror(error), error);
    }
    // Where the file cannot seek this gives -1, and size_ stays 0.
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end > 0) size_ = std::int64_t(end);
}

TFileStream::~TFileStream()
{
    if (fd_ >= 0) ::close(fd_);
}

int TStream::Peek(void* buffer, int count)
{
    const std::int64_t pos = Position();
    const int n = Read(buffer, count);
    Seek(pos, soFromBeginning);
    return n;
}

int TFileStream::Peek(void* buffer, int count)
{
    // Only pos_ needs putting back: bytes read into a buffer stay there, and the next Read can
    // take them without a system call.
    const std::int64_t pos = pos_;
    const int n = Read(buffer, count);
    pos_ = pos;
    return n;
}

int TFileStream::Read(void* buffer, int count)
{
    char* out = static_cast<char*>(buffer);
    int done = 0;
    // Each pass either copies from a buffer, fills one, or reads straight into the caller's
    // memory. A read of 100 bytes with 30 left in a buffer copies 30, fills the other buffer at
    // the new position, then copies 70 from it.
    while (done < count) {
        bool copied = false;
        for (int i : {recent_, 1 - recent_}) {
            Ahead& a = ahead_[i];
            if (pos_ < a.start || pos_ >= a.start + a.length) continue;
            const int n = int(std::min<std::int64_t>(count - done, a.start + a.length - pos_));
            std::memcpy(out + done, a.bytes.get() + (pos_ - a.start), std::size_t(n));
            done += n;
            pos_ += n;
            recent_ = i;
            copied = true;
            break;
        }
        if (copied) continue;
        // What remains is large enough to skip the buffers, which keep their contents.
        const bool direct = count - done >= ReadAhead;
        // Fills the buffer not used last, so the place read before stays at hand when a reader
        // jumps between two places.
        Ahead& fill = ahead_[1 - recent_];
        if (!direct && !fill.bytes) fill.bytes = std::make_unique_for_overwrite<char[]>(ReadAhead);
        char* to = direct ? out + done : fill.bytes.get();
        const ssize_t n = ::pread(fd_, to, direct ? std::size_t(count - done) : std::size_t(ReadAhead), off_t(pos_));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error_ = errno;
        // Bytes moved before the end or an error still count in the result.
        if (n <= 0) {
            // Another program has cut the file.
            if (n == 0 && pos_ < size_) LearnSize();
            break;
        }
        if (direct) {
            done += int(n);
            pos_ += n;
        } else {
            fill.start = pos_;
            fill.length = int(n);
            // Nothing is copied yet; the next pass finds the bytes in this buffer.
            recent_ = 1 - recent_;
        }
    }
    if (done > 0) size_ = std::max(size_, pos_);
    return done;
}

// Cuts the buffers along with the size: one that starts at 65536 with 65536 bytes keeps 4464 when
// the file now ends at 70000, and none when the file ends before its start.
bool TFileStream::LearnSize()
{
    // Moving the descriptor's offset is harmless here, since reads and writes name their own.
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) {
        error_ = errno;
        return false;
    }
    size_ = std::int64_t(end);
    // Nothing beyond the end is read from the buffers.
    for (Ahead& a : ahead_) a.length = int(std::clamp<std::int64_t>(size_ - a.start, 0, a.length));
    return true;
}

int TFileStream::Write(const void* buffer, int count)
{
    // The buffers may hold the bytes about to be overwritten, and a later Read would give the old
    // ones.
    for (Ahead& a : ahead_) a.length = 0;
    int done = 0;
    while (done < count) {
        // The system may take only part of the bytes, so the loop goes on from where it stopped.
        ssize_t n = ::pwrite(fd_, static_cast<const char*>(buffer) + done, size_t(count - done), off_t(pos_));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that moves nothing sets no errno, so EIO stands for it.
            error_ = n < 0 ? errno : EIO;
            break;
        }
        done += int(n);
        pos_ += n;
    }
    size_ = std::max(size_, pos_);
    return done;
}

void TFileStream::StartWriteBack(std::int64_t offset, std::int64_t size)
{
    if (fd_ >= 0 && offset >= 0 && size > 0)
        (void)::sync_file_range(fd_, off_t(offset), off_t(size), SYNC_FILE_RANGE_WRITE);
}

bool TFileStream::TryReserve(std::int64_t offset, std::int64_t size)
{
    // fallocate, not posix_fallocate: where the file system has no such
    // call the C library would write zeros over the whole range instead.
    if (fd_ < 0 || offset < 0 || size <= 0) return false;
    int r;
    do r = ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, off_t(offset), off_t(size));
    while (r != 0 && errno == EINTR);
    return r == 0;
}

bool TFileStream::TrySetDirect(bool on)
{
    // The present flags are read first so that only O_DIRECT changes.
    const int flags = fd_ >= 0 ? ::fcntl(fd_, F_GETFL) : -1;
    return flags >= 0 && ::fcntl(fd_, F_SETFL, on ? flags | O_DIRECT : flags & ~O_DIRECT) == 0;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    std::int64_t base = pos_;
    if (origin == soFromBeginning) {
        base = 0;
    } else if (origin == soFromEnd) {
        // The file may have changed its size since the stream last knew it.
        if (!LearnSize()) return -1;
        base = size_;
    }
    std::int64_t to = 0;
    // A failed seek leaves pos_ where it was. A target past the end is allowed and does not change
    // size_.
    if (__builtin_add_overflow(base, offset, &to) || to < 0) {
        error_ = EINVAL;
        return -1;
    }
    pos_ = to;
    return pos_;
}

int TMemoryStream::Read(void* buffer, int count)
{
    // The position may lie past the end after a Seek; such a read gives 0 bytes.
    if (count <= 0 || pos_ >= std::int64_t(data_.size())) return 0;
    std::int64_t n = std::min<std::int64_t>(count, std::int64_t(data_.size()) - pos_);
    std::memcpy(buffer, data_.data() + pos_, size_t(n));
    pos_ += n;
    return int(n);
}

int TMemoryStream::Write(const void* buffer, int count)
{
    if (count <= 0) return 0;
    // Writing past the end fills the gap with zeros: 2 bytes written at position 10 of a 4-byte
    // stream make it 12 long, with zeros from 4 to 9.
    if (pos_ + count > std::int64_t(data_.size())) data_.resize(size_t(pos_ + count));
    std::memcpy(data_.data() + pos_, buffer, size_t(count));
    pos_ += count;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    std::int64_t base = origin == soFromBeginning ? 0 : origin == soFromCurrent ? pos_ : std::int64_t(data_.size());
    std::int64_t p = base + offset;
    if (p < 0) return -1;
    pos_ = p;
    return pos_;
}

void TMemoryStream::SetSize(std::int64_t size)
{
    // A negative size counts as 0, and added bytes are zeros. A position beyond the new end is
    // pulled back to it.
    data_.resize(size_t(size < 0 ? 0 : size));
    if (pos_ > std::int64_t(data_.size())) pos_ = std::int64_t(data_.size());
}

void TMemoryStream::Clear()
{
    data_.clear();
    pos_ = 0;
}

bool TMemoryStream::LoadFromFile(const std::string& fileName)
{
    std::string s;
    // A failed load leaves the contents and the position as they were.
    if (!ReadFileToString(fileName, s)) return false;
    data_.assign(s.begin(), s.end());
    pos_ = 0;
    return true;
}

bool TMemoryStream::SaveToFile(const std::string& fileName) const
{
    // Saves the whole contents, wherever the position is.
    return WriteFileReplacing(fileName, std::string(data_.begin(), data_.end()));
}
