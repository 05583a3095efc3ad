#pragma once
// Damage put into a sound project file's bytes, with the knowledge of which
// of the file's elements the damage left whole: those a true load must give
// back byte for byte under the item they were written in, or tell as lost.
// The damages are those that a disk, a careless tool or a cut copy leave:
// an element copied into another at any level (no length grown for it), a
// length set wrong, a tag hit or renamed into a sibling's, an aligned
// 4 KiB block of zeros, a cut, random bytes written over the file, and a
// run of zeros put in before an item (a writer's hole between items).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ProjectDamages {

// An element of a project file. Offsets are the file's; `parent` is the
// element the element lies in (-1 for an item's RECORD); `frame` the
// element's frame in its item's frames list (-1 outside frames); `path`
// the tags from the item's RECORD with the count of each among its
// siblings before it (below a FRAME the path starts again).
struct Element {
    std::size_t item = 0;
    std::size_t at = 0, length = 0;
    std::uint32_t tag = 0;
    bool container = false;
    int parent = -1;
    int frame = -1;
    std::string path;
    // A copy's element: the copy is an item of its own only when its top
    // is a RECORD.
    bool copied = false;
};

struct Item {
    std::size_t at = 0, end = 0;
    std::uint16_t type = 0;
    std::string name;
    // Element indices: the RECORD, and each frame's samples leaf (-1 where
    // a frame has none).
    std::size_t head = 0;
    std::vector<int> samples;
};

struct Layout {
    std::string bytes;
    std::vector<Item> items;
    std::vector<Element> elements;
};

// The items and elements of a well-formed project file: every length
// believed. What does not parse ends the items.
Layout Parse(const std::string& bytes);

// The pixel bytes of a frame's samples leaf (its payload): what names a
// frame wherever it is kept.
std::string Pixels(const Layout& layout, int samples);

enum class Kind { Copy, Length, Tag, Zeros, Cut, Overwrite, Gap };
constexpr int KindCount = 7;
enum class Length { Zero, Plus8, Minus8, Sixteen, PastEnd, AllOnes };
constexpr int LengthCount = 6;

// One damage, placed by element indices of the sound layout (Copy, Length,
// Tag) or by a byte offset of the file after the copies went in (Zeros:
// the block's index; Cut, Overwrite). Offsets past the file are taken
// modulo its size, so that any value names a place.
struct Damage {
    Kind kind = Kind::Cut;
    // Copy: the element copied. Length, Tag: the element hit. Gap: the
    // item before which the zeros go.
    std::size_t element = 0;
    // Copy: the element before which the copy goes. Zeros, Cut, Overwrite:
    // the offset.
    std::size_t place = 0;
    // Length: a Length. Tag: 0 to 31 flips that bit, 32 zeroes the tag, 33
    // and on rename it into the tag of sibling (value - 33) modulo the
    // siblings of another tag. Overwrite: the bytes' seed.
    std::uint32_t value = 0;
    // Overwrite: how many bytes (1 to 16). Gap: how many zeros.
    std::size_t count = 0;
};

// What a damage's description in a table says.
std::string Describe(const Layout& sound, const Damage& damage);

// The damaged file and what it stands for: the sound file with the copies
// put in, each copy of an item an item of its own, and the byte ranges of
// the damaged file that the other damages changed.
struct Damaged {
    std::string bytes;
    Layout reference;
    std::vector<std::pair<std::size_t, std::size_t>> touched;
    // The pixels of copied frames that are no frame of the reference's
    // own: a load may keep them wherever it finds them.
    std::vector<std::string> extraPixels;
    // The file was cut at `cutAt` (inside an item when `cutInItem`).
    bool cut = false, cutInItem = false;
    std::size_t cutAt = 0;
    // The reference element index of each sound element.
    std::vector<std::size_t> fromSound;

    // Whether the element's own bytes (a container's header, a leaf whole)
    // are as written.
    bool Whole(const Element& e) const;
};

// The damages applied to the sound file in the order: copies and gaps, lengths and
// tags, zeros and overwrites, a cut. Damages that name no element of the
// file are left out.
Damaged Apply(const Layout& sound, const std::vector<Damage>& damages);

// Damages read from bytes (a fuzzer's input, or a seed's), 12 bytes each
// (a gap of at most 128 KiB),
// at most `most`; what is left over is ignored.
std::vector<Damage> Decode(const Layout& sound, const std::uint8_t* data, std::size_t size, std::size_t most);
std::string Encode(const std::vector<Damage>& damages);

// A damage of the kind drawn from `seed`, on the sound layout.
Damage Draw(const Layout& sound, Kind kind, std::uint64_t seed);

}  // namespace ProjectDamages
