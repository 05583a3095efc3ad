// Loading a project file of 100,000 plain-text notes into a project
// document: time, and the peak memory the load adds beside the file's size (the counters PeakMB, FileMB
// and PeakPerFileByte; the aim is a peak below 4 bytes per file byte).
// One iteration: memory freed by a previous one would hide part of the peak.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/project/ProjectDocument.h"
#include "core/records/ProjectRecord.h"
#include "core/records/RecordStream.h"
#include "core/records/TextRecords.h"
#include "core/tags/TagStream.h"
#include "platform/base/Files.h"
#include "platform/base/Stream.h"

namespace {

constexpr int ItemCount = 100000;

// The project file: the root, then the notes of about 300 bytes each.
const std::string& FileName()
{
    static const std::string name = [] {
        const std::string file = CreateTempFile("brq-bench-");
        TFileStream stream(file, fmCreate);
        stream.Write(ProjectSignature, 8);
        VProjectRecord root;
        root.Info.Name.Set("Notes");
        WriteRecordToStream(&stream, &root);
        for (int i = 0; i < ItemCount; ++i) {
            VPlainTextRecord note;
            note.Info.Level = 1;
            note.Info.Name.Set("Note " + std::to_string(i));
            note.Text.Set("Reading " + std::to_string(i) + ": " + std::string(280, 'n'));
            WriteRecordToStream(&stream, &note);
        }
        return file;
    }();
    return name;
}

// The process's peak resident size in bytes since the last ResetPeak.
std::int64_t PeakResident()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    return 0;
}

std::int64_t Resident()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    return 0;
}

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_LoadTextItems(benchmark::State& state)
{
    const std::string& file = FileName();
    const double fileBytes = double(FileSize(file));
    double peak = 0;
    for (auto _ : state) {
        const std::int64_t before = Resident();
        ResetPeak();
        VProjectDocument document;
        const VProjectLoadResult result = document.Load(file);
        if (!result.Ok || document.Totals().ItemCount != ItemCount + 1) state.SkipWithError("the notes did not load");
        peak = double(PeakResident() - before);
        benchmark::DoNotOptimize(document.First());
    }
    state.counters["FileMB"] = fileBytes / 1e6;
    state.counters["PeakMB"] = peak / 1e6;
    state.counters["PeakPerFileByte"] = peak / fileBytes;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(fileBytes));
}

}  // namespace

BENCHMARK(BM_LoadTextItems)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(FileName().c_str());
    return 0;
}
