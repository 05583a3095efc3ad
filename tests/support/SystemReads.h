#pragma once
// The read calls this process has made of the system, as the kernel counts
// them (/proc/self/io); -1 when it does not tell.
#include <cstdio>

inline long SystemReadCalls()
{
    long reads = -1;
    if (FILE* f = std::fopen("/proc/self/io", "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "syscr: %ld", &reads) == 1) break;
        std::fclose(f);
    }
    return reads;
}
