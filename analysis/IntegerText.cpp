/*
 * Reads typed text as a whole number: outer blanks are stripped, from_chars must use up the rest,
 * and value is written only on success.
 */
#include "analysis/IntegerText.h"

#include <charconv>

bool TryIntegerText(const std::string& text, int& value)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    const std::size_t last = text.find_last_not_of(" \t");
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // from_chars accepts a minus sign but no plus.
    if (*begin == '+') ++begin;
    int parsed = 0;
    const auto [stop, error] = std::from_chars(begin, end, parsed);
    if (error != std::errc() || stop != end) return false;
    value = parsed;
    return true;
}
