#pragma once
// File and path helpers. Paths use '/'; a backslash in a name the program
// builds from its Windows-style texts is turned into '/' by ToNativePath.
#include <cstddef>
#include <cstdint>
#include <string>

bool FileExists(const std::string& name);
bool DirectoryExists(const std::string& name);
// Creates the folder and its missing parents.
bool ForceDirectories(const std::string& dir);
bool DeleteFile(const std::string& name);
bool RenameFile(const std::string& from, const std::string& to);
// -1 when the file does not exist.
std::int64_t FileSize(const std::string& name);

std::string ExtractFilePath(const std::string& name);  // with trailing '/'
std::string ExtractFileName(const std::string& name);
std::string ExtractFileExt(const std::string& name);  // with the '.'
std::string ChangeFileExt(const std::string& name, const std::string& ext);
std::string IncludeTrailingPathDelimiter(const std::string& dir);
std::string ToNativePath(const std::string& name);
// The name made absolute against the current working folder, leading "./"
// dropped; ".." stays for the file system to resolve through links. An
// absolute or empty name comes back as it is.
std::string ExpandFileName(const std::string& name);

// Whole regular file into data; false when it cannot be read, is larger than
// maxBytes or delivers fewer bytes than its size (cut while it was read);
// data is untouched then.
bool ReadFileToString(const std::string& name, std::string& data, std::int64_t maxBytes = std::int64_t(1) << 31);

// True for an existing file that is marked read-only: no write permission
// for anyone (so also for root, whom access() would let through), or none
// for this process.
bool IsReadOnlyFile(const std::string& name);

// Writes data to a temporary file beside the target and renames it over the
// target only when every byte was written; the old file stays on failure
// (errno then tells why), and a read-only target is never replaced.
bool WriteFileReplacing(const std::string& name, const std::string& data);

// The file a save of name replaces: name itself, or for a symbolic link the
// file the chain of links finally names (which need not exist yet), so the
// save writes there and the link stays. Empty, with errno ELOOP, for links
// that name each other.
std::string SaveTargetOf(const std::string& name);

// The system's text for an errno value; empty for 0.
std::string SystemErrorText(int error);

// The temporary file of a save that renames it into place, beside the file
// SaveTargetOf(target) names: "<its name>.quirn-save-XXXXXX", with the name
// cut and marked by a hash of the whole name where the folder's file system
// would not take the longer name (Name() empty, Error() telling why, when
// none could be made). It holds a lock on the file while it lives, so other
// saves see that a running program owns it; making one first removes the
// temporary files of the same target that no running program owns (left by
// saves that were killed). Going without Commit removes the file.
class TSaveTempFile {
public:
    explicit TSaveTempFile(const std::string& target);
    ~TSaveTempFile();
    TSaveTempFile(const TSaveTempFile&) = delete;
    TSaveTempFile& operator=(const TSaveTempFile&) = delete;

    const std::string& Name() const { return name_; }
    // CommitReplacingFile onto target; the object owns no file after it.
    bool Commit(const std::string& target);
    // Removes the file now.
    void Discard();
    // The errno value of the making or the Commit that failed; 0 otherwise.
    int Error() const { return error_; }

private:
    void Release();
    std::string name_;
    int lock_ = -1;
    int error_ = 0;
};
inline constexpr char SiblingTempMarker[] = ".quirn-save-";

// The start of the names of the save temporaries of a file called fileName
// (no folder) in a folder whose entries hold at most nameMax bytes: the
// whole name and the marker when six more bytes still fit, else the name cut
// (never inside a UTF-8 character) with "~" and a hash of the whole name.
std::string SaveTempPrefix(const std::string& fileName, std::size_t nameMax);

// The last step of such a save, for a temporary file written whole: flushes
// it to the disk, gives it the owner, group and permissions of the file it
// replaces as far as the system lets this user (a new one: 0666 less the
// umask) and renames it over SaveTargetOf(name). On failure, and for a
// read-only name, the temporary file is removed, name is untouched and errno
// tells why (EACCES for the read-only file).
bool CommitReplacingFile(const std::string& tempName, const std::string& name);

// Creates a new empty file "<prefix>XXXXXX" in the system's temporary folder
// and returns its full name; empty when none could be made.
std::string CreateTempFile(const std::string& prefix);

// The system's temporary folder with a trailing '/'.
std::string TempFolder();
