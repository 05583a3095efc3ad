// The camera window's live stream: the camera simulator sends 640 x 480
// frames at 60 a second over TCP loopback (and over UDP with the QM2 model)
// to the camera window, shown offscreen, with the process pinned to two
// cores. Each stream reports frames sent, received, shown and dropped (sent
// but never measured) and the mean time of a frame's measurement and of a
// shown frame's refresh. Beside it the parts of one frame's work (read, measure, render, paint, palette bar) and
// a memory copy of the frame's bytes. QUIRN_BENCH_FRAMES sets the number of
// frames a stream runs (10,000 unless set). Run in Release.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <sched.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "camera/AlarmMessageForm.h"
#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "platform/forms/Application.h"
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

void PinToTwoCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(0, &set);
    CPU_SET(1, &set);
    sched_setaffinity(0, sizeof set, &set);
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

void Stream(benchmark::State& state, int model, bool udp)
{
    PinToTwoCores();
    TQM2ConnectForm* form = Window();
    VCamSimOptions o;
    o.Model = model;
    o.Width = kWidth;
    o.Height = kHeight;
    o.Fps = kFps;
    for (auto _ : state) {
        VCamSim sim(o);
        if (!sim.Start()) {
            state.SkipWithError(sim.Error().c_str());
            return;
        }
        ConnectionPrefs& p = Preferences.ConnectionPrefs;
        p.LinkType = 1;
        p.CameraIp[0] = 127;
        p.CameraIp[1] = p.CameraIp[2] = 0;
        p.CameraIp[3] = 1;
        p.UseDefaultPort = 0;
        p.TcpPort = sim.Port();
        p.UseUdp = udp;
        p.LiveAfterConnect = 1;

        std::uint64_t received = 0, measured = 0, shown = 0;
        double measureUs = 0, refreshUs = 0;
        const int follower = form->AddTagFollower([&](const byte* e, std::uint32_t) {
            if (TagGetId(e) == Tag::FRAME) ++received;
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
        const std::uint64_t frames = StreamFrames();
        const Clock::time_point end = Clock::now() + std::chrono::seconds(30 + int(frames / kFps * 2));
        while (sim.FramesSent() < frames && Clock::now() < end) QApplication::processEvents(QEventLoop::AllEvents, 5);
        form->ConnCloseBtnClick();
        // What is on its way still arrives before the link closes.
        const Clock::time_point drain = Clock::now() + std::chrono::seconds(2);
        while (form->LinkState != lsClosed && Clock::now() < drain) QApplication::processEvents(QEventLoop::AllEvents, 5);
        form->RemoveTagFollower(follower);
        const std::uint64_t sent = sim.FramesSent();
        // The first frame, fetched before the stream starts, is measured but
        // not shown; every frame not measured was lost or dropped.
        const std::uint64_t dropped = sent > measured ? sent - measured : 0;
        state.counters["sent"] = double(sent);
        state.counters["received"] = double(received);
        state.counters["shown"] = double(shown);
        state.counters["dropped"] = double(dropped);
        state.counters["dropped_per_1000"] = sent ? 1000.0 * double(dropped) / double(sent) : 0;
        state.counters["measure_us"] = measured ? measureUs / double(measured) : 0;
        state.counters["refresh_us"] = shown ? refreshUs / double(shown) : 0;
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
BENCHMARK(TcpStream)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(UdpStream)->Iterations(1)->Unit(benchmark::kSecond);
