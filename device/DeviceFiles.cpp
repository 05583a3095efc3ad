/*
 * Turns tagged objects into whole files and back, checking sizes on both sides.
 */
#include "device/DeviceFiles.h"

#include "core/tags/TagElement.h"
#include "platform/base/Files.h"

bool ReadDeviceFile(const std::string& name, std::string& data)
{
    return ReadFileToString(name, data, MaxDeviceFileBytes);
}

bool ParseDeviceElement(const std::string& data, VTagObject& object)
{
    const auto* element = reinterpret_cast<const byte*>(data.data());
    // The length test short-circuits, so TagFitsBuffer is not handed fewer bytes than a header.
    if (data.size() < TagHeaderSize || !TagFitsBuffer(element, data.size())) {
        object.Clear();
        return false;
    }
    return object.ReadTag(element);
}

std::string DeviceElementBytes(const VTagObject& object)
{
    const int size = object.GetTagSize();
    if (size <= 0) return {};
    std::string bytes(std::size_t(size), '\0');
    // A count other than the announced size gives an empty string, which WriteDeviceFile takes as
    // failure before touching the file.
    if (object.MakeTag(reinterpret_cast<byte*>(bytes.data()), size) != size) return {};
    return bytes;
}

bool WriteDeviceFile(const std::string& name, const VTagObject& object)
{
    const std::string bytes = DeviceElementBytes(object);
    return !bytes.empty() && WriteFileReplacing(name, bytes);
}
