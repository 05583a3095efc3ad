#include "core/tags/TagElement.h"

#include <algorithm>
#include <cstring>
#include <new>

int TagPutHeader(byte* dest, int room, std::uint32_t tag, std::uint32_t length)
{
    if (!dest || room < TagHeaderSize) return 0;
    TagStoreU32(dest, tag);
    TagStoreU32(dest + 4, length);
    return TagHeaderSize;
}

int TagPutU32(byte* dest, int room, std::uint32_t tag, std::uint32_t value)
{
    if (!dest || room < 12) return 0;
    TagStoreU32(dest, tag);
    TagStoreU32(dest + 4, 12);
    TagStoreU32(dest + 8, value);
    return 12;
}

int TagPutBlob(byte* dest, int room, std::uint32_t tag, const void* data, int n)
{
    if (!dest || n < 0 || (n > 0 && !data)) return 0;
    // 64-bit so that n near INT_MAX cannot wrap the rounded size.
    const std::int64_t padded = (std::int64_t(n) + 3) / 4 * 4;
    const std::int64_t total = padded + TagHeaderSize;
    if (total > room) return 0;
    TagStoreU32(dest, tag);
    TagStoreU32(dest + 4, std::uint32_t(total));
    if (n > 0) std::memcpy(dest + TagHeaderSize, data, std::size_t(n));
    std::memset(dest + TagHeaderSize + n, 0, std::size_t(padded - n));
    return int(total);
}

std::uint32_t TagGetU32(const byte* element)
{
    if (!element || std::int32_t(TagGetLength(element)) < 12) return 0;
    return TagLoadU32(element + 8);
}

bool TagFitsBuffer(const byte* element, std::size_t available)
{
    if (!element || available < std::size_t(TagHeaderSize)) return false;
    const std::uint32_t length = TagGetLength(element);
    return length >= std::uint32_t(TagHeaderSize) && length <= available;
}

const byte* TagChildAt(const byte* parent, const byte* position)
{
    return parent ? TagChildWithin(parent, TagGetLength(parent), position) : nullptr;
}

const byte* TagChildWithin(const byte* parent, std::uint64_t parentLength, const byte* position)
{
    if (!parent || !position || position < parent + TagHeaderSize) return nullptr;
    // Offsets, not pointers, so that a hostile length cannot form an address
    // outside the buffer.
    parentLength = std::min<std::uint64_t>(parentLength, TagGetLength(parent));
    const std::uint64_t offset = std::uint64_t(position - parent);
    if (offset + TagHeaderSize > parentLength) return nullptr;
    const std::uint64_t length = TagGetLength(position);
    if (length < std::uint64_t(TagHeaderSize) || offset + length > parentLength) return nullptr;
    return position;
}

const byte* TagFirstChild(const byte* element)
{
    if (!element || !TagIsContainer(TagGetId(element)) || std::int32_t(TagGetLength(element)) <= 16) return nullptr;
    return TagChildAt(element, element + TagHeaderSize);
}

const byte* TagNextChild(const byte* parent, const byte* child)
{
    if (!parent) return nullptr;
    if (!child) return TagFirstChild(parent);
    // The child itself must be a well-formed child of parent before its
    // length may move the walk on; a length below 8 would stall it.
    if (!TagChildAt(parent, child)) return nullptr;
    const std::uint64_t next = std::uint64_t(child - parent) + TagGetLength(child);
    if (next >= TagGetLength(parent)) return nullptr;
    return TagChildAt(parent, parent + next);
}

const byte* TagFindChildUsing(const byte* element, std::uint32_t tag, bool recursive, TagFirstChildRule firstChild)
{
    // An explicit stack instead of recursion: hostile nesting cannot exhaust
    // the call stack, and each step moves forward or one level down, so the
    // search ends.
    struct Level {
        const byte* parent;
        const byte* child;
    };
    Level levels[TagMaxSearchDepth];
    int depth = 0;
    levels[0] = {element, firstChild(element)};
    for (;;) {
        Level& level = levels[depth];
        if (!level.child) {
            if (depth == 0) return nullptr;
            --depth;
            levels[depth].child = TagNextChild(levels[depth].parent, levels[depth].child);
            continue;
        }
        if (TagGetId(level.child) == tag) return level.child;
        if (recursive && depth + 1 < TagMaxSearchDepth) {
            if (const byte* first = firstChild(level.child)) {
                levels[depth + 1] = {level.child, first};
                ++depth;
                continue;
            }
        }
        level.child = TagNextChild(level.parent, level.child);
    }
}

const byte* TagFindChild(const byte* element, std::uint32_t tag, bool recursive)
{
    return TagFindChildUsing(element, tag, recursive, [](const byte* e) { return TagFirstChild(e); });
}

const byte* TagNextChildSalvaging(const byte* parent, const byte* child, std::uint32_t tag, unsigned* met)
{
    // Children start as TagFirstChild has them: in a container longer than
    // 16 bytes.
    if (!parent || !TagIsContainer(TagGetId(parent)) || TagGetLength(parent) <= 16) return nullptr;
    const std::uint64_t parentLength = TagGetLength(parent);
    if (child && !TagChildAt(parent, child)) return nullptr;
    // The last sound child, or null before the first.
    const byte* sound = child;
    std::uint64_t next = child ? std::uint64_t(child - parent) + TagGetLength(child) : TagHeaderSize;
    for (;;) {
        if (next + TagHeaderSize > parentLength) {
            // Padding is zeros; other bytes there are what is left of a
            // child whose length was damaged short.
            if (met && std::any_of(parent + next, parent + parentLength, [](byte b) { return b != 0; }))
                *met |= TagMetDamage;
            return nullptr;
        }
        const byte* candidate = TagChildAt(parent, parent + next);
        if (!candidate) break;
        if (TagGetId(candidate) == tag) return candidate;
        if (met) *met |= TagMetOtherTag;
        sound = candidate;
        next += TagGetLength(candidate);
    }
    if (met) *met |= TagMetDamage;
    // Byte by byte: frame planes are not padded to whole words. Every
    // position lies beyond the last sound child's header, so the walk of
    // the caller moves forward.
    std::uint64_t at = sound ? std::uint64_t(sound - parent) + TagHeaderSize : TagHeaderSize + 1;
    for (; at + TagHeaderSize <= parentLength; ++at) {
        const byte* candidate = parent + at;
        if (TagGetId(candidate) == tag && TagChildAt(parent, candidate)) return candidate;
    }
    return nullptr;
}

bool TagChildrenAreWhole(const byte* element)
{
    if (!element || !TagIsContainer(TagGetId(element))) return true;
    const std::uint64_t length = TagGetLength(element);
    // No child is walked in a container of 16 bytes or less: its payload is
    // whole as padding only.
    if (length <= 16)
        return length < std::uint64_t(2 * TagHeaderSize) &&
               std::all_of(element + std::min<std::uint64_t>(length, TagHeaderSize), element + length,
                           [](byte b) { return b == 0; });
    std::uint64_t at = TagHeaderSize;
    while (at + TagHeaderSize <= length) {
        const byte* child = TagChildAt(element, element + at);
        if (!child || TagGetId(child) == TagGetId(element)) return false;
        at += TagGetLength(child);
    }
    return std::all_of(element + at, element + length, [](byte b) { return b == 0; });
}

byte* TagAllocBuffer(std::size_t size) { return new (std::nothrow) byte[size]; }

void TagFree(byte* buffer) { delete[] buffer; }
