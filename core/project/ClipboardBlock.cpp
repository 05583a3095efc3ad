/*
 * Turns a record into a self-contained byte block and back, using the same tag writer and record
 * factory for both directions.
 */
#include "core/project/ClipboardBlock.h"

#include <new>

#include "core/records/RecordFactory.h"
#include "core/tags/Tags.h"

std::vector<byte> MakeClipboardBlock(const VRecord* record)
{
    const int size = GetRecordTagSize(record);
    if (size <= 0) return {};
    std::vector<byte> block;
    try {
        block.resize(std::size_t(size));
    } catch (const std::bad_alloc&) {
        return {};
    }
    if (MakeRecordTag(record, block.data(), size) != size) return {};
    return block;
}

std::unique_ptr<VRecord> RecordFromClipboardBlock(const byte* block, std::size_t size)
{
    // The fit test comes first, since the length and id are then read from the block itself.
    if (!TagFitsBuffer(block, size) || TagGetLength(block) != size || TagGetId(block) != Tag::RECORD) return nullptr;
    std::unique_ptr<VRecord> record = CreateRecordFromTag(block, nullptr);
    if (record && record->Info.Type == rtProject) return nullptr;
    return record;
}
