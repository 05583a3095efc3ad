#pragma once
// The contract of every object stored as a tagged element: it clears itself,
// fills itself from an element, reports its sizes and writes itself.
#include <cstdint>
#include <vector>

#include "core/tags/TagElement.h"

class VTagObject {
public:
    // Virtual so that an object held by any of its bases is destroyed whole.
    virtual ~VTagObject() = default;

    // Empties the object, releases its heap buffers and sets its defaults.
    virtual void Clear() = 0;
    // Clears first, then fills from the element; false for null, another
    // tag or a missing part that the class requires. Parts are found among
    // the direct children by tag; a missing optional part keeps its default.
    virtual bool ReadTag(const byte* element) = 0;
    // Bytes in memory: the object and the heap buffers it owns.
    virtual int GetSize() const = 0;
    // The exact count MakeTag writes; 0 when there is nothing to write.
    virtual int GetTagSize() const = 0;
    // Writes one element of GetTagSize() bytes and returns that count; 0
    // without writing for null dest, room < size or size 0. Throws Exception
    // with "ERROR: <class>::MakeTag()" when its writers disagree with
    // GetTagSize (a fault in the class, never in the caller's data).
    virtual int MakeTag(byte* dest, int room) const = 0;

protected:
    VTagObject() = default;
    VTagObject(const VTagObject&) = default;
    VTagObject& operator=(const VTagObject&) = default;
};

// Whether the two objects write the same bytes: a file keeps them alike.
inline bool SavedAlike(const VTagObject& a, const VTagObject& b)
{
    std::vector<byte> x(std::size_t(a.GetTagSize())), y(std::size_t(b.GetTagSize()));
    if (x.size() != y.size()) return false;
    a.MakeTag(x.data(), int(x.size()));
    b.MakeTag(y.data(), int(y.size()));
    return x == y;
}
