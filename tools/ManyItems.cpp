/*
 * Builds project files in memory, from single records up to files of many equal items. A record is
 * measured, written into a string of just that size, then appended over and over behind the
 * signature and the project's own record. Damages only overwrite length words in these bytes,
 * either in the one item before it is repeated or in the finished file.
 */
#include "tools/ManyItems.h"

#include <cstdlib>
#include <memory>

#include "core/records/ProjectRecord.h"
#include "core/records/QuirnRecord.h"
#include "core/records/RecordFactory.h"
#include "core/records/TextRecords.h"
#include "core/tags/TagStream.h"
#include "core/tags/Tags.h"
#include "tools/SampleProject.h"

namespace ManyItems {

namespace {

byte* At(std::string& bytes, std::size_t at) { return reinterpret_cast<byte*>(bytes.data()) + at; }

// One frame of a sequence of 160 x 120.
std::string FrameBytes()
{
    const std::unique_ptr<VQuirnRecord> thermogram = SampleProject::TiledStillThermogram(160, 120);
    if (!thermogram) std::abort();
    const VFrame* frame = thermogram->GetCurrentFrame();
    std::string bytes(std::size_t(frame->GetTagSize()), '\0');
    // A writer that disagrees with its own measured size would leave a malformed frame, so it ends
    // the program.
    if (frame->MakeTag(At(bytes, 0), int(bytes.size())) != int(bytes.size())) std::abort();
    return bytes;
}

}  // namespace

// The level is set on the caller's record and stays set after the call.
std::string RecordBytes(VRecord& record, std::uint32_t level)
{
    record.Info.Level = level;
    std::string bytes(std::size_t(GetRecordTagSize(&record)), '\0');
    if (MakeRecordTag(&record, At(bytes, 0), int(bytes.size())) != int(bytes.size())) std::abort();
    return bytes;
}

std::string NoteItem()
{
    VPlainTextRecord text;
    text.Info.Name.Set("Note");
    text.Text.Set("A short note of an inspection.");
    return RecordBytes(text, 1);
}

std::string TinyFolder()
{
    // 40 is the record's header (8) plus the info's 32, which are its header (8) and two leaves of
    // 12, at 16 and 28.
    std::string bytes(40, '\0');
    TagPutHeader(At(bytes, 0), 40, Tag::RECORD, 40);
    TagPutHeader(At(bytes, 8), 32, Tag::RECORDINFO, 32);
    TagPutU32(At(bytes, 16), 12, Tag::RI_TYPE, rtFolder);
    TagPutU32(At(bytes, 28), 12, Tag::RI_LEVEL, 1);
    return bytes;
}

std::string ProjectOf(const std::string& item, int count)
{
    VProjectRecord root;
    root.Info.Name.Set("Items");
    std::string bytes(ProjectSignature, 8);
    bytes += RecordBytes(root, 0);
    bytes.reserve(bytes.size() + item.size() * std::size_t(count));
    for (int i = 0; i < count; ++i) bytes += item;
    return bytes;
}

std::string ManyItemsBytes(ItemLengths lengths, int count)
{
    const std::string item = NoteItem();
    std::string bytes = ProjectOf(item, count);
    // All items have one size, so the first is found by counting back from the end, whatever the
    // project's record takes up.
    if (lengths != ItemLengths::Whole)
        for (std::size_t at = bytes.size() - item.size() * std::size_t(count); at < bytes.size(); at += item.size()) {
            const std::size_t left = bytes.size() - at;
            // With 3 MiB left an item claims 1 MiB; with 1 MiB or less left it claims just what is
            // left.
            TagStoreU32(At(bytes, at + 4),
                        std::uint32_t(lengths == ItemLengths::MebibyteClaims && left > (1u << 20) ? 1u << 20 : left));
        }
    return bytes;
}

std::string DamagedBytes(Damage damage, int count, bool whole)
{
    switch (damage) {
    case Damage::InfoIntoNextItem: {
        std::string folder = TinyFolder();
        // The info starts at 8, so a length of 48 takes it to 56 in a folder of 40 bytes.
        if (!whole) TagStoreU32(At(folder, 12), 32 + 16);
        return ProjectOf(folder, count);
    }
    case Damage::SmallItemsClaimingAMebibyte: {
        std::string item(16, '\0');
        TagPutHeader(At(item, 0), 16, Tag::RECORD, whole ? 16 : 1u << 20);
        TagPutHeader(At(item, 8), 8, Tag::RECORDINFO, 8);
        return ProjectOf(item, count);
    }
    case Damage::LengthZeroBeforeWholeItems: {
        const std::string note = NoteItem();
        std::string bytes = ProjectOf(note, count + 1);
        if (!whole) {
            // The first note is found from the end, so this must come before the frame is
            // appended.
            TagStoreU32(At(bytes, bytes.size() - note.size() * std::size_t(count + 1) + 4), 0);
            bytes += FrameBytes();
        }
        return bytes;
    }
    case Damage::InfoIntoOwnText: {
        std::string note = NoteItem();
        // Offset 12 is the length word of the record's first child, so the info has to come first
        // in the note.
        if (!whole) TagStoreU32(At(note, 12), TagLoadU32(At(note, 12)) + 16);
        return ProjectOf(note, count);
    }
    }
    return {};
}

}  // namespace ManyItems
