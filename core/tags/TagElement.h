#pragma once
// Tagged elements: a big-endian 32-bit tag, a big-endian 32-bit total length
// (header included) and a payload. A tag with bit 31 set is a container whose
// payload is a run of whole child elements.
//
// Everything here works in place on caller buffers, keeps no state, throws
// nothing and depends on nothing but the standard library, so the camera
// module library links the same object code (target quirn_tags).
//
// Walks are bounded: a child is only ever returned when its header lies inside
// its parent, its length is at least 8 and it ends inside its parent. A child
// that breaks this ends the walk of that parent. A top-level element from
// outside must first pass TagFitsBuffer (or come from ReadTagFromStream,
// which allocates exactly its length).
#include <cstddef>
#include <cstdint>

using byte = std::uint8_t;

constexpr std::uint32_t TagContainerBit = 0x80000000u;
constexpr int TagHeaderSize = 8;

constexpr bool TagIsContainer(std::uint32_t tag) { return (tag & TagContainerBit) != 0; }

// Byte order. No checks: the pointer must have room for the bytes.
inline void TagStoreU8(byte* p, std::uint8_t v) { p[0] = v; }
inline void TagStoreU16(byte* p, std::uint16_t v)
{
    p[0] = byte(v >> 8);
    p[1] = byte(v);
}
inline void TagStoreI16(byte* p, std::int16_t v) { TagStoreU16(p, std::uint16_t(v)); }
inline void TagStoreU32(byte* p, std::uint32_t v)
{
    p[0] = byte(v >> 24);
    p[1] = byte(v >> 16);
    p[2] = byte(v >> 8);
    p[3] = byte(v);
}
inline std::uint16_t TagLoadU16(const byte* p) { return std::uint16_t((p[0] << 8) | p[1]); }
inline std::int16_t TagLoadI16(const byte* p) { return std::int16_t(TagLoadU16(p)); }
inline std::uint32_t TagLoadU32(const byte* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

// Writers: each writes one whole element at dest and returns its size, or
// writes nothing and returns 0 when dest is null or room is too small.
// Callers chain them by advancing dest and reducing room by the result.

// The 8-byte header of an element whose total length will be `length`.
int TagPutHeader(byte* dest, int room, std::uint32_t tag, std::uint32_t length);
// A 12-byte element holding one big-endian word.
int TagPutU32(byte* dest, int room, std::uint32_t tag, std::uint32_t value);
// 8 + n rounded up to a multiple of 4: the n bytes, then zero bytes. A
// negative n, or null data with n > 0, writes nothing.
int TagPutBlob(byte* dest, int room, std::uint32_t tag, const void* data, int n);

// Readers of an element's header; the pointer must not be null.
inline std::uint32_t TagGetId(const byte* element) { return TagLoadU32(element); }
inline std::uint32_t TagGetLength(const byte* element) { return TagLoadU32(element + 4); }
inline std::int32_t TagGetPayloadLength(const byte* element) { return std::int32_t(TagGetLength(element) - 8u); }
inline const byte* TagGetPayload(const byte* element) { return element + TagHeaderSize; }
inline byte* TagGetPayload(byte* element) { return element + TagHeaderSize; }

// The word at byte 8; 0 for null or an element shorter than 12 bytes.
std::uint32_t TagGetU32(const byte* element);

// True when `available` bytes at element hold its whole header and its
// length, and that length is at least 8. The check for a top-level element
// from a file, the wire or the clipboard before it is walked.
bool TagFitsBuffer(const byte* element, std::size_t available);

// `position` as a child of parent when a whole, well-formed child starts
// there (header inside the parent's payload, length >= 8, end inside the
// parent), else null. The building block of the walkers below.
const byte* TagChildAt(const byte* parent, const byte* position);
// The same within the first parentLength bytes of parent (at most its
// stated length): for a parent whose stated length runs over what follows
// it, whose own children end earlier.
const byte* TagChildWithin(const byte* parent, std::uint64_t parentLength, const byte* position);

// The first child (at byte 8) of a container longer than 16 bytes, else null.
const byte* TagFirstChild(const byte* element);
// The sibling after child; the first child when child is null; null at the
// end of the children, for a null parent or a malformed next child.
const byte* TagNextChild(const byte* parent, const byte* child);
// The first child with the wanted tag, depth-first pre-order when recursive
// (a child before its descendants, a subtree before the next sibling).
// The element itself is never compared. Nesting deeper than
// TagMaxSearchDepth levels below element is not searched.
const byte* TagFindChild(const byte* element, std::uint32_t tag, bool recursive);
// The same search with the caller's rule for where an element's children
// start (the camera library's variant starts them later).
using TagFirstChildRule = const byte* (*)(const byte* element);
const byte* TagFindChildUsing(const byte* element, std::uint32_t tag, bool recursive, TagFirstChildRule firstChild);
constexpr int TagMaxSearchDepth = 256;

// The next child with the wanted tag after child (from the first when child
// is null), for readers that salvage what they can of damaged input. The
// walk goes as TagNextChild does; where it meets bytes that are no
// well-formed child (a damaged header, a length that is too short or runs
// past the parent), it looks for the wanted tag at every byte from the start
// of the last sound child's payload on, so a child whose own length was
// damaged, and those it swallowed, are found again. What the walk met on
// the way is added to *met (when not null): TagMetDamage for such bytes
// (fewer than 8 zero bytes at the end of the parent are padding, not
// damage; other bytes there are),
// TagMetOtherTag for a sound child of another tag that was passed.
enum : unsigned {
    TagMetDamage = 1,
    TagMetOtherTag = 2
};
const byte* TagNextChildSalvaging(const byte* parent, const byte* child, std::uint32_t tag, unsigned* met);

// Whether a container's children are whole: sound children one after
// another up to its end (fewer than 8 zero bytes of padding may follow),
// none of them tagged as the container itself (such elements never nest:
// one inside another was swallowed by a damaged length). True for a leaf;
// for a container of 16 bytes or less, whose children no walk enters, only
// when its payload is padding (fewer than 8 zero bytes).
bool TagChildrenAreWhole(const byte* element);

// Mutable variants for callers that own a writable buffer.
inline byte* TagFirstChild(byte* element)
{
    return const_cast<byte*>(TagFirstChild(static_cast<const byte*>(element)));
}
inline byte* TagNextChild(byte* parent, byte* child)
{
    return const_cast<byte*>(TagNextChild(static_cast<const byte*>(parent), child));
}
inline byte* TagFindChild(byte* element, std::uint32_t tag, bool recursive)
{
    return const_cast<byte*>(TagFindChild(static_cast<const byte*>(element), tag, recursive));
}

// Element buffers handed out by readers (ReadTagFromStream) and heap
// builders: allocated by TagAllocBuffer (null when memory is short) and
// released by TagFree (null is allowed).
byte* TagAllocBuffer(std::size_t size);
void TagFree(byte* buffer);
