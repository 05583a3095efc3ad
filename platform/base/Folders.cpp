/*
 * Finds the folder the program runs from and the one it writes to. Nothing is cached:
 * UserDirectory reads the environment and creates its folder anew on each call, so
 * MakeUserHomeAbsolute has to run before it for a relative override to give a full path.
 */
#include "platform/base/Folders.h"

#include "platform/base/Files.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

std::string ProgramDirectory()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "./";
    return IncludeTrailingPathDelimiter(exe.parent_path().string());
}

std::string UserDirectory()
{
    std::string dir;
    // An empty variable counts as unset.
    if (const char* home = std::getenv("QUIRN_HOME"); home && *home) {
        dir = home;
    } else if (std::string prog = ProgramDirectory(); ::access(prog.c_str(), W_OK) == 0) {
        dir = prog;
    } else if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        dir = std::string(xdg) + "/quirn";
    } else {
        const char* userHome = std::getenv("HOME");
        dir = std::string(userHome && *userHome ? userHome : ".") + "/.config/quirn";
    }
    dir = IncludeTrailingPathDelimiter(dir);
    ForceDirectories(dir);
    return dir;
}

void MakeUserHomeAbsolute()
{
    const char* home = std::getenv("QUIRN_HOME");
    if (!home || !*home || *home == '/') return;
    std::error_code ec;
    // With /work as the working folder, "../data" becomes "/data"; links are not resolved.
    const std::filesystem::path full = std::filesystem::absolute(home, ec);
    if (!ec) ::setenv("QUIRN_HOME", full.lexically_normal().c_str(), 1);
}
