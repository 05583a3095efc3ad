// False-colour rendering of whole frames beside a copy of the bitmap's bytes.
// Run in Release, on one thread; the ratio of a rendering to a copy at the
// same size is what matters (the plain mapping should stay within 3 x the
// copy, the photo mixing within 6 x). Each iteration times one copy and one
// rendering in turn, so that both see the same load; x_copy is the median
// rendering over the median copy by wall time, x_copy_cpu by CPU time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/Timing.h"
#include "core/records/Foto.h"
#include "core/records/ViewParams.h"
#include "core/settings/BuiltinPalettes.h"
#include "core/thermal/RowBands.h"
#include "view/draw/Thermogram.h"

namespace {

// A smooth warm object on a cooler background with sensor noise and a few
// pixels without value, like a real frame.
std::vector<float> Scene(int w, int h)
{
    std::vector<float> t(std::size_t(w) * std::size_t(h));
    unsigned noise = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            noise = noise * 1103515245u + 12345u;
            const float dx = float(x - w / 2) / float(w), dy = float(y - h / 2) / float(h);
            float v = 18.0f + 22.0f * std::exp(-8.0f * (dx * dx + dy * dy)) + float((noise >> 16) & 255) / 512.0f;
            if ((noise >> 8) % 5000 == 0) v = FLT_MAX;
            t[std::size_t(y) * std::size_t(w) + std::size_t(x)] = v;
        }
    return t;
}

struct Setup {
    int w, h;
    std::vector<float> values;
    TBitmap bitmap;
    VViewParams view;
    VFoto foto;
    ThermogramSource source;

    Setup(int width, int height) : w(width), h(height), values(Scene(width, height)), bitmap(width, height)
    {
        view.SubRangeMin = 20;
        view.SubRangeMax = 38;
        source.FrameWidth = w;
        source.FrameHeight = h;
        source.View = &view;
        source.Palette = BuiltinPaletteColours(0);
    }
};

void Copy(benchmark::State& state)
{
    Setup s(int(state.range(0)), int(state.range(1)));
    TBitmap target(s.w, s.h);
    const std::size_t rowBytes = std::size_t(s.w) * 4;
    for (auto _ : state) {
        // The bitmap's rows are contiguous; one copy of all its bytes.
        std::memcpy(target.ScanLine(0), s.bitmap.ScanLine(0), rowBytes * std::size_t(s.h));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(rowBytes) * s.h);
}

void Render(benchmark::State& state, void (*configure)(Setup&))
{
    using namespace BenchTiming;
    Setup s(int(state.range(0)), int(state.range(1)));
    configure(s);
    RowBands::SetThreadLimit(1);
    TBitmap target(s.w, s.h);
    const std::size_t bytes = std::size_t(s.w) * 4 * std::size_t(s.h);
    Series copies, renders;
    for (auto _ : state) {
        const Instant t0 = Now(true);
        std::memcpy(target.ScanLine(0), s.bitmap.ScanLine(0), bytes);
        benchmark::ClobberMemory();
        const Instant t1 = Now(true);
        DrawThermogramValues(&s.bitmap, s.source, s.values.data(), s.values.size(), 0);
        benchmark::ClobberMemory();
        const Instant t2 = Now(true);
        copies.Add(t0, t1);
        renders.Add(t1, t2);
    }
    state.counters["render_us"] = 1e6 * renders.Wall();
    state.counters["x_copy"] = renders.Wall() / copies.Wall();
    state.counters["x_copy_cpu"] = renders.Cpu() / copies.Cpu();
}

void Plain(benchmark::State& state)
{
    Render(state, [](Setup&) {});
}

void Isotherm(benchmark::State& state)
{
    Render(state, [](Setup& s) {
        s.view.IsoEnabled = true;
        s.view.IsoValue = 30;
        s.view.IsoRange = 2;
    });
}

void MixedWithPhoto(benchmark::State& state)
{
    Render(state, [](Setup& s) {
        s.foto.PixelFormat = VFoto::FormatRGB0;
        s.foto.Width = s.w;
        s.foto.Height = s.h;
        s.foto.ScaleX = s.foto.ScaleY = 1;
        s.foto.Data.assign(std::size_t(s.w) * std::size_t(s.h) * 4, 0x80);
        s.view.DisplayMode = VViewParams::DisplayWithPhoto;
        s.view.MixType = 0;
        s.view.Transparency = 0.6f;
        s.source.Foto = &s.foto;
    });
}

}  // namespace

#define SIZES Args({640, 480})->Args({2560, 1920})->Unit(benchmark::kMicrosecond)
BENCHMARK(Copy)->SIZES;
BENCHMARK(Plain)->SIZES;
BENCHMARK(Isotherm)->SIZES;
BENCHMARK(MixedWithPhoto)->SIZES;

BENCHMARK_MAIN();
