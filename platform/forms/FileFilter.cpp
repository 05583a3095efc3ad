#include "platform/forms/FileFilter.h"

#include "platform/base/Files.h"

namespace {

std::vector<std::string> Split(const std::string& text, char sep)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        auto end = text.find(sep, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

std::string Trim(const std::string& s)
{
    auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The patterns of a list written with ';', ',' or spaces between them.
std::vector<std::string> PatternList(const std::string& text)
{
    std::vector<std::string> patterns;
    std::string current;
    for (char c : text + ' ') {
        if (c == ';' || c == ',' || c == ' ') {
            if (!current.empty()) patterns.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    return patterns;
}

// Where the description's own list of its patterns starts, as in
// "Projects (*.vpr)"; npos when it does not end with one.
std::string::size_type OwnPatternList(const std::string& description, const std::string& patterns)
{
    if (description.empty() || description.back() != ')') return std::string::npos;
    auto open = description.rfind('(');
    if (open == std::string::npos) return open;
    bool same = PatternList(description.substr(open + 1, description.size() - open - 2)) == PatternList(patterns);
    return same ? open : std::string::npos;
}

}  // namespace

std::vector<std::string> ConvertFileFilter(const std::string& filter)
{
    std::vector<std::string> result;
    if (filter.empty()) return result;
    auto parts = Split(filter, '|');
    for (size_t i = 0; i < parts.size(); i += 2) {
        std::string description = Trim(parts[i]);
        std::string patterns;
        if (i + 1 < parts.size()) {
            for (const auto& p : Split(parts[i + 1], ';')) {
                std::string pattern = Trim(p);
                if (pattern.empty()) continue;
                if (!patterns.empty()) patterns += ' ';
                patterns += pattern;
            }
        }
        if (patterns.empty()) patterns.push_back('*');
        if (description.empty()) description = patterns;
        // The dialog reads the patterns from the last parentheses: a list the
        // description carries already is written there once, with the spaces
        // the dialog splits at, instead of being appended a second time.
        std::string entry = std::move(description);
        if (auto own = OwnPatternList(entry, patterns); own != std::string::npos)
            entry.erase(own).append("(").append(patterns).append(")");
        else
            entry.append(" (").append(patterns).append(")");
        result.push_back(std::move(entry));
    }
    return result;
}

std::string ApplyDefaultExt(const std::string& fileName, const std::string& defaultExt)
{
    if (fileName.empty() || defaultExt.empty() || !ExtractFileExt(fileName).empty()) return fileName;
    if (fileName.back() == '/') return fileName;
    return fileName + (defaultExt.front() == '.' ? "" : ".") + defaultExt;
}
