#pragma once
// Date-time elements: 16 bytes, the header then milliseconds (big-endian
// 16-bit), second, minute, hour, day, month - 1 and year - 1900, one byte each.
#include <cstdint>

#include "core/tags/TagElement.h"
#include "platform/base/DateTime.h"

// Writes the 16-byte element; 0 when dest is null or room is below 16.
// Years outside 1900..2155 are stored modulo 256.
int TagPutDateTime(byte* dest, int room, std::uint32_t tag, const TDateTime& value);

// The stored date and time into value, the year byte read unsigned
// (1900..2155). False, value untouched, for null, for an element shorter
// than 16 bytes and when the stored fields do not form a valid date or
// time: the date is damaged, and its reader tells it rather than put
// another in its place.
bool TagGetDateTime(const byte* element, TDateTime& value);
