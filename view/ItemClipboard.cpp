// The private clipboard block of one project item: exactly the bytes of its
// RECORD element, as in a project file.
#include <new>
#include <vector>

#include "core/records/QuirnRecord.h"
#include "core/records/RecordFactory.h"
#include "core/tags/Tags.h"
#include "platform/forms/Services.h"
#include "view/MDIChild.h"

bool TMDIChild::CopyRecordToClipboard(const VRecord* record)
{
    if (!record) return false;
    int size = GetRecordTagSize(record);
    if (size <= 0) return false;
    std::vector<byte> block;
    try {
        block.resize(std::size_t(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (MakeRecordTag(record, block.data(), size) != size) return false;
    // A thermogram shown in this window leaves its false-colour picture
    // in the same entry.
    const VQuirnRecord* shown = GetSelectedRecord();
    const VFrame* frame = shown ? shown->GetCurrentFrame() : nullptr;
    if (shown == record && frame && ImageBitmap && ImageBitmap->Width() == frame->Width &&
        ImageBitmap->Height() == frame->Height)
        Services().Clipboard().SetRecordBlockAndImage(block, ImageBitmap->Image());
    else
        Services().Clipboard().SetRecordBlock(block);
    return true;
}

std::unique_ptr<VRecord> TMDIChild::PasteRecordFromClipboard()
{
    std::optional<std::vector<byte>> block = Services().Clipboard().RecordBlock();
    if (!block) return nullptr;
    // Outside bytes: the element must fill the block exactly.
    if (!TagFitsBuffer(block->data(), block->size()) || TagGetLength(block->data()) != block->size() ||
        TagGetId(block->data()) != Tag::RECORD)
        return nullptr;
    std::unique_ptr<VRecord> record = CreateRecordFromTag(block->data(), nullptr);
    // A second project root cannot sit inside a project.
    if (record && record->Info.Type == rtProject) return nullptr;
    return record;
}
