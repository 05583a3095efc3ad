/*
 * Loads one thermogram by overwriting the file's 8-byte header, in memory only, with that of a
 * container element, so that the ordinary child search finds the RECORD inside it.
 */
#include "core/project/CameraFile.h"

#include <climits>
#include <cstring>
#include <exception>

#include "core/records/QuirnRecord.h"
#include "core/tags/Tags.h"
#include "platform/base/Files.h"

namespace {

// The name after the last folder separator of either kind, as for links.
std::string BaseName(const std::string& path)
{
    std::size_t p = path.find_last_of("/\\");
    return p == std::string::npos ? path : path.substr(p + 1);
}

}  // namespace

bool LoadCameraFile(const std::string& fileName, VQuirnRecord* record)
{
    if (!record || !FileExists(fileName)) return false;
    // The whole file becomes one container element, whose length is 32-bit.
    std::int64_t size = FileSize(fileName);
    // The lower bound of 16 is the file header plus one element header; it also guarantees the
    // bytes that the comparison and the two stores below touch.
    if (size < 16 || size > INT32_MAX) return false;
    try {
        std::string data;
        if (!ReadFileToString(fileName, data, size) || std::int64_t(data.size()) != size) return false;
        if (std::memcmp(data.data(), "BRAQ", 4) != 0) return false;
        auto* buffer = reinterpret_cast<byte*>(data.data());
        TagStoreU32(buffer, TagContainerBit);
        TagStoreU32(buffer + 4, std::uint32_t(size));
        const byte* child = TagFindChild(static_cast<const byte*>(buffer), Tag::RECORD, false);
        if (!child || !record->ReadTag(child)) return false;
        // Set after ReadTag, so that the file's name replaces whatever name the element supplied.
        record->Info.Name.Set(BaseName(fileName));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
