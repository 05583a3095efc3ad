// The camera window's live stream: the camera simulator sends frames of
// 640 x 480 and of 1280 x 1024 at 60 a second over TCP loopback (and over
// UDP with the QM2 model) to the camera window, shown offscreen, on the
// processors the bench was started on (choose them with taskset; `cpus`
// says how many it had). Each stream reports frames sent (handed
// whole to the simulator's socket), received, shown and dropped (sent but
// never measured); the rates achieved against the rate asked, from the
// first frame on; the CPU per frame of the process and of the window
// thread, beside a memory copy of one frame's samples; and the mean time of
// a frame's measurement and of a shown frame's refresh. The bench waits in
// the event loop, so its own waiting costs no CPU. Beside it the parts of
// one frame's work (read, measure, render, paint, palette bar) and a memory
// copy of the frame's bytes. QUIRN_BENCH_FRAMES sets the number of frames a
// stream runs (10,000 unless set). Run in Release.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <sched.h>
#include <sys/resource.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "camera/AlarmMessageForm.h"
#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "platform/forms/Application.h"
#include "tests/support/CamSimSettings.h"
#include "core/text/Globals.h"
#include "tools/camsim/CamCamera.h"
#include "tools/camsim/CamFirmware.h"
#include "tools/camsim/CamProfile.h"
#include "tools/camsim/CamSim.h"
#include "view/draw/Thermogram.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 640, kHeight = 480;
constexpr double kFps = 60;

std::uint64_t StreamFrames()
{
    const char* n = std::getenv("QUIRN_BENCH_FRAMES");
    return n && std::atoll(n) > 0 ? std::uint64_t(std::atoll(n)) : 10000;
}

// The processors the process may run on, as it was started.
int UsableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

// The camera window, created once as the program creates it.
TQM2ConnectForm* Window()
{
    if (!QM2ConnectForm) {
        // The simulator's firmware files beside the program: links pass the firmware check.
        CamWriteFirmwareFolder(ProgramFolder);
        Application->CreateForm(QM2ConnectForm);
        Application->CreateForm(AlarmMessageForm);
        QM2ConnectForm->Show();
    }
    return QM2ConnectForm;
}

double Micro(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// CPU seconds of the whole process (window and simulator) or of the
// calling (window) thread.
double CpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// Runs the event loop until done() holds or the deadline passes. It sleeps
// in the loop between events; done() is asked when the window signals and
// on a coarse timer, so the wait costs no CPU of its own.
template <typename Done>
void WaitFor(QEventLoop& loop, Done done, Clock::time_point deadline)
{
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (done() || Clock::now() >= deadline) loop.quit();
    });
    tick.start(20);
    if (!done()) loop.exec();
}

// Median microseconds of a memory copy of one frame's samples.
double CopyMicros(std::size_t bytes)
{
    std::vector<std::uint8_t> from(bytes, 1), to(bytes);
    std::vector<double> times;
    for (int i = 0; i < 50; ++i) {
        const Clock::time_point t = Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
        times.push_back(Micro(Clock::now() - t));
    }
    std::nth_element(times.begin(), times.begin() + 25, times.end());
    return times[25];
}

