#pragma once
// Which elements after an item's info head are that info's leaves. The
// census, the extents and the item's read each walk an info's leaves over
// their own bytes (a stream, a buffer); they all take the step from here,
// so that they agree on what lies among the leaves.
#include <cstdint>

#include "core/records/RecordInfo.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"

// Whether `id` is of the info's family (RI_ tags), known or not.
constexpr bool OfItemInfo(std::uint32_t id) { return (id & 0xFFFF0000u) == (Tag::RECORDINFO & ~TagContainerBit); }

// Whether `id` is the tag of one of an item's own parts, of any kind of
// item: what a walk over an item's parts by their lengths lands on. A leaf
// or a part of a part (an area, a photo's info) is none.
constexpr bool ItemPartTag(std::uint32_t id)
{
    switch (id) {
    case Tag::RECORDINFO:
    case Tag::CALIB:
    case Tag::MEASUREPARAMS:
    case Tag::VIEWPARAMS:
    case Tag::FOTO:
    case Tag::AUDIO:
    case Tag::AREASLIST:
    case Tag::FRAMESLIST:
    case Tag::PLAINTEXT:
    case Tag::RICHTEXT:
    case Tag::LINK: return true;
    default: return false;
    }
}

// Whether an item of `kind` may hold a part of tag `id`: a thermogram's
// parts are no note's, link's, folder's or project's, and a note's text no
// thermogram's.
constexpr bool KindHoldsPart(std::uint16_t kind, std::uint32_t id)
{
    const bool text = id == Tag::PLAINTEXT || id == Tag::RICHTEXT || id == Tag::LINK;
    switch (kind) {
    case rtQuirn:
    case rtQuirnOld: return !text;
    case rtPlainText: return id == Tag::PLAINTEXT;
    case rtRichText: return id == Tag::RICHTEXT;
    case rtFileLink: return id == Tag::LINK;
    case rtProject:
    case rtFolder: return false;
    default: return true;
    }
}

// Where a walk over an item's info leaves goes on after the element at
// `leaf`, or -1 when that element is none of the info's: a leaf of the
// info's family that fits below `end`, or another known element (copied in
// among the leaves; not an item's head) that such a leaf follows. With
// `knownOnly` a leaf outside the vocabulary stops the walk too.
// `read(at, header)` gives the TagHeaderSize bytes at `at`, or false.
template <class ReadHeader>
std::int64_t NextInfoLeaf(const ReadHeader& read, std::int64_t leaf, std::int64_t end, bool knownOnly = false)
{
    byte header[TagHeaderSize];
    const auto fits = [&](std::int64_t at) {
        if (end - at < TagHeaderSize || !read(at, header)) return false;
        const std::uint32_t length = TagGetLength(header);
        return length >= std::uint32_t(TagHeaderSize) && std::int64_t(length) <= end - at;
    };
    if (!fits(leaf)) return -1;
    const std::uint32_t id = TagGetId(header);
    const std::int64_t next = leaf + TagGetLength(header);
    if (OfItemInfo(id)) return knownOnly && !TagIsKnown(id) ? -1 : next;
    if (id == Tag::RECORD || !TagIsKnown(id) || !fits(next) || !OfItemInfo(TagGetId(header))) return -1;
    return next;
}
