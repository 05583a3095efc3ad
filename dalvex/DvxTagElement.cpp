/*
 * Reads, builds and edits tagged elements, each held as one flat block: a header with the id and,
 * at offset 4, the total length, then data or child elements. The append functions build a larger
 * copy through Grow and free the old block once the copy is complete, so a caller must go on with
 * the returned pointer, and after null still owns the old one. Removal shifts bytes in place.
 * Validation checks a tree against its buffer with a fixed stack instead of recursion.
 */
#include "dalvex/DvxTagElement.h"

#include <cstring>
#include <limits>

std::uint32_t DvxTagGetId(const byte* element) { return element ? TagGetId(element) : 0; }

std::uint32_t DvxTagGetLength(const byte* element) { return element ? TagGetLength(element) : 0; }

std::uint32_t DvxTagGetPayloadLength(const byte* element)
{
    const std::uint32_t length = DvxTagGetLength(element);
    return length > std::uint32_t(TagHeaderSize) ? length - TagHeaderSize : 0;
}

const byte* DvxTagFirstChild(const byte* element)
{
    // A container shorter than 16 bytes counts as having no children.
    if (!element || !TagIsContainer(TagGetId(element)) || TagGetLength(element) < 16) return nullptr;
    return TagChildAt(element, element + TagHeaderSize);
}

const byte* DvxTagNextChild(const byte* parent, const byte* child)
{
    // A null child starts the walk, so passing back the null that ended one begins it again.
    if (!child) return DvxTagFirstChild(parent);
    return TagNextChild(parent, child);
}

const byte* DvxTagFindChild(const byte* element, std::uint32_t tag, int recursive)
{
    return TagFindChildUsing(element, tag, recursive != 0, DvxTagFirstChild);
}

namespace {

// The element grown by extra bytes, its old contents copied and its length
// set; the caller fills the new bytes. Null when it cannot be.
byte* Grow(const byte* element, std::size_t extra)
{
    if (!element) return nullptr;
    const std::uint64_t length = TagGetLength(element);
    const std::uint64_t grown = length + extra;
    // extra is tested on its own too, since a huge value could wrap the 64-bit sum and look small.
    if (extra > std::numeric_limits<std::uint32_t>::max() || grown > std::numeric_limits<std::uint32_t>::max())
        return nullptr;
    byte* result = TagAllocBuffer(std::size_t(grown));
    if (!result) return nullptr;
    std::memcpy(result, element, std::size_t(length));
    TagStoreU32(result + 4, std::uint32_t(grown));
    return result;
}

}  // namespace

byte* DvxTagCreate(std::uint32_t tag)
{
    byte* element = TagAllocBuffer(TagHeaderSize);
    if (element) TagPutHeader(element, TagHeaderSize, tag, TagHeaderSize);
    return element;
}

byte* DvxTagAppend(byte* element, byte* child, bool releaseChild)
{
    // Releasing the child when it is the element would free one block twice. Without the release
    // an element may be appended to itself, because both copies are made before the free.
    if (!child || TagGetLength(child) < std::uint32_t(TagHeaderSize) || (releaseChild && child == element))
        return nullptr;
    const std::size_t childLength = TagGetLength(child);
    const std::size_t oldLength = DvxTagGetLength(element);
    byte* result = Grow(element, childLength);
    if (!result) return nullptr;
    std::memcpy(result + oldLength, child, childLength);
    TagFree(element);
    if (releaseChild) TagFree(child);
    return result;
}

byte* DvxTagAppendBytes(byte* element, const void* data, std::size_t count)
{
    if (count > 0 && !data) return nullptr;
    const std::size_t oldLength = DvxTagGetLength(element);
    byte* result = Grow(element, count);
    if (!result) return nullptr;
    if (count > 0) std::memcpy(result + oldLength, data, count);
    TagFree(element);
    return result;
}

byte* DvxTagAppendU32(byte* element, std::uint32_t tag, std::uint32_t value)
{
    const std::size_t oldLength = DvxTagGetLength(element);
    byte* result = Grow(element, 12);
    if (!result) return nullptr;
    TagPutU32(result + oldLength, 12, tag, value);
    TagFree(element);
    return result;
}

