// The AVI export dialog on a project window holding a 640 x 480 sequence of
// distinct frames, at 25 frames a second (2.4 video frames per recorded
// frame), uncompressed and Motion-JPEG at the dialog's quality. Reports
// ms_frame, the export's time per video frame, and ffmpeg_ms_frame, ffmpeg
// (one thread) turning the same finished video frames, read as raw BGR from
// a file, into the same kind of video; x_ffmpeg is their ratio. The dialog
// runs on one thread and ffmpeg inherits the process's core: pin it with
// taskset. Times are wall times of the whole export and of the ffmpeg run,
// less an ffmpeg run on one frame. The export's save ends in an fsync of the
// video before it replaces the target, so ffmpeg is timed both alone
// (ffmpeg_ms_frame) and followed by an fsync of its video
// (ffmpeg_sync_ms_frame).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProcess>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/records/QuirnRecord.h"
#include "core/thermal/RowBands.h"
#include "output/ExportAviForm.h"
#include "output/VideoCompressors.h"
#include "platform/base/Files.h"
#include "tools/SampleProject.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Width = 640, Height = 480, Frames = 40;
constexpr int VideoFrames = Frames * 60 / 25;

// The sample thermogram (its calibration, palette and range) with a warm
// object drifting over a room-temperature scene with sensor noise.
std::unique_ptr<VQuirnRecord> Sequence()
{
    std::unique_ptr<VQuirnRecord> r;
    for (auto& item : SampleProject::MakeRecords("checklist.txt"))
        if (auto* q = dynamic_cast<VQuirnRecord*>(item.get()); q && q->Info.Name.Text() == "IR000002") {
            item.release();
            r.reset(q);
        }
    if (!r) return r;
    const VFrame model = *r->Frames.GetFrame(0);
    while (r->Frames.GetCount() > 0) r->Frames.Delete(r->Frames.GetCount() - 1);
    std::mt19937 rng(3);
    for (int k = 0; k < Frames; ++k) {
        VFrame f = model;
        f.SetGeometry(Width, Height, TRect(0, 0, Width, Height));
        f.DateTime = model.DateTime + k / 86400.0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const float dx = float(x - 100 - 10 * k), dy = float(y - 240);
                const float t = 20.0f + 40.0f * std::exp(-(dx * dx + dy * dy) / 3000.0f) + 0.002f * float(y) +
                                std::normal_distribution<float>(0.0f, 0.15f)(rng);
                f.Samples[std::size_t(y) * Width + x] = std::uint16_t(r->Calib.TempToRaw(t));
            }
        r->Frames.Add(f);
    }
    return r;
}

// The frames of an uncompressed video as raw BGR rows, top row first, and
// the first of them alone in raw1; the number of frames.
int FinishedFrames(const std::string& avi, const std::string& raw, const std::string& raw1)
{
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-y", "-i", QString::fromStdString(avi), "-f", "rawvideo", "-pix_fmt", "bgr24",
                       "-"});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return 0;
    const QByteArray all = p.readAllStandardOutput();
    const qsizetype size = qsizetype(Width) * Height * 3;
    std::ofstream out(raw, std::ios::binary), first(raw1, std::ios::binary);
    first.write(all.constData(), std::min(size, all.size()));
    int n = 0;
    for (qsizetype at = 0; at + size <= all.size(); at += size) {
        out.write(all.constData() + at, size);
        ++n;
    }
    return n;
}

// The median of three ffmpeg runs; with sync, each followed by an fsync of
// its video, as the export's save does before it replaces the target.
double FfmpegSeconds(const std::string& raw, const char* codec, const std::string& out, bool sync)
{
    QStringList args = {"-v",   "error", "-y",        "-threads", "1", "-f", "rawvideo", "-pix_fmt", "bgr24",
                        "-s",   QString("%1x%2").arg(Width).arg(Height), "-r", "25", "-i", QString::fromStdString(raw),
                        "-threads", "1", "-c:v", codec};
    if (std::strcmp(codec, "mjpeg") == 0) args << "-q:v" << "2";
    args << QString::fromStdString(out);
    std::vector<double> times;
    for (int round = 0; round < 3; ++round) {
        QProcess p;
        const auto t0 = Clock::now();
        p.start("ffmpeg", args);
        if (!p.waitForFinished(120000) || p.exitCode() != 0) return 0;
        if (sync) {
            const int fd = ::open(out.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::fsync(fd) != 0) return 0;
            ::close(fd);
        }
        times.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    return times[1];
}

void Export(benchmark::State& state)
{
    const bool mjpeg = state.range(0) != 0;
    state.SetLabel(mjpeg ? "Motion-JPEG" : "uncompressed");
    RowBands::SetThreadLimit(1);
    std::string dir = TempFolder() + "quirn-avi-XXXXXX";
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    auto* window = new TMDIChild(true, "Project1");
    window->Create();
    window->Show();
    std::unique_ptr<VRecord> item(Sequence().release());
    window->AddItem(item, true);
    QApplication::processEvents();
    WindowRegistry.Main.ActiveProjectWindow = [window] { return window; };
    auto* form = new TExportAviForm;
    form->Create();
    form->Show();
    QApplication::processEvents();
    form->RecordedTiming = false;
    form->FrameRateIndex = 0;
    for (int i = 0; i < form->CompressorList.Count(); ++i)
        if ((form->CompressorList.GetItem(i)->Handler == FourCCMotionJpeg) == mjpeg) form->CompressorIndex = i;
    form->OutFileName = dir + "/out.avi";
    double seconds = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        form->ExportBtnClick();
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        ++runs;
    }
    const double ours = seconds / runs / VideoFrames;
    state.counters["ms_frame"] = ours * 1e3;

    // The same finished frames, from an uncompressed export, through ffmpeg.
    form->CompressorIndex = 0;
    for (int i = 0; i < form->CompressorList.Count(); ++i)
        if (form->CompressorList.GetItem(i)->Handler != FourCCMotionJpeg) form->CompressorIndex = i;
    form->OutFileName = dir + "/plain.avi";
    form->ExportBtnClick();
    // ffmpeg's start and end are taken out: a run on the first frame alone
    // is subtracted.
    const int n = FinishedFrames(form->OutFileName, dir + "/frames.bgr", dir + "/first.bgr");
    const char* codec = mjpeg ? "mjpeg" : "rawvideo";
    for (const bool sync : {false, true}) {
        const double theirs = n > 1 ? (FfmpegSeconds(dir + "/frames.bgr", codec, dir + "/ff.avi", sync) -
                                       FfmpegSeconds(dir + "/first.bgr", codec, dir + "/ff1.avi", sync)) /
                                          (n - 1)
                                    : 0;
        state.counters[sync ? "ffmpeg_sync_ms_frame" : "ffmpeg_ms_frame"] = theirs * 1e3;
        state.counters[sync ? "x_ffmpeg_sync" : "x_ffmpeg"] = theirs > 0 ? ours / theirs : 0;
    }
    state.counters["video_frames"] = n;

    form->Destroy();
    delete form;
    delete window;
    WindowRegistry.Clear();
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(Export)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
