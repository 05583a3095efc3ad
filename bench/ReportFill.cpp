// The report of twenty records (ten thermograms with every area kind, a
// photo, a histogram and a line graph under each; ten 12-frame sequences)
// prepared, filled and saved by a real, private LibreOffice that already
// runs and holds the template, as the report wizard's last three steps do.
// LibreOffice starts once; each iteration loads the template again, untimed.
// Reports fill_s, the wall time of the three steps, which is what the user
// waits for; x_goal, fill_s over the goal of 10 s; x_copy, fill_s over a
// memory copy of the report file's bytes; and fill_cpu_s with x_goal_cpu,
// the CPU time of this process and of LibreOffice's process group (the
// report program and LibreOffice) over the same steps, which a busy machine
// disturbs less. The template and the report program are read from the
// source tree.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/Timing.h"
#include "core/records/Area.h"
#include "core/records/ChartRecords.h"
#include "core/records/QuirnRecord.h"
#include "core/text/LanguageList.h"
#include "core/thermal/TempBuffer.h"
#include "output/report/LibreOfficeDocument.h"
#include "output/report/ReportPlan.h"
#include "platform/base/Files.h"
#include "platform/gfx/ImageList.h"
#include "tools/FixtureProjects.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"
#include "view/draw/BoxIcons.h"
#include "view/draw/TemperatureIcons.h"

