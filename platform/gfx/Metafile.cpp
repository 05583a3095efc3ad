/*
 * Checks that bytes or a file begin as a metafile, then has the reader process draw them. Both
 * loading paths end in DrawInReaderProcess with an open descriptor: a named file is passed as
 * opened, while bytes in memory are first copied into a memory file. Each function closes the
 * descriptor it obtained.
 */
#include "platform/gfx/Metafile.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/gfx/MetafileReaderProcess.h"

namespace {

// The file opened when it is a regular file within the largest size that
// begins as a metafile; -1 otherwise. Not blocking on open: a FIFO or a
// device by that name would wait for a writer for good.
int OpenMetafile(const std::string& fileName)
{
    const int file = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) return -1;
    struct stat info {};
    std::uint8_t head[MetafileHeaderBytes];
    // The checks run on the open descriptor, so they concern the very file passed on, even if the
    // name is replaced meanwhile.
    if (::fstat(file, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= MetafileMaxFileBytes) {
        const std::size_t size = std::size_t(info.st_size), wanted = std::min(size, sizeof head);
        ssize_t got = -1;
        // pread leaves the file position where it was; only an interrupted read is repeated.
        while ((got = ::pread(file, head, wanted, 0)) < 0 && errno == EINTR) {}
        // A short read is refused, as the rest of head would be unset. On success the caller must
        // close the descriptor.
        if (got == ssize_t(wanted) && IsMetafile(head, size)) return file;
    }
    ::close(file);
    return -1;
}

}  // namespace

bool DecodeMetafile(const std::uint8_t* data, std::size_t size, TBmpImage& image)
{
    // Cleared first, so the early returns leave no old picture behind.
    image = TBmpImage();
    if (!IsMetafile(data, size) || std::int64_t(size) > MetafileMaxFileBytes) return false;
    const int file = ::memfd_create("metafile", MFD_CLOEXEC);
    if (file < 0) return false;
    bool written = true;
    for (std::size_t done = 0; written && done < size;) {
        const ssize_t n = ::write(file, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // write may take only part of the bytes, so done moves on by n; a result of 0 counts as
        // failure and ends the loop.
        written = n > 0;
        if (written) done += std::size_t(n);
    }
    const bool drawn = written && DrawInReaderProcess(file, image);
    ::close(file);
    return drawn;
}

bool IsMetafileFile(const std::string& fileName)
{
    const int file = OpenMetafile(fileName);
    if (file < 0) return false;
    ::close(file);
    return true;
}

bool LoadMetafileFile(const std::string& fileName, TBmpImage& image)
{
    image = TBmpImage();
    const int file = OpenMetafile(fileName);
    if (file < 0) return false;
    const bool drawn = DrawInReaderProcess(file, image);
    ::close(file);
    return drawn;
}
