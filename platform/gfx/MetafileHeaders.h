#pragma once
// The header checks both sides of the metafile reader make: the program
// before it hands a file to the reader process, and the reader before it
// hands the bytes to a library. Each takes the file's whole size and reads
// only its first MetafileHeaderBytes (or all of a smaller file).
#include <cstddef>
#include <cstdint>

namespace metafileheaders {

inline std::uint32_t Le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
inline std::uint16_t Le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

}  // namespace metafileheaders

constexpr std::size_t MetafileHeaderBytes = 88;

// The header record (type 1) with " EMF" at offset 40, and the file at
// least as long as the header says.
inline bool IsEnhancedMetafile(const std::uint8_t* data, std::size_t size)
{
    using namespace metafileheaders;
    return size >= 88 && Le32(data) == 1 && Le32(data + 40) == 0x464D4520 && Le32(data + 48) <= size;
}

// A Windows metafile's header, after the placeable one or on its own, with
// sizes the reader may safely allocate by: type 1 (memory) or 2 (disk), 9
// words long, version 1 or 3. Its sizes count 16-bit words; the reader
// allocates by the largest record's, so both must lie within the bytes
// there are.
inline bool IsWindowsMetafile(const std::uint8_t* data, std::size_t size)
{
    using namespace metafileheaders;
    const std::size_t start = size >= 4 && Le32(data) == 0x9AC6CDD7u ? 22 : 0;
    if (size < start + 18) return false;
    const std::uint8_t* h = data + start;
    const std::uint64_t words = Le32(h + 6), largest = Le32(h + 12);
    return (Le16(h) == 1 || Le16(h) == 2) && Le16(h + 2) == 9 && (Le16(h + 4) == 0x0100 || Le16(h + 4) == 0x0300) &&
           words * 2 <= size - start && largest <= words;
}

// Either kind.
inline bool IsMetafile(const std::uint8_t* data, std::size_t size)
{
    return data && (IsEnhancedMetafile(data, size) || IsWindowsMetafile(data, size));
}
