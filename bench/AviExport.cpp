// The AVI export dialog on a project window holding a 640 x 480 sequence of
// distinct frames, at 25 frames a second (2.4 video frames per recorded
// frame), uncompressed and Motion-JPEG at the dialog's quality, beside
// ffmpeg (one thread) turning the same finished pictures into the same kind
// of video. Reports ms_frame, the export's wall time per video frame;
// cpu_ms_frame, its CPU time; ffmpeg_cpu_ms_frame, ffmpeg's CPU time for the
// same work spread over the same video frames; and x_ffmpeg, the ratio of
// the two CPU times. The export renders on one thread and hands its video
// to the disk from a second, whose time counts too (the process's CPU
// time); ffmpeg inherits the process's core: pin it with taskset.
//
// Like with like: ffmpeg reads the finished frames of an uncompressed
// export as raw BGR. For Motion-JPEG it gets the chroma subsampling found
// in the export's own video (Qt's JPEG writer makes 4:2:0), quantisation
// tables of ones as the dialog's quality of 100 gives (ffmpeg keeps its DC
// step at 8) and the standard Huffman tables; and only the distinct
// pictures, since the export's writer repeats the bytes of a repeated
// picture where ffmpeg would encode it again. kB_picture and
// ffmpeg_kB_picture show how close the two pictures' sizes come.
//
// ffmpeg's time is the CPU time, user and system, that it reports for its
// transcoding (-benchmark), less the same for a run on the first picture
// alone, which takes out the encoder's set-up and the file's header and
// index; the median of three runs each. A CPU time does not grow while a
// process waits for a core, so on a loaded machine the runs do not inflate
// and their difference stays the work of the other pictures (checked to be
// positive). Wall times swing with the load, and so would a difference of
// them; the child's whole CPU time (wait4) would hold the loading of
// ffmpeg's many libraries, about half a second that varies between runs by
// as much as the pictures' encoding. The export's save ends in an fsync of
// the video; by CPU time the wait for the disk counts on neither side.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/Timing.h"
#include "core/records/QuirnRecord.h"
#include "core/thermal/RowBands.h"
#include "output/ExportAviForm.h"
#include "output/VideoCompressors.h"
#include "platform/base/Files.h"
#include "tools/SampleProject.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"

namespace {

constexpr int Width = 640, Height = 480, Frames = 40;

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
    const VTempToRaw toRaw(r->Calib);
    for (int k = 0; k < Frames; ++k) {
        VFrame f = model;
        f.SetGeometry(Width, Height, TRect(0, 0, Width, Height));
        f.DateTime = model.DateTime + k / 86400.0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const float dx = float(x - 100 - 10 * k), dy = float(y - 240);
                const float t = 20.0f + 40.0f * std::exp(-(dx * dx + dy * dy) / 3000.0f) + 0.002f * float(y) +
                                std::normal_distribution<float>(0.0f, 0.15f)(rng);
                f.Samples[std::size_t(y) * Width + x] = std::uint16_t(toRaw(t));
            }
        r->Frames.Add(f);
    }
    return r;
}

// The frames of an uncompressed video as raw BGR rows, top row first, in
// raw (with distinct, only those that differ from the frame before) and the
// first alone in raw1.
struct Finished {
    int frames = 0;    // in the video
    int pictures = 0;  // in raw
};

Finished FinishedFrames(const std::string& avi, bool distinct, const std::string& raw, const std::string& raw1)
{
    QProcess p;
    p.start("ffmpeg", {"-nostdin", "-v", "error", "-y", "-i", QString::fromStdString(avi), "-f", "rawvideo",
                       "-pix_fmt", "bgr24", "-"});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return {};
    const QByteArray all = p.readAllStandardOutput();
    const qsizetype size = qsizetype(Width) * Height * 3;
    std::ofstream out(raw, std::ios::binary), first(raw1, std::ios::binary);
    first.write(all.constData(), std::min(size, all.size()));
    Finished n;
    for (qsizetype at = 0; at + size <= all.size(); at += size, ++n.frames) {
        if (distinct && at > 0 && std::memcmp(all.constData() + at, all.constData() + at - size, size_t(size)) == 0)
            continue;
        out.write(all.constData() + at, size);
        ++n.pictures;
    }
    return n;
}

// What ffmpeg prints for the first video stream's entry (pix_fmt, ...).
std::string Probe(const std::string& file, const char* entry)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", QString("stream=") + entry, "-of",
                        "csv=p=0", QString::fromStdString(file)});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return std::string();
    return p.readAllStandardOutput().trimmed().toStdString();
}

