// Loading and saving the sample project's 36-frame sequence, beside a
// memory copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/records/QuirnRecord.h"
#include "core/records/RecordFactory.h"
#include "core/records/RecordStream.h"
#include "tools/SampleProject.h"

namespace {

// The sequence record, owned here, beside its serialized bytes. The element's size is also the
// byte count that all three benchmarks report, so their rates compare directly.
struct Sequence {
    std::unique_ptr<VRecord> record;
    std::vector<byte> element;
};

// Built on the first call and kept for the rest of the run. The benchmarks call it before their
// timed loops, so making the sample records is not measured.
const Sequence& TheSequence()
{
    static const Sequence sequence = [] {
        Sequence s;
        auto records = SampleProject::MakeRecords("/tmp/checklist.txt");
        // The type is tested before the cast, because static_cast checks nothing itself. If
        // several sequences match, the last one stays.
        for (auto& r : records)
            if (r->Info.Type == rtQuirn && static_cast<VQuirnRecord&>(*r).Frames.GetCount() > 1)
                s.record = std::move(r);
        s.element.resize(std::size_t(GetRecordTagSize(s.record.get())));
        MakeRecordTag(s.record.get(), s.element.data(), int(s.element.size()));
        return s;
    }();
    return sequence;
}

void BM_MemoryCopy(benchmark::State& state)
{
    const auto& source = TheSequence().element;
    std::vector<byte> copy(source.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), source.data(), source.size());
        // Nobody reads the copy, so these two calls keep the compiler from dropping the memcpy as
        // dead work.
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(source.size()));
}

void BM_SaveSequence(benchmark::State& state)
{
    const Sequence& s = TheSequence();
    for (auto _ : state) {
        // A new stream for each iteration, so its allocation and release are part of the measured
        // time.
        TMemoryStream stream;
        stream.SetSize(std::int64_t(s.element.size()));
        stream.SetPosition(0);
        benchmark::DoNotOptimize(WriteRecordToStream(&stream, s.record.get()));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(s.element.size()));
}

void BM_LoadSequence(benchmark::State& state)
{
    const Sequence& s = TheSequence();
    for (auto _ : state) {
        // The record dies at the end of each iteration, so the time covers freeing it as well as
        // building it.
        std::unique_ptr<VRecord> record = CreateRecordFromTag(s.element.data(), nullptr);
        benchmark::DoNotOptimize(record.get());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(s.element.size()));
}

}  // namespace

BENCHMARK(BM_MemoryCopy);
BENCHMARK(BM_SaveSequence);
BENCHMARK(BM_LoadSequence);
BENCHMARK_MAIN();
