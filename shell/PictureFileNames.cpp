#include "shell/PictureFileNames.h"

#include <cctype>
#include <set>

namespace {

constexpr std::size_t MaxPartBytes = 200;

}  // namespace

std::string SafeFileNamePart(const std::string& name)
{
    std::string safe;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool dots = c == '.' && ((i + 1 < name.size() && name[i + 1] == '.') || (i > 0 && name[i - 1] == '.'));
        safe += c == '/' || c == '\\' || c < 0x20 || c == 0x7F || dots ? '_' : char(c);
    }
    if (safe.size() > MaxPartBytes) {
        std::size_t cut = MaxPartBytes;
        // Back to the first byte of the character that would be split.
        while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xC0) == 0x80) --cut;
        safe.resize(cut);
    }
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

std::vector<std::string> PictureFileNames(const std::string& chosen, const std::vector<std::string>& recordNames)
{
    const std::size_t slash = chosen.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : chosen.substr(0, slash + 1);
    const std::string file = chosen.substr(folder.size());
    const std::size_t dot = file.find('.');
    const std::string base = folder + file.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : file.substr(dot);
    std::vector<std::string> names;
    std::set<std::string> used;
    for (const std::string& recordName : recordNames) {
        const std::string part = base + "_" + SafeFileNamePart(recordName);
        std::string name = part + extension;
        for (int k = 2; used.count(name) != 0; ++k) name = part + "_" + std::to_string(k) + extension;
        used.insert(name);
        names.push_back(name);
    }
    return names;
}