namespace {

constexpr int Records = 20;
constexpr double GoalSeconds = 10;
// A fresh profile on a busy machine makes LibreOffice slow to start.
constexpr int StepMs = 180000;

const std::string Source = QUIRN_SOURCE_DIR;

// Runs the plan's step to its end, advancing it as the wizard's ticks do;
// the failure's reason, empty when the step is done. The loop sleeps
// between events, as the wizard's does, so that it leaves the core to
// LibreOffice; a timer wakes it to advance the step and look at the clock.
std::string Finish(report::VReportPlan& plan)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(StepMs);
    QTimer tick;
    tick.start(10);
    std::string error;
    report::StepState state;
    while ((state = plan.Advance(&error)) == report::StepState::Running) {
        if (std::chrono::steady_clock::now() > end) return "the step did not end";
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    if (state != report::StepState::Done) return error.empty() ? "the step failed" : error;
    return std::string();
}

// Seconds of CPU time used so far by the living processes of the group.
double GroupCpuSeconds(long long group)
{
    double ticks = 0;
    if (group <= 0) return 0;
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    while (const dirent* e = readdir(proc)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        std::ifstream in(std::string("/proc/") + e->d_name + "/stat");
        std::string line;
        if (!std::getline(in, line)) continue;
        // The fields after the command, which is in parentheses and may hold spaces.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(line.substr(close + 2));
        std::string f[13];
        for (std::string& x : f) fields >> x;
        // state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime
        if (!fields || std::atoll(f[2].c_str()) != group) continue;
        ticks += std::atof(f[11].c_str()) + std::atof(f[12].c_str());
    }
    closedir(proc);
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// A project window holding the two report fixtures, as the report tests
// have it.
struct Project {
    TImageList markers{TemperatureIconWidth, TemperatureIconHeight};
    TImageList boxes{BoxIconSize, BoxIconSize};
    TMDIChild* window = nullptr;
    VQuirnRecord* areas = nullptr;
    VQuirnRecord* sequence = nullptr;

    Project()
    {
        LanguageList.LoadFromFile(Source + "/lang/QUIRN.lang.src", false);
        AddTemperatureIcons(markers);
        AddBoxIcons(boxes);
        WindowRegistry.Main.TempIcons = &markers;
        WindowRegistry.Main.Boxes = &boxes;
        window = new TMDIChild(true, "Project1");
        window->Create();
        window->Show();
        QApplication::processEvents();
        WindowRegistry.Main.ActiveProjectWindow = [w = window] { return w; };

        auto first = FixtureProjects::MakeRecord(FixtureProjects::Fixture::Areas);
        first->Calib.DeviceType = 5;
        first->Calib.DeviceSerial = 203;
        first->MeasureParams.Emis = 0.95f;
        first->MeasureParams.RHum = 0.65f;
        auto second = FixtureProjects::MakeRecord(FixtureProjects::Fixture::Sequence);
        second->Calib.DeviceType = 50;
        second->Calib.DeviceSerial = 203;
        areas = Add(std::move(first));
        sequence = Add(std::move(second));
    }
    ~Project()
    {
        delete window;
        WindowRegistry.Clear();
    }

    // Adds the record at the project's top level; the record in the project,
    // null when the window refused it.
    VQuirnRecord* Add(std::unique_ptr<VQuirnRecord> record)
    {
        window->TreeView->setCurrentItem(window->RootNode);
        VQuirnRecord* raw = record.get();
        std::unique_ptr<VRecord> item(record.release());
        if (!window->AddItem(item, false)) return nullptr;
        QApplication::processEvents();
        return raw;
    }

    // The index of the thermogram's line area.
    int LineArea() const
    {
        for (int i = 0; i < std::clamp(areas->Areas.Count, 0, VAreasList::MaxAreas); ++i)
            if (areas->Areas.GetArea(i)->Kind == AREA_LINE) return i;
        return -1;
    }
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The fill's times over the iterations and the report's bytes; the
// failure's reason, empty when every step was done.
std::string Measure(benchmark::State& state, const std::string& dir, BenchTiming::Series& fills, std::string& bytes)
{
    Project project;
    if (!project.areas || !project.sequence) return "the fixtures did not join the project";
    report::LibreOfficeOptions o = report::DefaultLibreOfficeOptions();
    o.Script = Source + "/output/report/quirn_report.py";
    o.ProfileParent = dir;
    o.StartSeconds = StepMs / 1000;
    report::LibreOfficeDocument doc(o);
    VTempBuffer buffer;
    VHistogramRecord histogram(project.areas, nullptr);
    VLineGraphRecord line(project.areas, project.areas->Areas.GetArea(project.LineArea()));
    std::string error;
    for (auto _ : state) {
        report::VReportPlan plan(doc, project.window, buffer);
        // Runs the step the call queued to its end.
        const auto step = [&](bool queued) {
            error = queued ? Finish(plan) : "a step could not start";
            return error.empty();
        };
        plan.TemplateFileName = Source + "/tests/fixtures/report/template.fodt";
        plan.ReportFileName = dir + "report.odt";
        plan.Texts = {"DOC-20", "Boiler", "Hall C", "A. Tester"};
        plan.TempIcons = &project.markers;
        for (int i = 0; i < Records; ++i)
            plan.Records.push_back(i % 2 ? report::ReportRecord{project.sequence, {}}
                                         : report::ReportRecord{project.areas, {&histogram, &line}});
        if (doc.ProcessId() == 0 && !step(plan.StartWord())) break;
        if (!step(plan.LoadTemplate())) break;

        const long long group = doc.ProcessId();
        const double groupFrom = GroupCpuSeconds(group);
        const BenchTiming::Instant from = BenchTiming::Now(false);
        if (!step(plan.PrepareReport()) || !step(plan.FillReport()) || !step(plan.SaveReport())) break;
        BenchTiming::Instant to = BenchTiming::Now(false);
        to.cpu += GroupCpuSeconds(group) - groupFrom;
        fills.Add(from, to);
        state.SetIterationTime(to.wall - from.wall);
    }
    doc.Close();
    if (error.empty()) bytes = ReadFile(dir + "report.odt");
    return error;
}

void Fill(benchmark::State& state)
{
    std::string dir = TempFolder() + "quirn-report-XXXXXX";
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    BenchTiming::Series fills;
    std::string bytes;
    std::string error = Measure(state, dir + "/", fills, bytes);
    std::filesystem::remove_all(dir);
    if (error.empty() && bytes.empty()) error = "no report";
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }

    std::vector<char> target(bytes.size());
    BenchTiming::Series copies;
    for (int i = 0; i < 101; ++i) {
        const BenchTiming::Instant from = BenchTiming::Now(true);
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
        copies.Add(from, BenchTiming::Now(true));
    }
    state.counters["fill_s"] = fills.Wall();
    state.counters["x_goal"] = fills.Wall() / GoalSeconds;
    state.counters["x_copy"] = fills.Wall() / copies.Wall();
    state.counters["fill_cpu_s"] = fills.Cpu();
    state.counters["x_goal_cpu"] = fills.Cpu() / GoalSeconds;
    state.counters["report_bytes"] = double(bytes.size());
}

}  // namespace

BENCHMARK(Fill)->Iterations(3)->Unit(benchmark::kSecond)->UseManualTime();
