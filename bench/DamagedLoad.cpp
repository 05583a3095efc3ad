// Loading damaged projects beside one read of the same file into fresh
// memory: 100,000 small items whole and with every item's length running to
// the end of the file, 200,000 claiming 1 MiB each (each ratio should stay
// a small multiple of the whole file's), and a long sequence (QUIRN_BENCH_FRAMES frames of 640 x
// 480, default 300; 2000 make a file of 1.23 GB) with each of the damages of
// SampleProject::SequenceDamage: the frames kept, the time per read, the
// peak memory per file size and the longest stretch without events during
// the load.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/project/ProjectDocument.h"
#include "core/records/QuirnRecord.h"
#include "core/records/RecordFactory.h"
#include "core/tags/TagStream.h"
#include "core/tags/Tags.h"
#include "platform/base/Files.h"
#include "platform/base/UserInterface.h"
#include "bench/LoadMeasure.h"
#include "tools/SampleProject.h"

namespace {

using namespace LoadMeasure;

const std::string& Folder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/quirn-damaged-load-XXXXXX";
        if (!mkdtemp(name)) std::abort();
        return std::string(name);
    }();
    return folder;
}

constexpr int kItems = 100000;

// A project of `count` text items, with their lengths as given.
std::string ManyItemsFile(ItemLengths lengths, int count = kItems)
{
    const std::string bytes = ManyItemsBytes(lengths, count);
    const char* names[] = {"/whole.vpr", "/damaged.vpr", "/claims.vpr"};
    const std::string name = Folder() + names[int(lengths)];
    if (!WriteFileReplacing(name, bytes)) std::abort();
    return name;
}

void LoadItemsRunningToTheEnd(benchmark::State& state)
{
    static const std::string whole = ManyItemsFile(ItemLengths::Whole);
    static const std::string damaged = ManyItemsFile(ItemLengths::ToTheEnd);
    QuietLoads quiet{whole, damaged};
    double wholeLoad = 0, damagedLoad = 0, wholeRead = 0, damagedRead = 0;
    for (auto _ : state) {
        wholeRead += FreshReadSeconds(whole);
        wholeLoad += LoadSeconds(whole, kItems + 1);
        damagedRead += FreshReadSeconds(damaged);
        damagedLoad += LoadSeconds(damaged, kItems + 1);
    }
    const double n = double(state.iterations());
    state.counters["whole_ms"] = 1000 * wholeLoad / n;
    state.counters["damaged_ms"] = 1000 * damagedLoad / n;
    state.counters["whole_per_read"] = wholeLoad / wholeRead;
    state.counters["damaged_per_read"] = damagedLoad / damagedRead;
    state.counters["damaged_per_whole"] = damagedLoad / wholeLoad;
}

// 200,000 items each claiming 1 MiB of the others' bytes, beside the same
// items whole: a claim is checked against the items' children before any
// of it is read.
void LoadItemsClaimingAMebibyte(benchmark::State& state)
{
    constexpr int kClaims = 200000;
    static const std::string whole = ManyItemsFile(ItemLengths::Whole, kClaims);
    static const std::string claims = ManyItemsFile(ItemLengths::MebibyteClaims, kClaims);
    QuietLoads quiet{whole, claims};
    double wholeLoad = 0, claimsLoad = 0, claimsRead = 0;
    for (auto _ : state) {
        wholeLoad += LoadSeconds(whole, kClaims + 1);
        claimsRead += FreshReadSeconds(claims);
        claimsLoad += LoadSeconds(claims, kClaims + 1);
    }
    const double n = double(state.iterations());
    state.counters["whole_ms"] = 1000 * wholeLoad / n;
    state.counters["claims_ms"] = 1000 * claimsLoad / n;
    state.counters["claims_per_read"] = claimsLoad / claimsRead;
    state.counters["claims_per_whole"] = claimsLoad / wholeLoad;
}

// The long sequence with one of the damages a disk leaves, in its middle
// frame where the damage lies in a frame.
std::string DamagedSequence(int frames, SampleProject::SequenceDamage damage)
{
    const std::string name = Folder() + "/sequence.vpr";
    if (!SampleProject::WriteLongSequence(name, frames, 640, 480) ||
        !SampleProject::DamageLongSequence(name, damage, frames / 2))
        std::abort();
    return name;
}

void LoadDamagedSequence(benchmark::State& state, SampleProject::SequenceDamage damage)
{
    const int frames = BenchFrames();
    const std::string file = DamagedSequence(frames, damage);
    FreshReadSeconds(file);
    double ratio = 0, peak = 0, peakMiB = 0, processPeakMiB = 0, gap = 0, cpuGap = 0, kept = frames;
    for (auto _ : state) {
        const double read = FreshReadSeconds(file);
        const LongLoad load = LoadInChild(file);
        ratio = std::max(ratio, load.seconds / read);
        peak = std::max(peak, load.peakPerFile);
        peakMiB = std::max(peakMiB, load.peakMiB);
        processPeakMiB = std::max(processPeakMiB, load.processPeakMiB);
        gap = std::max(gap, load.longestGap);
        cpuGap = std::max(cpuGap, load.longestCpuGap);
        kept = std::min<double>(kept, load.frames);
    }
    state.counters["frames"] = frames;
    state.counters["frames_kept"] = kept;
    state.counters["file_MB"] = double(FileSize(file)) / 1048576.0;
    state.counters["load_per_read_max"] = ratio;
    state.counters["peak_per_file_max"] = peak;
    state.counters["peak_growth_MiB"] = peakMiB;
    state.counters["process_peak_MiB"] = processPeakMiB;
    state.counters["longest_gap_ms"] = 1000 * gap;
    state.counters["longest_gap_cpu_ms"] = 1000 * cpuGap;
    std::remove(file.c_str());
}

}  // namespace

BENCHMARK(LoadItemsRunningToTheEnd)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadItemsClaimingAMebibyte)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadDamagedSequence, info_length_zero, SampleProject::SequenceDamage::InfoLengthZero)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadDamagedSequence, calib_length_long, SampleProject::SequenceDamage::CalibLengthLong)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadDamagedSequence, zeroed_across_frames, SampleProject::SequenceDamage::ZeroedAcrossFrames)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadDamagedSequence, frame_length_long, SampleProject::SequenceDamage::FrameLengthLong)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The files made on the way go with their folder.
    for (const char* file : {"/whole.vpr", "/damaged.vpr", "/claims.vpr", "/sequence.vpr"}) std::remove((Folder() + file).c_str());
    rmdir(Folder().c_str());
    return 0;
}
