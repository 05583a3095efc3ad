#pragma once
// The bytes the calling thread has read or written through read and write
// calls (files, pipes), as the kernel counts them (/proc/thread-self/io);
// -1 when it does not tell. Socket receives and sends are not among them.
#include <cstdio>

inline long long ThreadIoBytes(const char* format)
{
    long long bytes = -1;
    if (FILE* f = std::fopen("/proc/thread-self/io", "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, format, &bytes) == 1) break;
        std::fclose(f);
    }
    return bytes;
}

inline long long ThreadBytesRead() { return ThreadIoBytes("rchar: %lld"); }
inline long long ThreadBytesWritten() { return ThreadIoBytes("wchar: %lld"); }
