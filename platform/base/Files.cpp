#include "platform/base/Files.h"

#include "platform/base/Stream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

bool FileExists(const std::string& name)
{
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& name)
{
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& dir)
{
    if (dir.empty()) return false;
    std::error_code ec;
    fs::create_directories(dir, ec);
    return DirectoryExists(dir);
}

bool DeleteFile(const std::string& name) { return ::unlink(name.c_str()) == 0; }

bool RenameFile(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0;
}

std::int64_t FileSize(const std::string& name)
{
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) return -1;
    return std::int64_t(st.st_size);
}

std::string ExtractFilePath(const std::string& name)
{
    size_t p = name.find_last_of('/');
    return p == std::string::npos ? std::string() : name.substr(0, p + 1);
}

std::string ExtractFileName(const std::string& name)
{
    size_t p = name.find_last_of('/');
    return p == std::string::npos ? name : name.substr(p + 1);
}

std::string ExtractFileExt(const std::string& name)
{
    std::string file = ExtractFileName(name);
    size_t p = file.find_last_of('.');
    return p == std::string::npos ? std::string() : file.substr(p);
}

std::string ChangeFileExt(const std::string& name, const std::string& ext)
{
    std::string ext0 = ExtractFileExt(name);
    return name.substr(0, name.size() - ext0.size()) + ext;
}

std::string IncludeTrailingPathDelimiter(const std::string& dir)
{
    if (!dir.empty() && dir.back() == '/') return dir;
    return dir + "/";
}

std::string ToNativePath(const std::string& name)
{
    std::string s = name;
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

std::string ExpandFileName(const std::string& name)
{
    if (name.empty() || name.front() == '/') return name;
    std::error_code error;
    const fs::path folder = fs::current_path(error);
    if (error) return name;
    std::string::size_type start = 0;
    while (name.compare(start, 2, "./") == 0) {
        start += 2;
        while (start < name.size() && name[start] == '/') ++start;
    }
    return IncludeTrailingPathDelimiter(folder.string()) + name.substr(start);
}

bool ReadFileToString(const std::string& name, std::string& data, std::int64_t maxBytes)
{
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxBytes;
    std::string out;
    if (ok) {
        out.resize(size_t(st.st_size));
        size_t done = 0;
        while (done < out.size()) {
            ssize_t n = ::read(fd, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += size_t(n);
        }
        out.resize(done);
    }
    ::close(fd);
    if (ok) data.swap(out);
    return ok;
}

std::string MakeSiblingTempName(const std::string& target)
{
    std::string pattern = target + ".tmpXXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) return {};
    ::close(fd);
    return pattern;
}

bool WriteFileReplacing(const std::string& name, const std::string& data)
{
    std::string tmp = MakeSiblingTempName(name);
    if (tmp.empty()) return false;
    bool ok = false;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd >= 0) {
        size_t done = 0;
        while (done < data.size()) {
            ssize_t n = ::write(fd, data.data() + done, data.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += size_t(n);
        }
        ok = done == data.size() && ::fsync(fd) == 0;
        ok = ::close(fd) == 0 && ok;
    }
    // Keep the permissions of the file being replaced.
    struct stat st {};
    if (ok && ::stat(name.c_str(), &st) == 0) ::chmod(tmp.c_str(), st.st_mode & 07777);
    else if (ok) ::chmod(tmp.c_str(), 0644);
    ok = ok && RenameFile(tmp, name);
    if (!ok) DeleteFile(tmp);
    return ok;
}

bool CommitReplacingFile(const std::string& tempName, const std::string& name)
{
    bool ok = false;
    int fd = ::open(tempName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ok = ::fsync(fd) == 0;
        ok = ::close(fd) == 0 && ok;
    }
    struct stat st {};
    if (ok && ::stat(name.c_str(), &st) == 0) ::chmod(tempName.c_str(), st.st_mode & 07777);
    else if (ok) ::chmod(tempName.c_str(), 0644);
    ok = ok && RenameFile(tempName, name);
    if (!ok) DeleteFile(tempName);
    return ok;
}

std::string TempFolder()
{
    const char* t = std::getenv("TMPDIR");
    std::string dir = (t && *t) ? t : "/tmp";
    return IncludeTrailingPathDelimiter(dir);
}

std::string CreateTempFile(const std::string& prefix)
{
    std::string pattern = TempFolder() + prefix + "XXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) return {};
    ::close(fd);
    return pattern;
}
