#include "platform/base/Files.h"

#include "platform/base/Stream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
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

bool RenameFile(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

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
    // Not blocking on open: a FIFO or device by that name would wait for a
    // writer for good. Only regular files are read, and O_NONBLOCK does not
    // change how they read.
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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
        // A file cut while it was read, or one that cannot be read to its
        // end, is not read: a part of it passed on as the whole would be
        // taken for the file.
        ok = done == out.size();
    }
    ::close(fd);
    if (ok) data.swap(out);
    return ok;
}

bool IsReadOnlyFile(const std::string& name)
{
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) return false;
    return (st.st_mode & 0222) == 0 || ::access(name.c_str(), W_OK) != 0;
}

namespace {

// True when some process of this user holds the file open (its /proc fd
// links name it), other than through this process's descriptor `own`;
// processes of other users cannot be seen and do not count.
bool IsOpenInAnyProcess(const fs::path& file, int own)
{
    const std::string self = std::to_string(::getpid());
    const std::string ownFd = std::to_string(own);
    std::error_code ec;
    const fs::path wanted = fs::canonical(file, ec);
    if (ec) return false;
    for (const auto& process : fs::directory_iterator("/proc", ec)) {
        const std::string pid = process.path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code fdError;
        for (const auto& fd : fs::directory_iterator(process.path() / "fd", fdError)) {
            if (pid == self && fd.path().filename() == ownFd) continue;
            std::error_code linkError;
            if (fs::read_symlink(fd.path(), linkError) == wanted) return true;
        }
    }
    return false;
}

// Folder of a file name, "." for a bare name.
std::string FolderOf(const std::string& name)
{
    const std::string folder = ExtractFilePath(name);
    return folder.empty() ? std::string(".") : folder;
}

// The start of the temporaries' names of target (a resolved save target) in
// its own folder, as long as that folder's file system allows.
std::string SaveTempPrefixIn(const std::string& target)
{
    const long limit = ::pathconf(FolderOf(target).c_str(), _PC_NAME_MAX);
    return SaveTempPrefix(ExtractFileName(target), limit > 0 ? std::size_t(limit) : std::size_t(NAME_MAX));
}

// Removes the temporary files of saves of target that no running program
// owns: named as TSaveTempFile names them, lockable at once (a save holds
// its lock until it ends, so only a killed one lets go of it) and open in
// no process. The writer keeps its file open from the moment it is made,
// so one that has not yet taken its lock is left alone too.
void RemoveUnownedSaveTemps(const std::string& target, const std::string& prefix)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(FolderOf(target), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        std::error_code entryError;
        if (!entry.is_regular_file(entryError) || entry.is_symlink(entryError)) continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && !IsOpenInAnyProcess(entry.path(), fd)) {
            std::error_code removeError;
            fs::remove(entry.path(), removeError);
        }
        ::close(fd);
    }
}

}  // namespace

std::string SaveTargetOf(const std::string& name)
{
    // As many links as the system itself follows in one path.
    constexpr int MaxLinks = 40;
    std::string path = name;
    for (int i = 0; i <= MaxLinks; ++i) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::error_code ec;
        const std::string link = fs::read_symlink(path, ec).string();
        if (ec || link.empty()) return path;
        // A relative link is meant from the folder the link is in.
        path = link.front() == '/' ? link : ExtractFilePath(path) + link;
    }
    errno = ELOOP;
    return {};
}

std::string SystemErrorText(int error) { return error == 0 ? std::string() : std::generic_category().message(error); }

