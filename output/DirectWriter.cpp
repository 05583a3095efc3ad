#include "output/DirectWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <sys/mman.h>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "platform/base/Stream.h"

namespace {

static_assert(VDirectWriter::StageBytes % TFileStream::DirectAlign == 0);
// On huge pages, where the system gives them, a direct write of a stage
// pins two pages of memory instead of a thousand.
constexpr std::size_t StageAlign = std::size_t(2) << 20;

// The disk's transfer of a stage read its memory last: ordinary stores
// would fetch every line of it back before writing, at a fraction of the
// speed of stores that go to memory directly.
void CopyToStage(std::uint8_t* to, const std::uint8_t* from, std::size_t size)
{
#if defined(__x86_64__)
    const std::size_t head = std::min(size, (16 - reinterpret_cast<std::uintptr_t>(to) % 16) % 16);
    std::memcpy(to, from, head);
    to += head;
    from += head;
    size -= head;
    for (; size >= 64; size -= 64, to += 64, from += 64) {
        const auto* in = reinterpret_cast<const __m128i*>(from);
        auto* out = reinterpret_cast<__m128i*>(to);
        const __m128i a = _mm_loadu_si128(in), b = _mm_loadu_si128(in + 1);
        const __m128i c = _mm_loadu_si128(in + 2), d = _mm_loadu_si128(in + 3);
        _mm_stream_si128(out, a);
        _mm_stream_si128(out + 1, b);
        _mm_stream_si128(out + 2, c);
        _mm_stream_si128(out + 3, d);
    }
    // Such stores are ordered with no other: finished before the stage is handed on.
    _mm_sfence();
#endif
    std::memcpy(to, from, size);
}

}  // namespace

void VDirectWriter::FreeBytes::operator()(std::uint8_t* p) const { std::free(p); }

VDirectWriter::VDirectWriter(TFileStream& stream) : stream_(stream)
{
    if (stream_.Size() != 0) return;
    stages_.reset(static_cast<std::uint8_t*>(std::aligned_alloc(StageAlign, 2 * StageBytes)));
    if (!stages_) return;
    madvise(stages_.get(), 2 * StageBytes, MADV_HUGEPAGE);
    if (!stream_.TrySetDirect(true)) return;
    direct_ = true;
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        stream_.TrySetDirect(false);
    }
}

VDirectWriter::~VDirectWriter()
{
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void VDirectWriter::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return quit_ || pending_; });
        if (!pending_) return;
        const std::uint8_t* data = pending_;
        const std::uint64_t at = pendingAt_;
        lock.unlock();
        const bool written = Write(data, StageBytes, at);
        const int error = written ? 0 : stream_.LastError() != 0 ? stream_.LastError() : EIO;
        lock.lock();
        if (error_ == 0) error_ = error;
        pending_ = nullptr;
        changed_.notify_all();
    }
}

bool VDirectWriter::Write(const std::uint8_t* data, std::size_t size, std::uint64_t at)
{
    const auto put = [&] {
        return stream_.Seek(std::int64_t(at), soFromBeginning) == std::int64_t(at) &&
               stream_.Write(data, int(size)) == int(size);
    };
    if (put()) return true;
    // A file system that takes direct writes only in other blocks, or not
    // for this file: through the cache then, from here on. A fault of the
    // disk fails there as well.
    if (!direct_ || !stream_.TrySetDirect(false)) return false;
    direct_ = false;
    return put();
}

bool VDirectWriter::WaitForWrite()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !pending_; });
    return error_ == 0;
}

int VDirectWriter::Error() const
{
    const std::lock_guard lock(mutex_);
    return error_;
}

bool VDirectWriter::Append(const void* data, std::size_t size)
{
    if (!Started() || Error() != 0) return false;
    const auto* from = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const std::size_t part = std::min(size, StageBytes - staged_);
        CopyToStage(Stage(filling_) + staged_, from, part);
        staged_ += part;
        from += part;
        size -= part;
        if (staged_ == StageBytes && !HandOnStage()) return false;
    }
    return true;
}

bool VDirectWriter::HandOnStage()
{
    // The other stage's write ends before this one is handed on and the
    // other fills again.
    if (!WaitForWrite()) return false;
    {
        const std::lock_guard lock(mutex_);
        pending_ = Stage(filling_);
        pendingAt_ = stageAt_;
    }
    changed_.notify_all();
    filling_ ^= 1;
    staged_ = 0;
    stageAt_ += StageBytes;
    return true;
}

bool VDirectWriter::Finish()
{
    if (!Started()) return false;
    bool ok = WaitForWrite();
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
    const std::uint8_t* stage = Stage(filling_);
    const std::size_t whole = staged_ / TFileStream::DirectAlign * TFileStream::DirectAlign;
    if (ok && whole > 0) ok = Write(stage, whole, stageAt_);
    // The rest is shorter than a block; the caller's own writes follow.
    if (direct_ && stream_.TrySetDirect(false)) direct_ = false;
    if (direct_ && ok) {
        error_ = errno;
        ok = false;
    }
    if (ok && staged_ > whole) ok = Write(stage + whole, staged_ - whole, stageAt_ + whole);
    if (!ok && error_ == 0) error_ = stream_.LastError() != 0 ? stream_.LastError() : EIO;
    staged_ = 0;
    return ok;
}
