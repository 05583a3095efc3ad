/*
 * Walks a folder tree with an explicit stack of open enumerations instead of recursion, collecting
 * the files whose names pass the extension test. The top of the stack is the folder being read; a
 * subfolder is pushed above it and its parent resumes once it is exhausted.
 */
#include "core/project/CameraFileSearch.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

bool IsCameraFileName(const std::string& name)
{
    if (name.size() < 4) return false;
    const char* ext = name.c_str() + name.size() - 4;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; };
    return ext[0] == '.' && lower(ext[1]) == 'q' && lower(ext[2]) == 'm' && (ext[3] == '2' || ext[3] == '3');
}

int FindCameraFiles(const std::string& folder, std::vector<std::string>& names, CameraFileSearchLimits limits)
{
    // Names already in the vector count too. With a limit of 5000 the walk ends at 5001, which
    // tells a caller that the limit was passed; a negative limit acts as 0.
    const auto full = [&] { return names.size() > std::size_t(limits.Names < 0 ? 0 : limits.Names); };
    // One open enumeration per level of the folder being walked; a folder's
    // subfolders are walked where the enumeration meets them.
    std::vector<fs::directory_iterator> open;
    int folders = 0;
    auto enter = [&](const fs::path& path) {
        if (folders >= limits.Folders) return;
        ++folders;
        std::error_code ec;
        fs::directory_iterator it(path, fs::directory_options::skip_permission_denied, ec);
        if (!ec) open.push_back(std::move(it));
    };
    enter(fs::path(folder));
    while (!open.empty() && !full()) {
        fs::directory_iterator& it = open.back();
        if (it == fs::directory_iterator()) {
            open.pop_back();
            continue;
        }
        // The entry is copied and the iterator advanced before enter runs, because its push_back
        // may move the stack's elements and leave the reference dangling.
        const fs::directory_entry entry = *it;
        std::error_code ec;
        it.increment(ec);
        // An enumeration that fails midway ends its folder.
        if (ec) open.pop_back();
        std::error_code linkError, dirError;
        const bool link = entry.is_symlink(linkError);
        const bool directory = entry.is_directory(dirError);
        if (directory && !dirError) {
            if (!link && !linkError) enter(entry.path());
        } else if (IsCameraFileName(entry.path().filename().string())) {
            names.push_back(entry.path().string());
        }
    }
    return int(names.size());
}
