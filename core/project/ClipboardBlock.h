#pragma once
// The private clipboard block of one project item: exactly the bytes of its
// RECORD element, as in a project file.
#include <cstddef>
#include <memory>
#include <vector>

#include "core/records/Record.h"
#include "core/tags/TagElement.h"

// The block of a stored record; empty when it has no element or memory is
// short.
std::vector<byte> MakeClipboardBlock(const VRecord* record);

// The record a pasted block holds, or null: the block comes from outside,
// so its element must fill it exactly, be a RECORD and read; a project root
// is refused, as a second root cannot sit inside a project.
std::unique_ptr<VRecord> RecordFromClipboardBlock(const byte* block, std::size_t size);
