#pragma once
// What the system's cache holds of a file, for tests of writes that go past it.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Stream.h"
#include "tests/support/TempDir.h"

// The pages of the file that are in the system's cache; -1 when that
// cannot be told.
inline int CachedPages(const std::string& name)
{
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size == 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    const std::size_t size = std::size_t(st.st_size), page = std::size_t(::sysconf(_SC_PAGESIZE));
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) return -1;
    std::vector<unsigned char> resident((size + page - 1) / page);
    int n = ::mincore(map, size, resident.data()) == 0 ? 0 : -1;
    for (const unsigned char r : resident)
        if (n >= 0 && (r & 1)) ++n;
    ::munmap(map, size);
    return n;
}

// True where the folder's file system takes direct writes.
inline bool DirectWritesWork(const TempDir& dir)
{
    TFileStream probe(dir.File(".direct-probe"), fmCreate);
    const bool direct = probe.TrySetDirect(true);
    ::unlink(dir.File(".direct-probe").c_str());
    return direct;
}

// True where a direct write in the folder leaves the system's cache alone:
// false where the file system takes no direct writes, and where it keeps
// the file in memory anyway (tmpfs).
inline bool WritesBypassTheCache(const TempDir& dir)
{
    const std::string name = dir.File(".direct-probe");
    bool bypass = false;
    {
        TFileStream probe(name, fmCreate);
        void* block = std::aligned_alloc(TFileStream::DirectAlign, TFileStream::DirectAlign);
        if (block && probe.TrySetDirect(true)) {
            std::memset(block, 1, TFileStream::DirectAlign);
            bypass = probe.Write(block, TFileStream::DirectAlign) == TFileStream::DirectAlign;
        }
        std::free(block);
    }
    bypass = bypass && CachedPages(name) == 0;
    ::unlink(name.c_str());
    return bypass;
}
