#pragma once
// Ends the LibreOffice of a report run from outside, as a crash or the
// system's memory killer would.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

// Kills the LibreOffice (not the report program) of the run whose process
// group is group; its command line does not name the profile.
inline int KillOffice(long long group)
{
    auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    int killed = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (read(entry.path() / "comm").rfind("soffice.bin", 0) != 0) continue;
        // The group is the fifth field of stat, after the name in parentheses.
        const std::string stat = read(entry.path() / "stat");
        std::istringstream fields(stat.substr(stat.rfind(')') + 1));
        std::string state;
        long long parent = 0, pgrp = 0;
        fields >> state >> parent >> pgrp;
        if (pgrp == group && ::kill(static_cast<pid_t>(std::stol(name)), SIGKILL) == 0) ++killed;
    }
    return killed;
}
