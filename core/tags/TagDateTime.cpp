#include "core/tags/TagDateTime.h"

int TagPutDateTime(byte* dest, int room, std::uint32_t tag, const TDateTime& value)
{
    if (!dest || room < 16) return 0;
    const DateTimeFields f = DecodeDateTime(value);
    TagStoreU32(dest, tag);
    TagStoreU32(dest + 4, 16);
    TagStoreU16(dest + 8, std::uint16_t(f.msec));
    TagStoreU8(dest + 10, std::uint8_t(f.sec));
    TagStoreU8(dest + 11, std::uint8_t(f.min));
    TagStoreU8(dest + 12, std::uint8_t(f.hour));
    TagStoreU8(dest + 13, std::uint8_t(f.day));
    TagStoreU8(dest + 14, std::uint8_t(f.month - 1));
    TagStoreU8(dest + 15, std::uint8_t(f.year - 1900));
    return 16;
}

bool TagGetDateTime(const byte* element, TDateTime& value)
{
    if (!element || std::int32_t(TagGetLength(element)) < 16) return false;
    const byte* p = element + 8;
    // Signed fields as the format defines them; only the year is unsigned,
    // so dates from 2028 on survive.
    const int msec = TagLoadI16(p);
    const int sec = std::int8_t(p[2]);
    const int min = std::int8_t(p[3]);
    const int hour = std::int8_t(p[4]);
    const int day = std::int8_t(p[5]);
    const int month = std::int8_t(p[6]) + 1;
    // A date-time without a date (day 0, 1899-12-30) is written with the
    // year byte 0xFF; read that day back as itself, not as 2155-12-30.
    const int year = (p[7] == 0xFF && month == 12 && day == 30) ? 1899 : 1900 + p[7];
    TDateTime result = 0;
    if (!TryEncodeDateTime(year, month, day, hour, min, sec, msec, result)) return false;
    value = result;
    return true;
}