void Stream(benchmark::State& state, int model, bool udp)
{
    TQM2ConnectForm* form = Window();
    VCamSimOptions o;
    o.Model = model;
    o.Width = int(state.range(0));
    o.Height = int(state.range(1));
    o.Fps = kFps;
    for (auto _ : state) {
        VCamSim sim(o);
        if (!sim.Start()) {
            state.SkipWithError(sim.Error().c_str());
            return;
        }
        StreamFromCamSim(sim.Port(), udp);

        const std::uint64_t frames = StreamFrames();
        QEventLoop loop;
        bool streaming = true;
        std::uint64_t received = 0, measured = 0, shown = 0;
        double measureUs = 0, refreshUs = 0;
        // The stream is timed from its first frame (the second received:
        // the first is fetched before the stream starts) to its last, the
        // frames sent on the simulator's own clock.
        struct Mark {
            Clock::time_point At;
            VCamSim::SentCount Sent;
            std::uint64_t Received = 0, Shown = 0;
            double ProcessCpu = 0, WindowCpu = 0;
        };
        Mark start, last;
        const auto mark = [&] {
            Mark m;
            m.At = Clock::now();
            m.Sent = sim.FramesSentAt();
            m.Received = received;
            m.Shown = shown;
            m.ProcessCpu = CpuSeconds(RUSAGE_SELF);
            m.WindowCpu = CpuSeconds(RUSAGE_THREAD);
            return m;
        };
        const int follower = form->AddTagFollower([&](const byte* e, std::uint32_t) {
            if (TagGetId(e) != Tag::FRAME) return;
            ++received;
            if (!streaming) return;
            if (received == 2) start = mark();
            if (received > 2) last = mark();
            if (sim.FramesSent() >= frames) loop.quit();
        });
        form->HandOvers.UpdateMeasurement = [&] {
            const Clock::time_point t = Clock::now();
            const bool done = form->UpdateMeasurement();
            measureUs += Micro(Clock::now() - t);
            ++measured;
            return done;
        };
        form->HandOvers.RefreshLive = [&] {
            const Clock::time_point t = Clock::now();
            form->RefreshLive();
            refreshUs += Micro(Clock::now() - t);
            ++shown;
        };
        form->ConnOpenBtnClick();
        const auto allSent = [&] { return sim.FramesSent() >= frames; };
        WaitFor(loop, allSent, Clock::now() + std::chrono::seconds(30 + int(double(frames) / kFps * 2)));
        streaming = false;
        form->ConnCloseBtnClick();
        // What is on its way still arrives before the link closes.
        const auto closed = [&] { return form->LinkState == lsClosed; };
        WaitFor(loop, closed, Clock::now() + std::chrono::seconds(2));
        form->RemoveTagFollower(follower);
        // Frames the simulator handed to its socket or sent as datagrams;
        // the first one, fetched before the stream starts, is measured but
        // not shown; every frame sent but not measured was lost or dropped.
        const std::uint64_t sent = sim.FramesSent();
        const std::uint64_t dropped = sent > measured ? sent - measured : 0;
        const auto between = [](auto from, auto to) { return std::chrono::duration<double>(to - from).count(); };
        const double seconds = last.Received > start.Received ? between(start.At, last.At) : 0;
        const double sentSeconds = between(start.Sent.At, last.Sent.At);
        const std::uint64_t streamed = last.Received - start.Received;
        const double processCpu = last.ProcessCpu - start.ProcessCpu, windowCpu = last.WindowCpu - start.WindowCpu;
        const double copyUs = CopyMicros(std::size_t(o.Width) * std::size_t(o.Height) * 2);
        state.counters["sent"] = double(sent);
        state.counters["received"] = double(received);
        state.counters["shown"] = double(shown);
        state.counters["dropped"] = double(dropped);
        state.counters["dropped_per_1000"] = sent ? 1000.0 * double(dropped) / double(sent) : 0;
        state.counters["measure_us"] = measured ? measureUs / double(measured) : 0;
        state.counters["refresh_us"] = shown ? refreshUs / double(shown) : 0;
        state.counters["requested_fps"] = kFps;
        state.counters["sent_fps"] = sentSeconds > 0 ? double(last.Sent.Frames - start.Sent.Frames) / sentSeconds : 0;
        state.counters["received_fps"] = seconds > 0 ? double(streamed) / seconds : 0;
        state.counters["shown_fps"] = seconds > 0 ? double(last.Shown - start.Shown) / seconds : 0;
        // CPU per frame received: the process holds the simulator as well,
        // the window thread only the program's side on it.
        state.counters["cpu_us_per_frame"] = streamed ? 1e6 * processCpu / double(streamed) : 0;
        state.counters["window_cpu_us_per_frame"] = streamed ? 1e6 * windowCpu / double(streamed) : 0;
        state.counters["cpu_cores"] = seconds > 0 ? processCpu / seconds : 0;
        state.counters["cpus"] = UsableProcessors();
        state.counters["copy_us"] = copyUs;
        state.counters["window_cpu_per_copy"] =
            streamed && copyUs > 0 ? 1e6 * windowCpu / double(streamed) / copyUs : 0;
        form->CloseLink();
        QApplication::processEvents();
    }
}