byte* DvxTagAppendBlob(byte* element, std::uint32_t tag, const void* data, int count)
{
    if (count < 0 || (count > 0 && !data)) return nullptr;
    // Pads the data to a multiple of 4: count 5 takes (5 + 3) / 4 * 4 = 8 bytes after the header,
    // and count 8 takes 8 as well.
    const std::size_t blobLength = TagHeaderSize + (std::size_t(count) + 3) / 4 * 4;
    if (blobLength > std::size_t(std::numeric_limits<int>::max())) return nullptr;
    const std::size_t oldLength = DvxTagGetLength(element);
    byte* result = Grow(element, blobLength);
    if (!result) return nullptr;
    TagPutBlob(result + oldLength, int(blobLength), tag, data, count);
    TagFree(element);
    return result;
}

bool DvxTagSetU32(byte* element, std::uint32_t value)
{
    if (!element || TagGetLength(element) < 12) return false;
    TagStoreU32(element + TagHeaderSize, value);
    return true;
}

bool DvxTagRemove(byte* root, const byte* target)
{
    // target is matched by address, so it must point into this tree. The root cannot be removed,
    // having no parent to shrink.
    if (!root || !target || target == root) return false;
    // Depth-first walk that keeps the chain of ancestors: the root and at
    // most DvxTagMaxRemoveDepth levels below it.
    byte* chain[DvxTagMaxRemoveDepth + 1];
    const byte* current[DvxTagMaxRemoveDepth + 1];
    int depth = 0;
    chain[0] = root;
    current[0] = DvxTagFirstChild(root);
    for (;;) {
        const byte* child = current[depth];
        if (!child) {
            if (depth == 0) return false;
            --depth;
            // current[depth] still holds the container just finished, so the walk resumes at its
            // next sibling.
            current[depth] = DvxTagNextChild(chain[depth], current[depth]);
            continue;
        }
        if (child == target) break;
        if (depth < DvxTagMaxRemoveDepth) {
            if (const byte* first = DvxTagFirstChild(child)) {
                chain[depth + 1] = const_cast<byte*>(child);
                current[depth + 1] = first;
                ++depth;
                continue;
            }
        }
        current[depth] = DvxTagNextChild(chain[depth], child);
    }
    // The walk only hands out children that lie whole inside their parent,
    // so the move stays inside the root.
    const std::uint32_t length = TagGetLength(target);
    byte* const begin = const_cast<byte*>(target);
    byte* const rootEnd = root + TagGetLength(root);
    // The ranges may overlap, hence memmove. The ancestors' headers lie before target and do not
    // move, so chain stays valid; length was read earlier because the move can overwrite target's
    // header.
    std::memmove(begin, begin + length, std::size_t(rootEnd - (begin + length)));
    // Each ancestor shrinks by the removed length: taking 12 bytes from a 32-byte container in a
    // 60-byte root leaves 20 and 48.
    for (int i = 0; i <= depth; ++i) TagStoreU32(chain[i] + 4, TagGetLength(chain[i]) - length);
    return true;
}

bool DvxTagValidate(const byte* element, std::size_t available)
{
    if (!TagFitsBuffer(element, available)) return false;
    struct Level {
        const byte* parent;
        std::uint32_t position;
        std::uint32_t end;
    };
    Level levels[TagMaxSearchDepth];
    int depth = 0;
    auto enter = [&](const byte* e) {
        const std::uint32_t length = TagGetLength(e);
        // Leaves and short containers pass without a level of their own; a container that would
        // need more than TagMaxSearchDepth levels fails the check.
        if (!TagIsContainer(TagGetId(e)) || length < 16) return true;
        if (depth == TagMaxSearchDepth) return false;
        levels[depth++] = {e, std::uint32_t(TagHeaderSize), length};
        return true;
    };
    if (!enter(element)) return false;
    while (depth > 0) {
        Level& level = levels[depth - 1];
        if (level.position == level.end) {
            --depth;
            continue;
        }
        const std::uint32_t room = level.end - level.position;
        // Children must fill the parent exactly, so a rest too small for a header is refused.
        if (room < std::uint32_t(TagHeaderSize)) return false;
        const byte* child = level.parent + level.position;
        const std::uint32_t length = TagGetLength(child);
        // The lower bound also guarantees progress, as a length of 0 would leave position where it
        // is forever.
        if (length < std::uint32_t(TagHeaderSize) || length > room) return false;
        // Advanced before the child is entered, so that popping back continues with the next
        // sibling.
        level.position += length;
        if (!enter(child)) return false;
    }
    return true;
}
