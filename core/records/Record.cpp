#include "core/records/Record.h"

#include <array>
#include <new>

#include "platform/base/SlabPool.h"

namespace {

constexpr std::size_t kPooledUpTo = 64;

// A pool for each multiple of 8 bytes up to kPooledUpTo; never destroyed,
// as records may be freed after the program's statics.
TSlabPool* PoolFor(std::size_t size)
{
    static const std::array<TSlabPool*, kPooledUpTo / 8> pools = [] {
        std::array<TSlabPool*, kPooledUpTo / 8> made{};
        for (std::size_t i = 0; i < made.size(); ++i) made[i] = new TSlabPool(8 * (i + 1));
        return made;
    }();
    return size == 0 || size > kPooledUpTo ? nullptr : pools[(size + 7) / 8 - 1];
}

}  // namespace

void* VRecord::operator new(std::size_t size)
{
    TSlabPool* pool = PoolFor(size);
    return pool ? pool->Allocate() : ::operator new(size);
}

void VRecord::operator delete(void* record, std::size_t size)
{
    if (TSlabPool* pool = PoolFor(size))
        pool->Free(record);
    else
        ::operator delete(record);
}
