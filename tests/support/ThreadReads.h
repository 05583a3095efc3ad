#pragma once
// The bytes the calling thread has read through read calls (files, pipes),
// as the kernel counts them (/proc/thread-self/io); -1 when it does not
// tell. Socket receives are not among them.
#include <cstdio>

inline long long ThreadBytesRead()
{
    long long bytes = -1;
    if (FILE* f = std::fopen("/proc/thread-self/io", "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "rchar: %lld", &bytes) == 1) break;
        std::fclose(f);
    }
    return bytes;
}
