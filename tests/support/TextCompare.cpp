/*
 * Finds the first differing byte of two texts, turns its offset into line and column within the
 * expected text, and quotes both texts from there.
 */
#include "tests/support/TextCompare.h"

#include <algorithm>
#include <cstdio>

namespace {

// The rest of the line from `from`, its end included, with escapes.
std::string Escaped(const std::string& text, std::size_t from)
{
    if (from >= text.size()) return "<end of text>";
    std::string out;
    // The limit is tested before each byte, so a final escape can pass 120 characters.
    for (std::size_t i = from; i < text.size() && out.size() < 120; ++i) {
        // Unsigned, or bytes from 0x80 up could be negative and pass for control bytes.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else
            out += char(c);
        if (c == '\n') break;
    }
    return out;
}

}  // namespace

std::string FirstTextDifference(const std::string& expected, const std::string& actual)
{
    if (expected == actual) return {};
    // Stops at the shorter text's end, so a missing tail is a difference too.
    const auto at = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    const std::size_t offset = std::size_t(at.first - expected.begin());
    const std::size_t line = 1 + std::size_t(std::count(expected.begin(), at.first, '\n'));
    const std::size_t lineStart = offset == 0 ? std::string::npos : expected.rfind('\n', offset - 1);
    const std::size_t column = offset - (lineStart == std::string::npos ? 0 : lineStart + 1) + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": expected \"" +
           Escaped(expected, offset) + "\", got \"" + Escaped(actual, offset) + "\"";
}
