/*
 * Reads a whole file into memory, turns its first 8 bytes into a container header in place and
 * lets the tag search find the number; failures come back as FileSyncNone.
 */
#include "core/project/FileSync.h"

#include <cstring>
#include <exception>

#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "platform/base/Files.h"

std::int32_t FileSyncFromBytes(std::string& data)
{
    if (data.size() < 8 || std::int64_t(data.size()) > FileSyncMaxBytes) return FileSyncNone;
    if (std::memcmp(data.data(), "BRAQ", 4) != 0) return FileSyncNone;
    auto* buffer = reinterpret_cast<byte*>(data.data());
    // The signature check must come first, as this overwrites it; a 100-byte file becomes one
    // container of length 100.
    TagStoreU32(buffer, TagContainerBit);
    TagStoreU32(buffer + 4, std::uint32_t(data.size()));
    // The walk stays inside the copy and stops at TagMaxSearchDepth levels.
    const byte* sync = TagFindChild(static_cast<const byte*>(buffer), Tag::FRI_SYNC, true);
    return sync ? std::int32_t(TagGetU32(sync)) : FileSyncNone;
}

std::int32_t ReadFileSync(const std::string& path)
{
    const std::int64_t size = FileSize(path);
    if (size < 8 || size > FileSyncMaxBytes) return FileSyncNone;
    // A string of up to 2 GB may throw std::bad_alloc, which then counts as no number.
    try {
        std::string data;
        if (!ReadFileToString(path, data, size)) return FileSyncNone;
        return FileSyncFromBytes(data);
    } catch (const std::exception&) {
        return FileSyncNone;
    }
}
