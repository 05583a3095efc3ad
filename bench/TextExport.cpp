// The text export of a full 2560 x 1920 thermogram, every point, written to
// /dev/null, beside a memory copy of the same output bytes. Run in Release;
// Export/ExportAllPoints over CopyOutput is the cost of the formatting. The
// export's counters give its peak heap beyond the two temperature buffers
// (PeakExtraBytes), which should stay within one row of text (RowBytes)
// plus small change: rows go to the file as they are complete.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/records/QuirnRecord.h"
#include "core/thermal/TempBuffer.h"
#include "output/TextExport.h"
#include "platform/base/Stream.h"
#include "tools/SampleProject.h"
#include "view/MDIChild.h"

namespace {

std::atomic<std::int64_t> heapNow{0}, heapPeak{0};

void Count(std::int64_t delta)
{
    const std::int64_t now = heapNow.fetch_add(delta) + delta;
    std::int64_t peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
}

constexpr int kW = 2560, kH = 1920;

// A stream that keeps the bytes, for the copy's source and the row sizes.
class KeepStream : public TStream {
public:
    int Read(void*, int) override { return 0; }
    int Write(const void* buffer, int count) override
    {
        const auto* p = static_cast<const char*>(buffer);
        bytes.append(p, p + count);
        largest = std::max(largest, count);
        return count;
    }
    std::int64_t Seek(std::int64_t, TSeekOrigin) override { return std::int64_t(bytes.size()); }
    std::string bytes;
    int largest = 0;
};

struct Setup {
    TMDIChild* window;
    VQuirnRecord* record;
    std::string output;
    int largestWrite;
};

Setup& Fixture()
{
    static Setup setup = [] {
        auto* w = new TMDIChild(true, "Bench");
        w->Create();
        w->Show();
        std::unique_ptr<VQuirnRecord> r = SampleProject::TiledStillThermogram(kW, kH);
        r->Areas.Clear();
        VQuirnRecord* record = r.get();
        std::unique_ptr<VRecord> item(r.release());
        w->AddItem(item, true);
        QApplication::processEvents();
        KeepStream kept;
        ExportTextRecord(*w, &kept, record, TextExportOptions{}, nullptr);
        return Setup{w, record, std::move(kept.bytes), kept.largest};
    }();
    return setup;
}

void CopyOutput(benchmark::State& state)
{
    const std::string& source = Fixture().output;
    std::unique_ptr<char[]> target(new char[source.size()]);
    for (auto _ : state) {
        std::memcpy(target.get(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(source.size()));
}

void ExportAllPoints(benchmark::State& state)
{
    Setup& s = Fixture();
    TFileStream sink("/dev/null", fmOpenWrite);
    const std::int64_t buffers = 2 * std::int64_t(sizeof(float)) * VTempBuffer::Capacity;
    std::int64_t extra = 0;
    for (auto _ : state) {
        const std::int64_t before = heapNow.load();
        heapPeak.store(before);
        if (!ExportTextRecord(*s.window, &sink, s.record, TextExportOptions{}, nullptr))
            state.SkipWithError("export failed");
        extra = std::max(extra, heapPeak.load() - before - buffers);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(s.output.size()));
    state.counters["PeakExtraBytes"] = double(extra);
    state.counters["RowBytes"] = double(s.largestWrite);
    state.counters["FileBytes"] = double(s.output.size());
}

}  // namespace

BENCHMARK(CopyOutput)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportAllPoints)->Unit(benchmark::kMillisecond)->Iterations(3);

// Heap accounting for the peak: every allocation of the program counts.
void* operator new(std::size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    Count(std::int64_t(malloc_usable_size(p)));
    return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept
{
    if (!p) return;
    Count(-std::int64_t(malloc_usable_size(p)));
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
