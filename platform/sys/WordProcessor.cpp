#include "platform/sys/WordProcessor.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/sys/Process.h"

namespace {

namespace fs = std::filesystem;

bool HoldsOfficeBinary(const fs::path& folder)
{
    std::error_code ec;
    return !folder.empty() && fs::is_regular_file(folder / "soffice.bin", ec);
}

// Launcher scripts (Debian's /usr/bin/lowriter, loffice) are a line or two.
constexpr std::streamsize kMaxScript = 64 << 10;

// The folders of the absolute paths to a program named soffice that a
// launcher script names.
std::vector<fs::path> SofficeFoldersNamedIn(const fs::path& script)
{
    std::ifstream in(script, std::ios::binary);
    std::string text(std::size_t(kMaxScript), '\0');
    in.read(text.data(), kMaxScript);
    text.resize(std::size_t(in.gcount()));
    std::vector<fs::path> folders;
    const std::string name = "/soffice";
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '.')) continue;
        std::size_t begin = text.find_last_of(" \t\n\"'=", at);
        begin = begin == std::string::npos ? 0 : begin + 1;
        if (text[begin] == '/') folders.emplace_back(text.substr(begin, at - begin));
    }
    return folders;
}

}  // namespace

const std::vector<std::vector<std::string>>& WordProcessorCandidates()
{
    static const std::vector<std::vector<std::string>> candidates = {
        {"lowriter"}, {"libreoffice", "--writer"}, {"abiword"}};
    return candidates;
}

std::string OfficeProgramFolder(const std::string& path)
{
    std::error_code ec;
    const fs::path program = fs::canonical(path, ec);
    if (ec) return {};
    if (HoldsOfficeBinary(program.parent_path())) return program.parent_path().string();
    if (fs::file_size(program, ec) > std::uintmax_t(kMaxScript) || ec) return {};
    for (const fs::path& named : SofficeFoldersNamedIn(program)) {
        const fs::path folder = fs::canonical(named, ec);
        if (!ec && HoldsOfficeBinary(folder)) return folder.string();
    }
    return {};
}

bool ShowsWindows(const std::string& path)
{
    const std::string folder = OfficeProgramFolder(path);
    if (folder.empty()) return true;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("libvclplug_", 0) == 0 && name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
            return true;
    }
    return false;
}

std::vector<std::string> WordProcessorCommand(std::string* office)
{
    for (const std::vector<std::string>& candidate : WordProcessorCandidates()) {
        const std::string path = FindProgram({candidate[0]});
        if (path.empty()) continue;
        if (!ShowsWindows(path)) {
            if (office && office->empty()) *office = path;
            continue;
        }
        std::vector<std::string> command = candidate;
        command[0] = path;
        return command;
    }
    return {};
}
