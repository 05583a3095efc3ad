#pragma once
// What the load benchmarks measure a project load against and with: one
// read of the same file into fresh memory (the physical limit of the work),
// the page faults taken, the peak memory of a load in a process of its own
// and the longest stretch between its event pumps.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "core/project/ProjectDocument.h"
#include "core/records/QuirnRecord.h"
#include "core/records/RecordFactory.h"
#include "core/tags/TagStream.h"
#include "core/tags/Tags.h"
#include "platform/base/Files.h"
#include "platform/base/UserInterface.h"
#include "tools/ManyItems.h"

namespace LoadMeasure {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Page faults the process has taken: each a first touch of a page of
// memory (or of the file's pages mapped in).
inline long PageFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
}

// One read of the whole file into memory that is fresh, as the memory a
// load fills is (the frames of a sequence, the records of many items).
inline double FreshReadSeconds(const std::string& file, long* faults = nullptr)
{
    const std::int64_t size = FileSize(file);
    const long faultsBefore = PageFaults();
    const auto t0 = Clock::now();
    std::unique_ptr<char[]> memory(new char[std::size_t(size)]);
    const int fd = open(file.c_str(), O_RDONLY);
    if (fd < 0) std::abort();
    for (std::int64_t at = 0; at < size;) {
        const ssize_t n = read(fd, memory.get() + at, std::size_t(std::min<std::int64_t>(size - at, 1 << 30)));
        if (n <= 0) std::abort();
        at += n;
    }
    close(fd);
    benchmark::DoNotOptimize(memory.get());
    const double seconds = Seconds(t0);
    if (faults) *faults += PageFaults() - faultsBefore;
    return seconds;
}

// The frames of the long sequences, from QUIRN_BENCH_FRAMES (default 300;
// 2000 make a file of 1.23 GB).
inline int BenchFrames()
{
    const char* env = std::getenv("QUIRN_BENCH_FRAMES");
    return env && std::atoi(env) > 0 ? std::atoi(env) : 300;
}

using ManyItems::ItemLengths;
using ManyItems::ManyItemsBytes;
using ManyItems::NoteItem;
using ManyItems::ProjectOf;
using ManyItems::RecordBytes;
using ManyItems::TinyFolder;

// For its life, loads answer every box at once and leave out events and
// progress, so that a load costs only its own work; the files are read once
// untimed first, so that every timed read and load finds their pages in the
// cache alike.
class QuietLoads : public UserInterface {
public:
    QuietLoads(std::initializer_list<std::string> files) : before_(CurrentUserInterface())
    {
        SetUserInterface(this);
        for (const std::string& file : files) FreshReadSeconds(file);
    }
    ~QuietLoads() override { SetUserInterface(&before_); }
    int MessageBox(const std::string&, const std::string&, unsigned) override { return IDOK; }
    void ProcessMessages() override {}
    void Progress(int, int) override {}

private:
    UserInterface& before_;
};

// One load of the file, which must succeed with `expectedItems` items; the
// page faults it took are added to `faults`.
inline double LoadSeconds(const std::string& file, int expectedItems, long* faults = nullptr)
{
    const long faultsBefore = PageFaults();
    const auto t0 = Clock::now();
    VProjectDocument document;
    const VProjectLoadResult result = document.Load(file, false);
    const double seconds = Seconds(t0);
    if (faults) *faults += PageFaults() - faultsBefore;
    if (!result.Ok || document.Totals().ItemCount != expectedItems) std::abort();
    return seconds;
}

inline long StatusKB(const char* field)
{
    long kb = -1;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, field, std::strlen(field)) == 0) kb = std::atol(line + std::strlen(field));
        std::fclose(f);
    }
    return kb;
}

// Times the gaps between the load's event pumps, as the window would see
// them; boxes are answered at once.
class PumpTimer : public UserInterface {
public:
    int MessageBox(const std::string&, const std::string&, unsigned) override { return IDOK; }
    void ProcessMessages() override { Mark(); }
    void Progress(int, int) override {}
    void Mark()
    {
        const auto now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double>(now - last).count());
        last = now;
        const double cpu = ThreadCpuSeconds();
        longestCpu = std::max(longestCpu, cpu - lastCpu);
        lastCpu = cpu;
    }
    // The processor time of the calling thread: what the load itself
    // worked between two pumps, whatever else the machine ran meanwhile.
    static double ThreadCpuSeconds()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    }
    Clock::time_point last = Clock::now();
    double longest = 0;
    double lastCpu = ThreadCpuSeconds(), longestCpu = 0;
};

struct LongLoad {
    // The peak's growth over the memory before the load, per byte of the
    // file and in MiB, and the process's whole peak (VmHWM) in MiB.
    // The longest gap in real time and in the load's processor time.
    double seconds, peakPerFile, peakMiB, processPeakMiB, longestGap, longestCpuGap;
    long faults;
    // Of the first item's first thermogram.
    int frames;
};

// The load in a child process, so that its peak memory is its own: the
// peak is reset, the project loaded, and the growth of the peak over the
// memory before the load taken. A load that fails or gives no thermogram
// first ends the benchmark.
inline LongLoad LoadInChild(const std::string& file)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) std::abort();
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        PumpTimer pumps;
        SetUserInterface(&pumps);
        if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);
            std::fclose(f);
        }
        const long before = StatusKB("VmRSS:");
        LongLoad r{};
        pumps.last = Clock::now();
        pumps.lastCpu = PumpTimer::ThreadCpuSeconds();
        const long faultsBefore = PageFaults();
        const auto t0 = Clock::now();
        {
            VProjectDocument document;
            const VProjectLoadResult result = document.Load(file, false);
            pumps.Mark();
            r.seconds = Seconds(t0);
            r.faults = PageFaults() - faultsBefore;
            const auto* t = dynamic_cast<const VQuirnRecord*>(document.First() && document.First()->ChildCount()
                                                                  ? document.First()->Child(0)->Record()
                                                                  : nullptr);
            if (!result.Ok || !t) _exit(2);
            r.frames = t->Frames.GetCount();
            const long peak = StatusKB("VmHWM:");
            r.peakPerFile = double(peak - before) * 1024.0 / double(FileSize(file));
            r.peakMiB = double(peak - before) / 1024.0;
            r.processPeakMiB = double(peak) / 1024.0;
        }
        r.longestGap = pumps.longest;
        r.longestCpuGap = pumps.longestCpu;
        const bool sent = write(pipeFds[1], &r, sizeof r) == ssize_t(sizeof r);
        _exit(sent ? 0 : 3);
    }
    close(pipeFds[1]);
    LongLoad r{};
    const bool got = read(pipeFds[0], &r, sizeof r) == ssize_t(sizeof r);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
    return r;
}

}  // namespace LoadMeasure
