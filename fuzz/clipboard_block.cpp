// The private clipboard block as a paste reads it: the record it holds, put
// into a project, copied again and pasted again to the same block.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/project/ClipboardBlock.h"
#include "core/project/ProjectDocument.h"
#include "platform/base/Clock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ManualClock clock;
    clock.now = 45000.5;
    SetClockSource(&clock);

    // In a buffer of exactly the block's size, as the clipboard hands it over.
    const std::vector<byte> block(data, data + size);
    std::unique_ptr<VRecord> record = RecordFromClipboardBlock(block.data(), block.size());
    if (!record) return 0;
    if (record->Info.Type == rtProject) std::abort();

    VProjectDocument project;
    VProjectItem* root = project.Insert(nullptr, VProjectDocument::NewProjectRoot());
    VProjectItem* pasted = project.Insert(root, std::move(record));
    if (!pasted || project.Totals().ItemCount != 2) std::abort();

    const std::vector<byte> copied = MakeClipboardBlock(pasted->Record());
    if (copied.empty()) std::abort();
    std::unique_ptr<VRecord> again = RecordFromClipboardBlock(copied.data(), copied.size());
    if (!again || MakeClipboardBlock(again.get()) != copied) std::abort();
    return 0;
}
