#pragma once
// A stream read through that counts the bytes its reads take: the work of
// a damaged file's load, which reads parts of the file again, is bounded
// by what it moves, not by the time it takes.
#include <cstdint>

#include "platform/base/Stream.h"

class TCountedStream : public TStream {
public:
    explicit TCountedStream(TStream* stream) : stream_(stream) {}

    int Read(void* buffer, int count) override { return Counted(stream_->Read(buffer, count)); }
    int Write(const void*, int) override { return 0; }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override { return stream_->Seek(offset, origin); }
    int Peek(void* buffer, int count) override { return Counted(stream_->Peek(buffer, count)); }
    int LastError() const override { return stream_->LastError(); }
    std::int64_t Position() override { return stream_->Position(); }
    std::int64_t Size() override { return stream_->Size(); }

    // The bytes read and peeked through it so far.
    std::int64_t BytesRead() const { return read_; }

private:
    int Counted(int n)
    {
        if (n > 0) read_ += n;
        return n;
    }

    TStream* stream_;
    std::int64_t read_ = 0;
};
