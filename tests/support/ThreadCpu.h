#pragma once
// The processor time the calling thread has used. A window's thread that
// gives way to its events every few milliseconds of its own work keeps
// answering however busy the machine is; the wall clock between two events
// would also count the time other programs had the processor.
#include <time.h>

inline double ThreadCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}
