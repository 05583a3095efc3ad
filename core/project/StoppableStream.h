#pragma once
// A stream read through until a flag outside it is set: from then on it
// gives no bytes and every seek fails, so that whatever walks it (however
// deep in an item's repair) ends at its next read as at a failing disk.
// The flag is set from an event that the reader let through.
#include <cerrno>

#include "platform/base/Stream.h"

class TStoppableStream : public TStream {
public:
    // stream: read only while it is not null.
    TStoppableStream(TStream* stream, const bool& stopped) : stream_(stream), stopped_(stopped) {}

    int Read(void* buffer, int count) override { return stopped_ ? 0 : stream_->Read(buffer, count); }
    int Write(const void*, int) override { return 0; }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override
    {
        return stopped_ ? -1 : stream_->Seek(offset, origin);
    }
    int Peek(void* buffer, int count) override { return stopped_ ? 0 : stream_->Peek(buffer, count); }
    int LastError() const override { return stopped_ ? ECANCELED : stream_->LastError(); }
    std::int64_t Position() override { return stream_->Position(); }
    std::int64_t Size() override { return stream_->Size(); }

private:
    TStream* stream_;
    const bool& stopped_;
};
