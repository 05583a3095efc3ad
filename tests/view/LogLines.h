#pragma once
// The texts of the diagnostic log written since the last StartLog, without
// their time stamps.
#include <cstdio>
#include <string>
#include <vector>

#include "core/text/Log.h"
#include "platform/base/Files.h"
#include "platform/base/Folders.h"

// Begins a new log with the refresh trace on, so that LogTexts sees only
// what follows.
inline void StartLog()
{
    SetLogTrace(true);
    CloseLog();
    std::remove((UserDirectory() + "QUIRN.log").c_str());
}

inline std::vector<std::string> LogTexts()
{
    std::string data;
    std::vector<std::string> texts;
    if (!ReadFileToString(UserDirectory() + "QUIRN.log", data)) return texts;
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t end = data.find("\r\n", start);
        if (end == std::string::npos) end = data.size();
        const std::string line = data.substr(start, end - start);
        const std::size_t colon = line.find(": ");
        texts.push_back(colon == std::string::npos ? line : line.substr(colon + 2));
        start = end + 2;
    }
    return texts;
}