std::string SaveTempPrefix(const std::string& fileName, std::size_t nameMax)
{
    const std::size_t marker = sizeof(SiblingTempMarker) - 1;
    if (fileName.size() + marker + 6 <= nameMax) return fileName + SiblingTempMarker;
    // FNV-1a: the same name gives the same mark in every run, so a later
    // save finds the temporaries a killed one left.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : fileName) hash = (hash ^ c) * 16777619u;
    char mark[16];
    std::snprintf(mark, sizeof mark, "~%08x", unsigned(hash));
    const std::size_t fixed = marker + 6 + 9;
    std::size_t keep = nameMax > fixed ? std::min(nameMax - fixed, fileName.size()) : 0;
    while (keep > 0 && (static_cast<unsigned char>(fileName[keep]) & 0xC0) == 0x80) --keep;
    return fileName.substr(0, keep) + mark + SiblingTempMarker;
}

TSaveTempFile::TSaveTempFile(const std::string& target)
{
    const std::string file = SaveTargetOf(target);
    if (file.empty()) {
        error_ = errno;
        return;
    }
    const std::string prefix = SaveTempPrefixIn(file);
    RemoveUnownedSaveTemps(file, prefix);
    std::string pattern = ExtractFilePath(file) + prefix + "XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        error_ = errno;
        return;
    }
    // Waits out a sweep that is looking at the new file this moment.
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        error_ = errno;
        ::close(fd);
        ::unlink(pattern.c_str());
        return;
    }
    lock_ = fd;
    name_ = pattern;
}

TSaveTempFile::~TSaveTempFile() { Discard(); }

void TSaveTempFile::Release()
{
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
    name_.clear();
}

void TSaveTempFile::Discard()
{
    if (!name_.empty()) DeleteFile(name_);
    Release();
}

bool TSaveTempFile::Commit(const std::string& target)
{
    if (name_.empty()) return false;
    const bool ok = CommitReplacingFile(name_, target);
    if (!ok) error_ = errno;
    Release();
    return ok;
}

bool WriteFileReplacing(const std::string& name, const std::string& data)
{
    if (IsReadOnlyFile(name)) {
        errno = EACCES;
        return false;
    }
    TSaveTempFile temp(name);
    if (temp.Name().empty()) {
        errno = temp.Error();
        return false;
    }
    int error = 0;
    int fd = ::open(temp.Name().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) error = errno;
    if (fd >= 0) {
        size_t done = 0;
        while (done < data.size()) {
            ssize_t n = ::write(fd, data.data() + done, data.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error = n < 0 ? errno : EIO;
                break;
            }
            done += size_t(n);
        }
        if (::close(fd) != 0 && error == 0) error = errno;
    }
    if (error != 0) {
        temp.Discard();
        errno = error;
        return false;
    }
    if (temp.Commit(name)) return true;
    errno = temp.Error();
    return false;
}

namespace {

// The process's file-creation mask, read without setting it, which would
// race with files other threads create meanwhile.
mode_t CreationMask()
{
    mode_t mask = 022;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned value = 0;
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = mode_t(value & 0777);
                break;
            }
        std::fclose(status);
    }
    return mask;
}

}  // namespace

bool CommitReplacingFile(const std::string& tempName, const std::string& name)
{
    const std::string file = SaveTargetOf(name);
    int error = file.empty() ? errno : 0;
    if (error == 0 && IsReadOnlyFile(file)) error = EACCES;
    if (error == 0) {
        int fd = ::open(tempName.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) error = errno;
        if (fd >= 0 && ::close(fd) != 0 && error == 0) error = errno;
    }
    if (error == 0) {
        struct stat st {};
        if (::stat(file.c_str(), &st) == 0) {
            // The owner and group stay where the system lets them: a user
            // who is not root may keep only a group of their own.
            if (::chown(tempName.c_str(), st.st_uid, st.st_gid) != 0 && errno == EPERM)
                ::chown(tempName.c_str(), uid_t(-1), st.st_gid);
            // After chown, which clears the set-id bits.
            ::chmod(tempName.c_str(), st.st_mode & 07777);
        } else {
            ::chmod(tempName.c_str(), 0666 & ~CreationMask());
        }
        if (!RenameFile(tempName, file)) error = errno;
    }
    if (error == 0) return true;
    DeleteFile(tempName);
    errno = error;
    return false;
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