void TcpStream(benchmark::State& state) { Stream(state, 71, false); }
void UdpStream(benchmark::State& state) { Stream(state, 50, true); }

// One frame of the simulator as the camera window receives it.
const std::vector<std::uint8_t>& FrameElement()
{
    static const std::vector<std::uint8_t> element = [] {
        VCamProfile profile;
        CamProfileFor(71, &profile);
        profile.Width = kWidth;
        profile.Height = kHeight;
        VCamCamera camera(profile);
        return camera.MakeFrame();
    }();
    return element;
}

// The live window with the frame read and a calibration, ready for each part.
TQM2ConnectForm* PreparedWindow()
{
    TQM2ConnectForm* form = Window();
    static bool prepared = false;
    if (!prepared) {
        VCamProfile profile;
        CamProfileFor(71, &profile);
        VCamCamera camera(profile);
        std::vector<VCamReply> replies;
        byte order[8];
        TagPutHeader(order, 8, Tag::ORD_GETCALIB, 8);
        camera.Order(order, 8, 0, replies);
        if (!replies.empty()) form->ReadCalib(replies.front().Element.data());
        form->LiveRecord.ViewParams.SubRangeAuto = true;
        form->LiveRecord.ViewParams.SubRangeMin = 0;
        form->LiveRecord.ViewParams.SubRangeMax = 100;
        form->ReadFrame(FrameElement().data());
        form->UpdateMeasurement();
        form->RefreshPreview();
        prepared = true;
    }
    return form;
}

void ReadFrame(benchmark::State& state)
{
    TQM2ConnectForm* form = PreparedWindow();
    for (auto _ : state) benchmark::DoNotOptimize(form->ReadFrame(FrameElement().data()));
}

void Measure(benchmark::State& state)
{
    TQM2ConnectForm* form = PreparedWindow();
    for (auto _ : state) benchmark::DoNotOptimize(form->UpdateMeasurement());
}

void Render(benchmark::State& state)
{
    TQM2ConnectForm* form = PreparedWindow();
    for (auto _ : state) {
        DrawThermogram(form->PreviewBitmap.get(), &form->LiveRecord, form->TempBuffer.get(), 0);
        benchmark::ClobberMemory();
    }
}

void Paint(benchmark::State& state)
{
    TQM2ConnectForm* form = PreparedWindow();
    for (auto _ : state) form->PreviewPaintBoxPaint();
}

void PaletteBar(benchmark::State& state)
{
    TQM2ConnectForm* form = PreparedWindow();
    for (auto _ : state) form->RefreshPaletteBar();
}

void CopyFrame(benchmark::State& state)
{
    const std::vector<std::uint8_t>& frame = FrameElement();
    std::vector<std::uint8_t> copy(frame.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), frame.data(), frame.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(frame.size()));
}

}  // namespace

BENCHMARK(CopyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(Measure)->Unit(benchmark::kMicrosecond);
BENCHMARK(Render)->Unit(benchmark::kMicrosecond);
BENCHMARK(Paint)->Unit(benchmark::kMicrosecond);
BENCHMARK(PaletteBar)->Unit(benchmark::kMicrosecond);
BENCHMARK(TcpStream)->Args({640, 480})->Args({1280, 1024})->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(UdpStream)->Args({640, 480})->Args({1280, 1024})->Iterations(1)->Unit(benchmark::kSecond);
