#pragma once
// The library's own variant of the tagged-element primitives. It shares the
// byte order, writers and bounded walk steps of core/tags/TagElement.h and
// differs where the module protocol needs it: a container of 16 bytes (one
// header-only child) has a child, the length getters give 0 for null, the
// find takes its recursive flag as an int, elements can be grown on the heap,
// children removed from a tree and whole trees validated.
//
// Heap elements come from DvxTagCreate and the appenders; their buffer is
// exactly as long as the element and is released with TagFree.
#include <cstddef>
#include <cstdint>

#include "core/tags/TagElement.h"

// Header fields; 0 for a null element. The payload length is 0 also for a
// length below 8.
std::uint32_t DvxTagGetId(const byte* element);
std::uint32_t DvxTagGetLength(const byte* element);
std::uint32_t DvxTagGetPayloadLength(const byte* element);

// The first child (at byte 8) of a container of 16 bytes or more; null for a
// leaf, a shorter container, null or a malformed first child.
const byte* DvxTagFirstChild(const byte* element);
// The sibling after child, the first child for a null child; null at the end.
const byte* DvxTagNextChild(const byte* parent, const byte* child);
// The first child with the wanted tag; with recursive non-zero, depth-first
// pre-order over the whole tree below element (element itself excluded).
const byte* DvxTagFindChild(const byte* element, std::uint32_t tag, int recursive);

// Builders. Each returns the new, longer element and releases the old one;
// when memory runs out, or the element would outgrow 32-bit lengths, it
// returns null and the old element stays as it was (and stays the caller's).
// An empty element (header only) of the tag.
byte* DvxTagCreate(std::uint32_t tag);
// Appends a copy of the whole child element; with releaseChild the child is
// released once it has been copied (only on success).
byte* DvxTagAppend(byte* element, byte* child, bool releaseChild);
// Appends count raw bytes to the payload.
byte* DvxTagAppendBytes(byte* element, const void* data, std::size_t count);
// Appends a 12-byte element holding value.
byte* DvxTagAppendU32(byte* element, std::uint32_t tag, std::uint32_t value);
// Appends a blob element of count bytes (zero-padded to a multiple of 4).
byte* DvxTagAppendBlob(byte* element, std::uint32_t tag, const void* data, int count);
// Overwrites the value of an element of 12 bytes or more; false otherwise.
bool DvxTagSetU32(byte* element, std::uint32_t value);

// Removes target, an element somewhere below root (at most DvxTagMaxRemoveDepth
// levels down), from root's tree: the bytes behind it move down and every
// enclosing container's length shrinks by target's length. The root buffer
// keeps its size. False, with nothing changed, when target is not found.
constexpr int DvxTagMaxRemoveDepth = 9;
bool DvxTagRemove(byte* root, const byte* target);

// True when available bytes at element hold the element and, recursively,
// every container's payload is filled exactly by children of at least 8 bytes.
// A container whose payload is shorter than a header counts as a leaf (the
// protocol has 12-byte values under ids with the container bit). Nesting
// deeper than TagMaxSearchDepth levels is refused.
bool DvxTagValidate(const byte* element, std::size_t available);
