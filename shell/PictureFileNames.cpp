#include "shell/PictureFileNames.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace {

constexpr std::size_t MaxPartBytes = 200;

// The text cut to at most bytes, never inside a character.
std::string CutText(const std::string& text, std::size_t bytes)
{
    if (text.size() <= bytes) return text;
    std::size_t cut = bytes;
    // Back to the first byte of the character that would be split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

}  // namespace

std::string SafeFileNamePart(const std::string& name)
{
    std::string safe;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool dots = c == '.' && ((i + 1 < name.size() && name[i + 1] == '.') || (i > 0 && name[i - 1] == '.'));
        safe += c == '/' || c == '\\' || c < 0x20 || c == 0x7F || dots ? '_' : char(c);
    }
    safe = CutText(safe, MaxPartBytes);
    return safe.empty() ? "record" : safe;
}

std::string BmpFileName(const std::string& chosen)
{
    const std::size_t slash = chosen.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = chosen.rfind('.');
    // A dot that starts the name marks a hidden file, not an extension.
    const bool extension = dot != std::string::npos && dot > start;
    if (extension) {
        std::string ext = chosen.substr(dot);
        for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".bmp") return chosen;
    }
    return (extension ? chosen.substr(0, dot) : chosen) + ".bmp";
}

std::vector<std::string> PictureFileNames(const std::string& chosen, const std::vector<std::string>& recordNames,
                                          std::size_t nameMax)
{
    const std::size_t slash = chosen.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : chosen.substr(0, slash + 1);
    const std::string file = chosen.substr(folder.size());
    std::size_t dot = file.find('.');
    // An extension of many parts that would crowd out the record's name
    // keeps only its last part; the others join the base.
    if (dot != std::string::npos && file.size() - dot > nameMax / 2) dot = file.rfind('.');
    const std::string base = file.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : file.substr(dot);
    std::vector<std::string> names;
    std::set<std::string> used;
    for (const std::string& recordName : recordNames) {
        const std::string part = SafeFileNamePart(recordName);
        std::string name;
        for (int k = 1; name.empty() || used.count(name) != 0; ++k) {
            const std::string suffix = k == 1 ? std::string() : '_' + std::to_string(k);
            const std::size_t fixed = extension.size() + suffix.size();
            const std::size_t room = nameMax > fixed ? nameMax - fixed : 0;
            // The chosen name gives way first, down to half the room, so
            // that the record's name still tells the pictures apart.
            const std::size_t baseRoom = std::max(room / 2, room > part.size() + 1 ? room - part.size() - 1 : 0);
            name = folder + CutText(CutText(base, baseRoom) + "_" + part, room) + suffix + extension;
        }
        used.insert(name);
        names.push_back(name);
    }
    return names;
}
