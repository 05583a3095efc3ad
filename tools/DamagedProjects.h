#pragma once
// Damaged copies of the sample projects, one for each way in which damage
// to a project file's lengths, or a file cut short, puts frames and items
// out of their place. The copies are made from the bytes the sample makers
// write; every byte offset they patch is named here.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace DamagedProjects {

// Offsets in a file of the sample project (SampleProject::Write, or the
// document of SampleProject::MakeDocument saved).
struct SampleOffsets {
    // The items in file order: root, folder, still, sequence, note, rich
    // text, link.
    std::vector<std::size_t> Items;
    // The sequence's FRAMESLIST, and the length of each of its FRAME
    // elements.
    std::size_t SequenceList = 0;
    std::uint32_t FrameLength = 0;
    // The sequence's RI_LEVEL, the note's RI_TYPE.
    std::size_t SequenceLevel = 0, NoteType = 0;
};
constexpr int SequenceItem = 3, NoteItem = 4;

// False when the bytes are not laid out as the sample project is.
bool FindOffsets(const std::string& sample, SampleOffsets& offsets);

enum class Damage {
    // The sequence's FRAMESLIST length set to `amount` (below 8: shorter
    // than its header).
    ListLength,
    // The list's length `amount` bytes longer: past its RECORD.
    ListPastRecord,
    // The sequence's RECORD length `amount` frames shorter, its list's as it
    // was.
    RecordShort,
    // The RECORD and the list both `amount` frames shorter: the last frames
    // sit at the top level.
    RecordAndListShort,
    // The RECORD and the list both longer by the note's whole length plus
    // `amount` bytes of the item after it.
    RecordAndListOverNote,
    // The RECORD length `amount` frames and half a frame shorter, its list's
    // as it was: the record ends halfway into a frame.
    RecordShortInFrame,
    // The RECORD and the list both `amount` frames and half a frame shorter.
    RecordAndListShortInFrame,
    // The RECORD `amount` frames shorter (1 or more), and the file cut
    // halfway into the last of those frames, which sits at the top level.
    RecordShortAndCut,
    // The sequence's frame number `amount` (from 0) a frame longer: it
    // swallows the frame after it.
    FrameOverNext,
    // As RecordShortInFrame, and the frame the record ends in 9 bytes long,
    // too short for a frame: what is left of it follows the record, then
    // the frames after it.
    RecordShortInBrokenFrame,
    // The sequence's RI_LEVEL length with bit `amount` (0 the lowest, up to
    // 31) flipped.
    LevelLengthBit,
    // The note's RI_TYPE length with bit `amount` flipped, as for the level.
    TypeLengthBit,
};

// The sample's bytes with the damage; empty when the offsets do not fit it.
std::string Damaged(const std::string& sample, const SampleOffsets& at, Damage damage, std::uint32_t amount);

// A copy interrupted at CutAt bytes (1.5 MiB) of the project that
// SampleProject::WriteLongSequence writes with CutFrames frames of
// CutWidth x CutHeight (2.79 MB, 2.46 MB of them frames): its first two
// frames are whole, the third is cut.
constexpr int CutFrames = 4, CutWidth = 640, CutHeight = 480;
constexpr std::size_t CutAt = 3 << 19;

}  // namespace DamagedProjects
