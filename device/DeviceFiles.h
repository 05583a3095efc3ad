#pragma once
// The files of the device windows: one tagged element each, read whole and
// written through a temporary file.
#include <cstdint>
#include <string>

#include "core/tags/TagObject.h"

// Device files are small; anything larger is not one of them.
inline constexpr std::int64_t MaxDeviceFileBytes = std::int64_t(64) << 20;

// The whole file; false when it cannot be read or is larger than
// MaxDeviceFileBytes.
bool ReadDeviceFile(const std::string& name, std::string& data);
// Parses data with the object's reader when it starts with a whole element
// (none of its bytes outside data); false otherwise, the object then as its
// reader leaves it, or cleared when data holds no whole element.
bool ParseDeviceElement(const std::string& data, VTagObject& object);
// The object's element as bytes; empty when it could not be written.
std::string DeviceElementBytes(const VTagObject& object);
// The object's element written over name through a temporary file: the old
// file stays on failure.
bool WriteDeviceFile(const std::string& name, const VTagObject& object);
