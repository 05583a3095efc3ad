/*
 * Decides by name, then by content, whether a file would run, and by scheme prefix whether an
 * address may be opened; neither check keeps state.
 */
#include "platform/forms/DesktopPolicy.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Files.h"

namespace {

std::string Lower(std::string s)
{
    // tolower is undefined for negative values, which bytes above 127 can be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

}  // namespace

bool IsRunnableFile(const std::string& fileName)
{
    static const char* const kRunnable[] = {".desktop", ".appimage", ".sh",  ".bash", ".csh", ".run", ".bin",
                                            ".exe",     ".com",      ".bat", ".cmd",  ".msi", ".scr", ".pif",
                                            ".jar",     ".py",       ".pl",  ".vbs",  ".js",  ".lnk"};
    // The name alone settles these, before the disk is asked, so a missing "Setup.EXE" counts too.
    std::string ext = Lower(ExtractFileExt(fileName));
    for (const char* r : kRunnable)
        if (ext == r) return true;

    // stat follows links, so a link is judged by its target.
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Documents on shared drives often carry execute bits; only content that
    // the system would execute counts.
    if (!(st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))) return false;
    std::ifstream in(fileName, std::ios::binary);
    char head[4] = {};
    in.read(head, 4);
    if (in.gcount() >= 2 && head[0] == '#' && head[1] == '!') return true;
    return in.gcount() == 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
}

bool IsOpenableUrl(const std::string& url)
{
    std::string lower = Lower(url);
    // rfind from 0 matches only at the start; a bare "mailto:" (7 characters, not more) is
    // refused.
    for (const char* scheme : {"http://", "https://", "mailto:"})
        if (lower.rfind(scheme, 0) == 0 && lower.size() > std::string(scheme).size()) return true;
    return false;
}
