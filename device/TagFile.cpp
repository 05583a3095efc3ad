/*
 * Moves one tag object between memory and a file, holding the whole element in a string buffer on
 * the way.
 */
#include "device/TagFile.h"

#include <filesystem>
#include <system_error>

#include "core/tags/TagElement.h"
#include "platform/base/Files.h"

TagFileRead ReadTagFile(const std::string& name, VTagObject& object, std::int64_t maxBytes)
{
    std::string data;
    if (!ReadFileToString(name, data, maxBytes)) {
        // Only a failed read asks why.
        std::error_code error;
        const auto size = std::filesystem::file_size(name, error);
        // A size that cannot be had counts as Unreadable, not TooLarge.
        return !error && size > std::uintmax_t(maxBytes) ? TagFileRead::TooLarge : TagFileRead::Unreadable;
    }
    const auto* element = reinterpret_cast<const byte*>(data.data());
    // The fit test comes first, so ReadTag never runs on an element longer than the data.
    return TagFitsBuffer(element, data.size()) && object.ReadTag(element) ? TagFileRead::Done : TagFileRead::Invalid;
}

bool WriteTagFile(const std::string& name, const VTagObject& object)
{
    std::string data(std::size_t(object.GetTagSize()), '\0');
    // The old file is touched only after MakeTag has filled exactly the announced size.
    return object.MakeTag(reinterpret_cast<byte*>(data.data()), int(data.size())) == int(data.size()) &&
           WriteFileReplacing(name, data);
}
