/*
 * Converts between UTF-8 text and bytes that may be UTF-8 or Windows-1250. DecodeText checks the
 * whole input first, so a single malformed sequence makes all of it go through the Windows-1250
 * table. The field functions build on this: writing cuts at a character boundary and pads with
 * zeros, reading stops at the first zero or at the capacity and then decodes.
 */
#include "platform/base/TextCodec.h"

#include <cstdint>
#include <cstring>

namespace {

// Unicode code points of the Windows-1250 bytes 0x80..0xFF (0 = unassigned,
// shown as U+FFFD).
const std::uint16_t kCp1250High[128] = {
    0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0,      0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Three bytes are enough because the table's values and U+FFFD all lie below 0x10000. For example
// 0x20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Length of the valid UTF-8 sequence at s[0], or 0.
std::size_t SequenceLength(const unsigned char* s, std::size_t n)
{
    unsigned char c = s[0];
    std::size_t len;
    std::uint32_t cp;
    if (c < 0x80) return 1;
    // Lead bytes C0 and C1 could only start overlong forms of ASCII, and those above F4 would
    // exceed 0x10FFFF, so both fall through to 0, as does a stray continuation byte.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else
        return 0;
    // A sequence cut off by the end of the input is invalid; this check also keeps the loop below
    // within n.
    if (n < len) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    // Rejects values written with more bytes than they need, values above 0x10FFFF and the
    // surrogate range; two-byte overlongs were already excluded by the lead byte.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

}  // namespace

bool IsValidUtf8(const char* bytes, std::size_t n)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t i = 0;
    while (i < n) {
        std::size_t len = SequenceLength(s + i, n - i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string Cp1250ToUtf8(const char* bytes, std::size_t n)
{
    std::string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80)
            out += char(c);
        else
            AppendUtf8(out, kCp1250High[c - 0x80] ? kCp1250High[c - 0x80] : 0xFFFD);
    }
    return out;
}

std::string DecodeText(const char* bytes, std::size_t n)
{
    if (IsValidUtf8(bytes, n)) return std::string(bytes, n);
    return Cp1250ToUtf8(bytes, n);
}

std::string CutUtf8(const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes) return text;
    // text[end] is the first byte to be dropped, and it exists because the text is longer than
    // maxBytes. For "a" followed by E2 82 AC and maxBytes 3, end steps from 3 over AC and 82 to 1,
    // leaving "a".
    std::size_t end = maxBytes;
    // Step back over continuation bytes to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

void WriteTextField(char* field, std::size_t capacity, const std::string& text)
{
    if (!field || capacity == 0) return;
    std::string cut = CutUtf8(text, capacity - 1);
    std::memcpy(field, cut.data(), cut.size());
    // The cut text has at most capacity - 1 bytes, so at least one zero is written, and nothing of
    // the field's former content remains behind it.
    std::memset(field + cut.size(), 0, capacity - cut.size());
}

std::string ReadTextField(const char* field, std::size_t capacity)
{
    if (!field) return {};
    const void* zero = std::memchr(field, 0, capacity);
    std::size_t n = zero ? std::size_t(static_cast<const char*>(zero) - field) : capacity;
    return DecodeText(field, n);
}