// ffmpeg's CPU time, user and system, over its transcoding, as it reports
// it with -benchmark: the median of three runs; negative when a run failed.
double FfmpegCpuSeconds(const QStringList& args)
{
    BenchTiming::Series runs;
    for (int round = 0; round < 3; ++round) {
        QProcess p;
        p.start("ffmpeg", args);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return -1;
        const QByteArray log = p.readAllStandardError();
        const qsizetype at = log.lastIndexOf("bench: utime=");
        double user = 0, system = 0;
        if (at < 0 || std::sscanf(log.constData() + at, "bench: utime=%lfs stime=%lfs", &user, &system) != 2)
            return -1;
        runs.cpu.push_back(user + system);
    }
    return runs.Cpu();
}

// The arguments of an ffmpeg run turning raw BGR pictures into out, one
// thread, with the codec and its settings, reporting its CPU time.
QStringList FfmpegArgs(const std::string& raw, const QStringList& codec, const std::string& out)
{
    return QStringList{"-nostdin", "-hide_banner", "-v", "info", "-benchmark", "-y", "-threads", "1", "-f",
                       "rawvideo", "-pix_fmt", "bgr24", "-s", QString("%1x%2").arg(Width).arg(Height), "-r", "25",
                       "-i", QString::fromStdString(raw), "-threads", "1"}
           << codec << QString::fromStdString(out);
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
    const std::string ours = dir + "/out.avi";
    form->OutFileName = ours;
    BenchTiming::Series exports;
    for (auto _ : state) {
        const BenchTiming::Instant from = BenchTiming::Now(false);
        form->ExportBtnClick();
        exports.Add(from, BenchTiming::Now(false));
    }

    // The same finished frames, from an uncompressed export, through ffmpeg.
    for (int i = 0; i < form->CompressorList.Count(); ++i)
        if (form->CompressorList.GetItem(i)->Handler != FourCCMotionJpeg) form->CompressorIndex = i;
    form->OutFileName = dir + "/plain.avi";
    form->ExportBtnClick();
    const Finished n = FinishedFrames(form->OutFileName, mjpeg, dir + "/frames.bgr", dir + "/first.bgr");
    const int videoFrames = n.frames, pictures = n.pictures;
    QStringList codec = {"-c:v", "rawvideo"};
    if (mjpeg) {
        // At quantiser 1 ffmpeg's Motion-JPEG divides its matrix by 8.
        QStringList eights;
        for (int i = 0; i < 64; ++i) eights << "8";
        const QString ones = eights.join(',');
        codec = {"-c:v", "mjpeg", "-pix_fmt", QString::fromStdString(Probe(ours, "pix_fmt")), "-q:v", "1", "-qmin",
                 "1", "-qmax", "1", "-intra_matrix", ones, "-chroma_intra_matrix", ones, "-huffman", "default"};
    }
    const std::string theirs = dir + "/ff.avi";
    const double whole = FfmpegCpuSeconds(FfmpegArgs(dir + "/frames.bgr", codec, theirs));
    const double one = FfmpegCpuSeconds(FfmpegArgs(dir + "/first.bgr", codec, dir + "/ff1.avi"));
    const double perPicture = pictures > 1 ? (whole - one) / (pictures - 1) : 0;
    const double ourBytes = double(FileSize(ours)), theirBytes = double(FileSize(theirs));

    form->Destroy();
    delete form;
    delete window;
    WindowRegistry.Clear();
    std::filesystem::remove_all(dir);
    if (videoFrames < 2 || whole < 0 || one < 0 || perPicture <= 0) {
        state.SkipWithError("ffmpeg's run failed, or its time did not grow with the pictures");
        return;
    }
    const double ffmpegFrame = perPicture * pictures / videoFrames;
    state.counters["ms_frame"] = 1e3 * exports.Wall() / videoFrames;
    state.counters["cpu_ms_frame"] = 1e3 * exports.Cpu() / videoFrames;
    state.counters["ffmpeg_cpu_ms_frame"] = 1e3 * ffmpegFrame;
    state.counters["x_ffmpeg"] = exports.Cpu() / videoFrames / ffmpegFrame;
    state.counters["kB_picture"] = ourBytes / videoFrames / 1e3;
    state.counters["ffmpeg_kB_picture"] = theirBytes / pictures / 1e3;
    state.counters["video_frames"] = videoFrames;
    state.counters["pictures"] = pictures;
}

}  // namespace

BENCHMARK(Export)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
