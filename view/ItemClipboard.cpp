// Copying a project item to the clipboard and pasting one from it, as the
// private block of core/project/ClipboardBlock.
#include <vector>

#include "core/project/ClipboardBlock.h"
#include "platform/forms/Services.h"
#include "view/MDIChild.h"

bool TMDIChild::CopyRecordToClipboard(const VRecord* record)
{
    std::vector<byte> block = MakeClipboardBlock(record);
    if (block.empty()) return false;
    // The thermogram's rendered picture joins the block once the view
    // half draws it (ImageBitmap).
    Services().Clipboard().SetRecordBlock(block);
    return true;
}

std::unique_ptr<VRecord> TMDIChild::PasteRecordFromClipboard()
{
    std::optional<std::vector<byte>> block = Services().Clipboard().RecordBlock();
    if (!block) return nullptr;
    return RecordFromClipboardBlock(block->data(), block->size());
}
