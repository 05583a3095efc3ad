// Copying a project item to the clipboard and pasting one from it, as the
// private block of core/project/ClipboardBlock.
#include <vector>

#include "core/project/ClipboardBlock.h"
#include "core/records/QuirnRecord.h"
#include "platform/forms/Services.h"
#include "view/MDIChild.h"

bool TMDIChild::CopyRecordToClipboard(const VRecord* record)
{
    std::vector<byte> block = MakeClipboardBlock(record);
    if (block.empty()) return false;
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
    return RecordFromClipboardBlock(block->data(), block->size());
}
