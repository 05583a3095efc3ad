#pragma once
// Projects of many small items, whole and with the damages that cost a load
// the most work per byte: the load benchmarks count and time them, and the
// load's tests bound the work they take.
#include <cstdint>
#include <string>

class VRecord;

namespace ManyItems {

// The bytes of one stored item at the level.
std::string RecordBytes(VRecord& record, std::uint32_t level);

// A short text item at level 1.
std::string NoteItem();

// The smallest item a project holds: a folder at level 1 whose info has
// only its kind and level, 40 bytes.
std::string TinyFolder();

// A project file's bytes: the signature, the project's item, then `count`
// copies of `item`.
std::string ProjectOf(const std::string& item, int count);

// How the lengths of the many-notes projects' items read.
enum class ItemLengths {
    Whole,
    ToTheEnd,
    // 1 MiB each, where that end lies inside the file (on another item's
    // bytes); the rest to the end.
    MebibyteClaims
};

// A project of `count` notes, with their lengths as given.
std::string ManyItemsBytes(ItemLengths lengths, int count);

// Damaged projects of `count` items, each beside the project of the same
// items whole (`whole`).
enum class Damage {
    // Folders whose info states 16 bytes more than the folder holds: each
    // runs into the next item's head.
    InfoIntoNextItem,
    // Items of 16 bytes (a header and an empty info), each claiming 1 MiB.
    SmallItemsClaimingAMebibyte,
    // A note whose length is 0, then `count` whole notes and one frame of
    // a sequence that no item holds.
    LengthZeroBeforeWholeItems,
    // Notes whose info runs 16 bytes into their own text.
    InfoIntoOwnText,
};
std::string DamagedBytes(Damage damage, int count, bool whole = false);

}  // namespace ManyItems
