#pragma once
// Helpers shared by the protocol readers and writers.
#include <cstddef>
#include <cstdint>

#include "dalvex/DvxTagElement.h"

namespace dalvex {

// One 32-bit child of a record: a number or a flag sent as 0 or 1.
template <class Record>
struct Field {
    std::uint32_t tag;
    std::uint32_t Record::*value = nullptr;
    bool Record::*flag = nullptr;
};

// True when a reader may go on: record and element present, the element
// whole inside the size bytes and tagged as expected.
inline bool CanRead(const void* record, const byte* element, std::size_t size, std::uint32_t tag)
{
    return record && TagFitsBuffer(element, size) && TagGetId(element) == tag;
}

template <class Record, std::size_t N>
void ReadFields(Record& record, const byte* element, const Field<Record> (&fields)[N])
{
    for (const Field<Record>& field : fields) {
        const byte* child = DvxTagFindChild(element, field.tag, 0);
        if (!child) continue;
        const std::uint32_t value = TagGetU32(child);
        if (field.value)
            record.*field.value = value;
        else
            record.*field.flag = value != 0;
    }
}

// Copies at most capacity payload bytes of the direct child with the tag;
// returns how many were copied, or -1 when there is no such child.
long CopyChildPayload(const byte* element, std::uint32_t tag, void* dest, std::size_t capacity);

// Builds one element of a size known in advance: the container header, then
// children in order. Finish hands the buffer over only when exactly the
// announced size was written.
class ElementWriter {
public:
    ElementWriter(std::uint32_t tag, std::size_t size);
    ~ElementWriter();
    ElementWriter(const ElementWriter&) = delete;
    ElementWriter& operator=(const ElementWriter&) = delete;

    void U32(std::uint32_t tag, std::uint32_t value);
    void Blob(std::uint32_t tag, const void* data, std::size_t count);
    void Header(std::uint32_t tag, std::uint32_t length);
    // Room for count bytes of a payload that the caller fills in place.
    byte* Reserve(std::size_t count);
    template <class Record, std::size_t N>
    void Fields(const Record& record, const Field<Record> (&fields)[N])
    {
        for (const Field<Record>& field : fields)
            U32(field.tag, field.value ? record.*field.value : std::uint32_t(record.*field.flag ? 1 : 0));
    }
    byte* Finish();

private:
    void Advance(int written, std::size_t expected);
    byte* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::size_t position_ = 0;
    bool ok_ = false;
};

}  // namespace dalvex
